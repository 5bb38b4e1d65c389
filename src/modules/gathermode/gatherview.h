#pragma once

#include "modules/gathermode/gathercloudparam.h"
#include "view/common/framebase.h"

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>

class FloatPreviewFrame;
class GatherMusicPlayView;
class GatherMusicPlayer;
class GatherSeatStatusFrame;
class QLabel;
class QPushButton;

/*
 * One seat of the gather view that no video needs to cover: a dark panel
 * with the seat's status (empty, or the participant left) and, once known,
 * the participant's name in its bottom-left corner.
 */
class GatherSeatView : public QFrame
{
    Q_OBJECT

public:
    explicit GatherSeatView(QWidget *parent = nullptr);

    // The third value is not used.
    void setUp(int width, int height, int = 0);
    // An empty name hides the name line; a long one is elided at the right.
    void setName(const QString &name);
    // Status 1: the participant left the class room; anything else: empty.
    void setSeatStatus(bool isTeacher, int status);

    QString name() const { return m_name; }
    QLabel *nameLabel() const { return m_nameLabel; }
    GatherSeatStatusFrame *statusFrame() const { return m_statusFrame; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeNameLabel();

    QString m_name;
    GatherSeatStatusFrame *m_statusFrame = nullptr;
    QLabel *m_nameLabel = nullptr;
};

// Where a student's floating seat lies in the gather view.
struct GatherSeatPreview
{
    int row = 0;
    int column = 0;
    QPointer<FloatPreviewFrame> preview;
    QString role = QStringLiteral("student");
};

/*
 * The full-board view of gather mode: a background picture, the teacher's
 * seat at the top and a grid of 5 rows by 6 columns of student seats. The
 * seats draw no video: the gather controller hands each participant's
 * floating seat (a window of its own, owned by the seat container) to the
 * view, which keeps it exactly over the participant's seat, also when the
 * view is resized. On a teacher's client the view also carries the music
 * control top left and the mute-all and stop buttons top right.
 *
 * Lengths are fixed sizes times the scale the controller sets before
 * setup() (the board's height over 724). Made anew by the controller each
 * time gather mode opens; stopGatherPreview() gives every floating seat back
 * before it goes. GUI thread.
 */
class GatherView : public FrameBase
{
    Q_OBJECT

public:
    static constexpr int rowCount = 5;
    static constexpr int columnCount = 6;

    explicit GatherView(QWidget *parent);

    void setScaleFactor(float scale) { m_scale = scale; }
    float scaleFactor() const { return m_scale; }
    // Builds the view and shows it. The player and the music list (the
    // built-in tracks when it is empty) serve a teacher's client only.
    void setup(QPointer<GatherMusicPlayer> player, const QVector<MusicPlayNode> &musicList);

    void addTeacherPreview(FloatPreviewFrame *preview);
    void addStudentPreview(int row, int column, FloatPreviewFrame *preview);
    // The name and status of a seat no video covers.
    void updateSeatView(int row, int column, const QString &name, int status);
    void removeTeacherPreview();
    void removeStudentPreview(const QString &userId);
    // Fits again the floating seats whose size no longer matches their seat.
    void refreshView();
    // Hands every floating seat back to the seat container.
    void stopGatherPreview();

    static QString getMapKey(int row, int column);
    // The seat's rectangle in the view's coordinates; empty for no seat.
    QRect getBuddyRect(QFrame *seat) const;

    GatherSeatView *teacherSeat() const { return m_teacherSeat; }
    GatherSeatView *studentSeat(int row, int column) const;
    FloatPreviewFrame *teacherPreview() const { return m_teacherPreview; }
    const QHash<QString, GatherSeatPreview> &studentPreviews() const { return m_studentPreviews; }
    GatherMusicPlayView *musicView() const { return m_musicView; }
    QPushButton *muteAllButton() const { return m_muteAllButton; }
    QPushButton *stopButton() const { return m_stopButton; }

Q_SIGNALS:
    // The teacher pressed the stop button.
    void signal_gatherStop();

private Q_SLOTS:
    void slot_muteAllBtnClicked(bool);
    void slot_updateMuteAllBtnState();
    void slot_closeBtnClicked(bool);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A length of the design times the scale, truncated.
    int scaled(int length) const { return int(length * m_scale); }
    QFrame *createTeacherRow();
    QFrame *createStudentGrid();
    void createMusicView(QPointer<GatherMusicPlayer> player,
                         const QVector<MusicPlayNode> &musicList);
    void createTopRightButtons();
    void setMuteAllLook(bool muted);
    void placeCornerControls();
    void fitPreview(FloatPreviewFrame *preview, QFrame *seat);

    float m_scale = 1.0f;
    int m_buttonWidth = 116;
    int m_buttonHeight = 36;
    GatherSeatView *m_teacherSeat = nullptr;
    GatherMusicPlayView *m_musicView = nullptr;
    QPushButton *m_muteAllButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QFrame *m_topRightFrame = nullptr;
    QHash<QString, GatherSeatView *> m_seats;
    QPointer<FloatPreviewFrame> m_teacherPreview;
    QHash<QString, GatherSeatPreview> m_studentPreviews;
};
