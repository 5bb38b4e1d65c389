#pragma once

#include "view/previewcontainer/actors1vsnpreviewframe.h"
#include "view/previewcontainer/studentframe.h"

#include <QList>
#include <QSize>
#include <QStringList>

class ActorsSmall32ClassTeacherBtnFrame;
class LayoutTypeOperation;
class LayoutType5Operation;
class LayoutType16Operation;
class PreviewPageFrame;
class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

/*
 * The small-class seat strip of the teacher and the assistant: the teacher's
 * seat and a seat for every student of the roster, in the five-seat row or
 * the sixteen-seat grid, which the teacher switches between and the client
 * remembers ("smallClassLayout" in the local data).
 *
 * A seat is built for every roster student before any stream arrives; a
 * student's video is bound to the seat when it comes and the seat falls back
 * to the student's name when it goes. What differs between the two layouts
 * (rows, pages, order, roll call) is the current layout operation's; the
 * operations work on this container's seats and rows directly. A seat off
 * the page on screen plays only the audio of its stream.
 *
 * GUI thread only.
 */
class ActorsSmall32ClassPreviewFrameFlexible : public Actors1vsNPreviewFrame
{
    Q_OBJECT

    friend class LayoutTypeOperation;
    friend class LayoutType5Operation;
    friend class LayoutType16Operation;

public:
    // At most this many students on stage, in both layouts.
    static constexpr int maxStudentsOnStage = 8;
    // Transparent seats that keep a short last page in shape.
    static constexpr int fillerSeatCount = 15;

    explicit ActorsSmall32ClassPreviewFrameFlexible(QWidget *parent = nullptr);
    ~ActorsSmall32ClassPreviewFrameFlexible() override;

    // Reads the remembered layout ("0" the sixteen-seat grid, anything else
    // the five-seat row) and listens for the layout button. Once until reset.
    void setup() override;
    // The roster: a seat and a holder per student, absent until a stream
    // comes; a second roster rebuilds the seats.
    void setStudents(const QList<User *> &students) override;
    PreviewVideoHolder *addActorPreview(const User *user,
                                        QObject *stream,
                                        VideoSourceType source,
                                        StreamType type) override;
    // While false (a screen is shared), a seat added gets its picture hidden.
    void setSeatsShown(bool shown) { m_bSeatsShown = shown; }
    bool seatsShown() const { return m_bSeatsShown; }
    // A roster student's seat stays, showing the name.
    void removeActorPreview(const QString &userId, StreamType type) override;
    void changeToCoreVideoRemoveActorPreview(const PreviewVideoHolder *holder) override;
    FloatPreviewFrame *changePreviewToFloat(const QString &userId, StreamType type) override;
    void changeFloatToPreview(const QString &userId, StreamType type) override;
    void changePreviewToCoreVideo(const PreviewVideoHolder *holder) override;
    void changeCoreVideoToPreview(PreviewVideoHolder *holder) override;
    void changePreviewToGaherBegin() override {}
    FloatPreviewFrame *changePreviewToGather(const QString &userId, StreamType type) override;
    void changeGatherToPreview(FloatPreviewFrame *frame) override;
    void changeGaherToPreviewEnd() override;
    void hideAllSeatFrames() override;
    void recoverAllSeatFrames() override;
    void showAllSeatFrames(bool show) override;
    void reset() override;
    void teahcerSeatShowImage(const QString &teacherName) override;
    void recoverTeacherSeatShowDefaultImage() override;
    int getMaxiableFloatPreview() const override { return maxStudentsOnStage; }
    bool isFrameShow(const QString &userId) const override;

    int getSpacing() const override { return is5SeatsLayout() ? 4 : 2; }
    int getExtSpacing() const override;
    void setFrameSize(int seatHeight) override;
    bool is5SeatsLayout() const override { return m_nLayoutType == 1; }
    int getEasylayoutStudentNum() const override { return is5SeatsLayout() ? 6 : 16; }
    void adjustPreviewFrameSize() override {}

    // Applies the current layout, first flipping it (and remembering the
    // new one) when toggle is true. Every application is reported.
    void changeSeatlayout(bool toggle);
    // The five-seat row gives way to the grid: more students go on stage
    // than the row holds.
    void changeTo16SeatsLayout();
    // Shows again the seats of the page on screen (after the main window
    // came back from minimized).
    void updateStudentSeatsShow();

    // The seat of holder takes state (StudentFrame::State); a student seated
    // for the first time in the course gets the order it keeps.
    void setStudentState(const PreviewVideoHolder *holder, int state, bool show);
    // The seat is on the page or not; off the page its stream plays audio only.
    void setActorFrameVisible(StudentFrame *seat, bool show);
    void setStudentDownAudioState(const PreviewVideoHolder *holder, bool muted);
    bool getStudentDownAudioState(const PreviewVideoHolder *holder) const;
    bool hasUpFlatformStudent() const;
    // Empties both rows of the grid.
    void cleanLayoutStudent();
    // Every student and filler seat draws for layout (1 row, 0 grid).
    void updateFrame(int layout);
    void updateAllSeatsSize();

    // Seat sizes the board's layout asked for: the five-seat row's, the
    // grid teacher's and the grid students'.
    QSize fiveSeatSize() const { return m_fiveSeatSize; }
    QSize teacherSeatSize16() const { return m_teacherSeatSize16; }
    QSize studentSeatSize16() const { return m_studentSeatSize16; }

    // The student seats in display order, and where the page starts.
    const QList<StudentFrame *> &studentSeats() const { return m_listStudentFrames; }
    const QList<StudentFrame *> &fillerSeats() const { return m_listFillerFrames; }
    int pageStart() const { return m_nStudentShowStartIndex; }
    PreviewFrame *teacherSeat() const { return m_pTeacherFrame; }
    PreviewPageFrame *pageFrame() const { return m_pPageFrame; }

public Q_SLOTS:
    // Seats that are on screen are shown again once the rows settled.
    void onUpdatePreviewShow();
    void slot_prePreviewPageClick();
    void slot_nextPreviewPageClick();
    // The layout button: the row always gives way to the grid; the grid
    // goes back to the row only while fewer than five students are on stage.
    void slot_changeLayoutClick();
    // The roll call's pick gets its border and its page on screen.
    void slot_showRandomRollCallStudent(QString userId, bool show) override;

protected Q_SLOTS:
    // Logs the floating seat that goes back; the one-to-N strip's handler.
    void onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame) override;

protected:
    void removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroy) override;
    void floatPreviewNumChanged() override;

private:
    // Builds the teacher's seat, the student seats and the fillers once.
    void setupSeatsIfNeed();
    void createStudentSeats();
    PreviewFrame *createSeat(QSize size, QWidget *parent);
    // The first unassigned seat, now the user's; null when all are taken.
    PreviewFrame *allocStudentPreviewFrame(const QString &userId);
    StudentFrame *seatOf(const PreviewVideoHolder *holder) const;
    int indexOfSeat(const PreviewFrame *frame) const;
    void saveSeatOrders() const;
    void changeSeatlayoutTo5();
    void changeSeatlayoutTo16();
    // The layout button, only on a teacher's small-class client.
    void enableLayoutButton(bool enable);
    bool layoutButtonMayEnable() const;
    void teacherSeatIntoLayout();
    void teacherSeatOutOfLayout();

    int m_nStudentNum = 0;
    QStringList m_listTempStudentIds;
    PreviewFrame *m_pTeacherFrame = nullptr;
    PreviewVideoHolder *m_pTeacherHolder = nullptr;
    QList<StudentFrame *> m_listStudentFrames;
    QList<StudentFrame *> m_listFillerFrames;
    // The sixteen-seat grid.
    QHBoxLayout *m_pGridRow1 = nullptr;
    QHBoxLayout *m_pGridRow2 = nullptr;
    QVBoxLayout *m_pGridRows = nullptr;
    QVBoxLayout *m_pTeacherColumn16 = nullptr;
    ActorsSmall32ClassTeacherBtnFrame *m_pTeacherBtnFrame16 = nullptr;
    QHBoxLayout *m_pPageHolder16 = nullptr;
    // 1 the five-seat row, 0 the sixteen-seat grid.
    int m_nLayoutType = 0;
    int m_nStudentShowStartIndex = 0;
    // The five-seat row.
    QHBoxLayout *m_pMainRow5 = nullptr;
    QHBoxLayout *m_pTeacherRow5 = nullptr;
    ActorsSmall32ClassTeacherBtnFrame *m_pTeacherBtnFrame5 = nullptr;
    QHBoxLayout *m_pAwayRow5 = nullptr;
    QHBoxLayout *m_pSeatedRow5 = nullptr;
    QHBoxLayout *m_pOtherRow5 = nullptr;
    QHBoxLayout *m_pFillerRow5 = nullptr;
    QHBoxLayout *m_pPageRow5 = nullptr;
    PreviewPageFrame *m_pPageFrame = nullptr;
    QFrame *m_pFrame16 = nullptr;
    QFrame *m_pFrame5 = nullptr;
    bool m_bSetup = false;
    QSize m_teacherSeatSize16{288, 162};
    QSize m_studentSeatSize16{130, 79};
    QSize m_fiveSeatSize{208, 117};
    bool m_bFloatReturning = false;
    bool m_bSeatsShown = true;
    int m_nEasyLayoutStudentNum = 0;
    bool m_bTeacherInCoreVideo = false;
    QLabel *m_pLine = nullptr;
    LayoutTypeOperation *m_pCurrentOperation = nullptr;
    LayoutType5Operation *m_pLayout5Operation = nullptr;
    LayoutType16Operation *m_pLayout16Operation = nullptr;
    int m_nMaxStudentNum = 0;
};
