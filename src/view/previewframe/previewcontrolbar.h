#pragma once

#include "model/classtypes.h"

#include <QFrame>
#include <QPointer>
#include <QSize>

class ClassEntry;
class PreviewControlBarDropdownMenu;
class PreviewVideoHolder;
class QPushButton;
class UserState;

/*
 * The hover control bar of the seats: small image buttons along the bottom
 * edge of the seat under the pointer. A teacher gets reward (+1), whiteboard
 * authorisation, camera, microphone and a more button with the reward menu
 * on a student's seat, camera and microphone on the own seat; an assistant
 * gets one button that starts a remote device check of the seat's user. No
 * other role ever sees it.
 *
 * One bar serves all seats of a container: the container creates it with
 * the main window as parent, calls setup() once, and attaches it to the seat
 * the pointer enters; while attached the bar is a child of the seat's
 * foreground layer under the object name "previewControlBar", spans the seat
 * and sits at its bottom edge. Whoever moves or destroys a seat detaches the
 * bar first, so that the bar outlives every seat. The holder is a weak
 * reference. GUI thread only.
 */
class PreviewControlBar : public QFrame
{
    Q_OBJECT

public:
    explicit PreviewControlBar(QWidget *parent, PreviewVideoHolder *holder = nullptr);

    // Builds the buttons for the current user's role and class; once.
    virtual void setup();
    virtual void attach(PreviewVideoHolder *holder);
    // Leaves the seat of holder; nothing for another holder or one whose
    // user is gone, and nothing while the reward menu is open: the bar then
    // stays on its seat.
    void detach(PreviewVideoHolder *holder);
    // As detach, closing the reward menu first.
    void hideBar(PreviewVideoHolder *holder);
    // Leaves the attached seat whatever the reward menu shows.
    void endDetach();
    // false refuses attach until true again, and leaves the attached seat.
    virtual void enableControl(bool enable);
    PreviewVideoHolder *getPreview() const;
    virtual void resizeWidth(int width);

    // Button states.
    virtual void updateUserState(const UserState *state);
    // type 0 keeps authorized as the seat user's authorisation.
    void updateAuthorizeState(const QString &userId, int type, bool authorized);
    void updateAuthorizeButton();
    void updateCameraButton();
    void updateMicButton();

    // An image button of the bar, 24 px square by default.
    QPushButton *createControlButton(const QString &objectName,
                                     const QSize &size,
                                     const QString &icon,
                                     const QString &toolTip);

    PreviewControlBarDropdownMenu *dropdownMenu() const { return m_dropdownMenu; }

public Q_SLOTS:
    // Which buttons show, and whether the bar does.
    virtual void previewRendered();
    void toggleCamera();
    void toggleMic();
    void authorizeOperation();
    void slot_reward();
    void slot_moreButtonClicked();
    // Rewards the seat's user with number, from the reward menu.
    void reward(unsigned int number);
    void remoteCheckDevices();
    // Reads the current class; the argument is not needed.
    void onClassStatusUpdated(const ClassEntry *entry = nullptr);
    void previewReseted();
    void streamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status);
    void onPreviewFrameResize(QSize size);

protected:
    bool event(QEvent *event) override;

    // Whether attach may go on: refused while control is disabled, and for
    // no holder.
    bool mayAttach(const PreviewVideoHolder *holder) const;
    // Follows the holder and moves onto its seat.
    void bindHolder(PreviewVideoHolder *holder);
    void hideDropdownMenu();

    QPointer<PreviewVideoHolder> m_preview;
    QPushButton *m_cameraButton = nullptr;
    QPushButton *m_micButton = nullptr;
    QPushButton *m_authorizeButton = nullptr;
    QPushButton *m_rewardButton = nullptr;
    QPushButton *m_moreButton = nullptr;
    PreviewControlBarDropdownMenu *m_dropdownMenu = nullptr;
    QPushButton *m_checkDevicesButton = nullptr;
    bool m_authorized = false;
    bool m_controlEnabled = true;
    QPointer<QWidget> m_home;

private:
    void createTeacherButtons();
    void createAssistantButton();
    // Back under the widget the bar was made under.
    void leaveSeat();
    // Bottom edge of the seat, centred.
    void placeOnSeat();
    void setButtonIcon(QPushButton *button, const QString &icon);
    // The open icon of the device ("camera", "mic") while it works, else the
    // closed one.
    void showDeviceStatus(QPushButton *button, const QString &device, StreamDeviceStatus status);
    void setButtonToolTip(QPushButton *button, const QString &key);
};
