#pragma once

#include "model/classtypes.h"

#include <QFrame>
#include <QSize>
#include <QString>

class PreviewFrameHandUpFrame;
class QLabel;
class QToolButton;

/*
 * The overlay of a seat's status: a dark panel with an icon and a line of
 * text over the video (an empty seat, the user gone or up on the podium, no
 * camera, a closed camera with the user's name, screen sharing), and three
 * smaller marks: the roll-call border, the group-colour strip of a small
 * class and the raised-hand mark. It fills the seat's foreground layer.
 *
 * Nothing exists before setup(); every operation does nothing without the
 * part it needs, which lets GatherSeatStatusFrame set up only a few.
 */
class PreviewSeatStatusFrame : public QFrame
{
    Q_OBJECT

public:
    // Seat states of updateUserStatus.
    enum UserStatus {
        UserStatus_EmptySeat = 0,
        UserStatus_Left = 1,
        UserStatus_OnPodium = 3,
    };

    explicit PreviewSeatStatusFrame(QWidget *parent = nullptr);

    virtual void setup();

    // An icon of the seat pictures by name; empty hides it. The same icon
    // twice changes nothing until the panel was hidden.
    void setSeatIcon(const QString &name);
    // The text in its colour at that pixel size, elided to the panel's
    // width; empty hides it. The same text and size twice change nothing.
    void setSeatText(const QString &text, int pixelSize);
    // Shows or hides the dark panel; hiding also clears icon and text.
    void showSeat(bool show);
    // The panel's icon and text for a camera status; 2 shows the name.
    void updateCameraStatus(StreamDeviceStatus status, const QString &name);
    // The panel's icon and text for a seat state (UserStatus), in the words
    // for a teacher or for a student.
    void updateUserStatus(bool teacher, int code);
    int getUserStatus() const { return m_userStatus; }
    void showRandomRollCallStyle(bool on);
    void updateGroupColor(const QString &colour);

    // The parts, null before setup() or when this overlay has none.
    QFrame *panel() const { return m_panel; }
    QToolButton *icon() const { return m_icon; }
    QLabel *text() const { return m_text; }
    QLabel *shareText() const { return m_shareText; }
    PreviewFrameHandUpFrame *handUpFrame() const { return m_handUpFrame; }
    QLabel *groupStrip() const { return m_groupStrip; }
    QFrame *rollCallFrame() const { return m_rollCallFrame; }
    QString currentIconName() const { return m_iconName; }
    QString currentText() const { return m_currentText; }

    // The icon's size on a panel of that width: 30 x 24 up to 180 px,
    // growing with the width beyond, at most 60 x 48.
    static QSize iconSizeFor(int panelWidth);

Q_SIGNALS:
    void signal_handUpClicked();

public Q_SLOTS:
    void slot_resizeView();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The panel with its icon and text, the parts both overlays have.
    void setupPanel();

private:
    void applyIconStyle();
    void showElidedText();

    QFrame *m_rollCallFrame = nullptr;
    QFrame *m_panel = nullptr;
    QToolButton *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_shareText = nullptr;
    PreviewFrameHandUpFrame *m_handUpFrame = nullptr;
    QLabel *m_groupStrip = nullptr;
    QString m_currentText;
    QString m_iconName;
    int m_textPixelSize = 0;
    int m_userStatus = 0;
};

// The gather scene's seat overlay: the panel, its icon and its text only.
class GatherSeatStatusFrame : public PreviewSeatStatusFrame
{
    Q_OBJECT

public:
    using PreviewSeatStatusFrame::PreviewSeatStatusFrame;

    void setup() override;
};
