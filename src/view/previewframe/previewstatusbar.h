#pragma once

#include "model/classtypes.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>

class MicStatusPopupView;
class VideoHolder;

/*
 * The volume icon of a seat's status bar: it paints its image scaled to its
 * own size, so that every volume picture fills the same square.
 */
class VolumeIndicationLabel : public QLabel
{
    Q_OBJECT

public:
    explicit VolumeIndicationLabel(QWidget *parent = nullptr);

    // The resource path of the picture painted; empty paints a plain label.
    QString imagePath() const { return m_imagePath; }
    // Loads the picture and repaints, when it is another one: the volume
    // comes several times a second, mostly unchanged.
    void setImagePath(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_imagePath;
    QPixmap m_image;
};

/*
 * The status bar along the top of a seat: whether the participant is
 * offline, may operate the courseware, holds whiteboard authorisation, has
 * the camera closed, and how loud the microphone is (or that it is closed).
 * Hovering the volume icon while the microphone does not work names the
 * problem in a pop-up; the student whose whiteboard or courseware right
 * changes is told by a toast on the own seat.
 *
 * It follows the seat's holder (render, reset, device status, volume) and
 * hears the user registry, the online member list and the signal hub. The
 * member and teacher signals come queued. The holder is a weak reference;
 * without one every slot does nothing. GUI thread only.
 */
class PreviewStatusBar : public QFrame
{
    Q_OBJECT

public:
    // Marks the microphone as not open: the closed picture, whatever level.
    static constexpr int kMicClosedLevel = 32767;

    explicit PreviewStatusBar(QWidget *parent = nullptr);
    ~PreviewStatusBar() override;

    // Builds the icons and hides the bar; the seat calls it once.
    void setup();
    // Switches to another holder (null for none).
    void updatePreviewHolder(VideoHolder *holder);
    // The visibility the seat wants: the bar shows itself after a render
    // only while it is wanted.
    void setVisible(bool visible) override;
    bool isWantVisible() const { return m_wantVisible; }

    // The picture for a volume level under a microphone status.
    static QString volumeImage(int level, StreamDeviceStatus micStatus);

    // The icons, null where this class or engine has none.
    QLabel *offlineIcon() const { return m_offlineIcon; }
    QLabel *coursewareIcon() const { return m_coursewareIcon; }
    QLabel *authorizedIcon() const { return m_authorizedIcon; }
    QLabel *cameraCloseIcon() const { return m_cameraCloseIcon; }
    VolumeIndicationLabel *volumeIcon() const { return m_volumeIcon; }
    MicStatusPopupView *micStatusPopup() const;
    StreamDeviceStatus micStatus() const { return m_micStatus; }

protected Q_SLOTS:
    void onPreviewRendered();
    void onPreviewReseted();
    void onStreamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status);
    void onOperationAuthorized(QString userid, bool authorized);
    void onPlayerVolumeChanged(StreamVolumeLevel level);
    void onMemberOffline(QString userid, bool islogout);
    void onMemberOnline(OnlineMemberItem member);
    void onTeacherOnline();
    void onTeacherOffline();
    void onStreamAuthorizedChanged();
    void slot_authorizedCourswareChanged(QString userid, bool authorized);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *createIcon(const QString &name, const QSize &size);
    VolumeIndicationLabel *createVolumeIcon(const QString &name, const QSize &size);
    void connectHolder(bool connectIt);
    void connectPresence(bool connectIt);
    // Levels 0-8, or kMicClosedLevel.
    void showVolumeLevel(int level);
    void notifyAuthorized(bool authorized);
    void notifyMicStatus(StreamDeviceStatus status);
    bool streamIsAuthorized() const;
    void showMicStatusHint();
    // The id of the seat's user; empty without a holder or user.
    QString seatUserId() const;
    bool seatUserIsTeacher() const;
    // Whether the current user is the student of that id.
    static bool isOwnStudentSeat(const QString &userid);

    QPointer<VideoHolder> m_holder;
    bool m_wantVisible = true;
    bool m_scribbleAuthorized = false;
    StreamDeviceStatus m_micStatus = StreamDeviceStatus_Normal;
    VolumeIndicationLabel *m_volumeIcon = nullptr;
    QPointer<MicStatusPopupView> m_micStatusPopup;
    QLabel *m_authorizedIcon = nullptr;
    QLabel *m_offlineIcon = nullptr;
    QLabel *m_cameraCloseIcon = nullptr;
    QLabel *m_coursewareIcon = nullptr;
};
