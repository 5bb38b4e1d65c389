#pragma once

#include "adapter/screensharetypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QtGui/qwindowdefs.h>

#include <functional>
#include <memory>

class CaptureAdapter;
class IScreenCapture;
class ManualToastAction;
class QFrame;
class QLabel;
class QTimer;
class QWidget;
class ScreenshareBorder;
class ScreenshareScribble;
class ScreenshareTool;
class ScreenshareTopTool;
class ScreenshareVideoView;
class ScribbleFrame;
class ToolCasePopUp;
class WindowSnapShotProvider;
enum SCREENSHARE_VIDEO_WINDOWS_MODE : int;

/*
 * The teacher's screen share: the teacher picks a screen, a window or an
 * area of the primary screen, the engine's screen capture is pointed at it,
 * a transparent drawing layer covers the shared content, the client's own
 * windows stay out of the picture, and the class room gives way to the
 * share's floating frames until the share stops. A shared window is watched
 * twice a second: closing it ends the share, minimising it pauses it, and
 * the layer and the capture follow its place and size.
 * Made without a parent by the teacher's board, which deletes it; one
 * controller serves one share. GUI thread.
 */
class ScreenshareManager : public QObject
{
    Q_OBJECT

public:
    // Picks the source in place of the picker: sets chosen and answers true,
    // or answers false for a cancelled choice. Tests pick for the teacher.
    using SourceChooser = std::function<bool(QWidget *parent,
                                             const QVector<ScreenShareCaptureSourceInfo> &screens,
                                             const QVector<ScreenShareCaptureSourceInfo> &windows,
                                             ScreenShareCaptureSourceInfo &chosen)>;

    explicit ScreenshareManager(QObject *parent = nullptr);
    ~ScreenshareManager() override;

    // Who picks the source from now on; an empty chooser brings back the
    // source picker.
    static void setSourceChooser(SourceChooser chooser);
    // How often a shared window is looked at; tests shorten it.
    static void setWatchInterval(int ms);

    // Lets the teacher pick what to share and makes it the current source;
    // false when nothing was picked or the pick no longer exists. inShare
    // opens the picker over the whole screen, as during a share.
    bool selectDialog(QWidget *parent, QPointer<CaptureAdapter> adapter, bool inShare);
    // Begins the share with the current source; once.
    void start(QPointer<CaptureAdapter> adapter);
    // Ends the share and takes its frames down.
    void stop();

    // The drawing layer over the shared content while a share runs.
    QWidget *getScribbleLayer() const;
    // Plays a reward on the share's video strip; nothing while there is none.
    void playClassReward(const QList<QString> &userIds, int count);

    const ScreenShareCaptureSourceInfo &source() const { return m_source; }
    bool isStarted() const { return m_started; }
    ScreenshareVideoView *videoView() const;
    ScreenshareTool *areaFrame() const { return m_areaFrame; }
    ScreenshareTopTool *topTool() const { return m_topTool; }
    ScreenshareBorder *border() const { return m_border; }
    QFrame *chatFrame() const { return m_chatFrame; }
    QFrame *toolFrame() const { return m_toolFrame; }

    // Windows of a client's own that never belong in the captured picture.
    void getScreenshareExcludedWnd(QVector<unsigned long long> &ids) const;

    // Queries by window number that the share's window watch never needs:
    // each answers false.
    bool isWindowVisable(unsigned int) const { return false; }
    bool isWindowMinimize(unsigned int) const { return false; }
    bool isWindowCover(unsigned int) const { return false; }

Q_SIGNALS:
    // The share is to end (an end button, a closed shared window).
    void signal_onStopScreenshare();
    // The large class's mixed stream must be laid out again.
    void signal_largeClassUpdateMixStreams();

public Q_SLOTS:
    void slot_computerSound(bool on);
    void slot_newScreenshare();
    void slot_end();
    void slot_shareAreaChange(int x, int y, int width, int height);
    void slot_scribbleMode(bool drawing);
    void slot_showPopWindow(QWidget *widget, bool shown);
    void slot_addExcludedWindow(const WId &id);
    void slot_removeExcludedWindow(const WId &id);
    void slot_toolBtnClicked();
    void slot_toolPopupHide();
    void slot_chatBtnClicked();
    void slot_unreadMsgChanged(int count);
    void slot_checkWindowShareState();
    void slot_minimizedWindowToNormal();

private:
    IScreenCapture *capture() const;
    bool chooseSource(QWidget *parent, IScreenCapture *capture, bool inShare);
    void confirmSource(const ScreenShareCaptureSourceInfo &chosen, bool computerSound);
    void setOptions();
    void setup();
    void resetVideoView();
    QFrame *
    createFloatButton(const QString &name, const QString &styleSheet, const QString &tooltipKey);
    void createToolFrame();
    void createChatFrame();
    void startScreenshare();
    void placeFramesOnScreen();
    void showFloatFrames(bool shown);
    void stopScreenshare();
    void disconnectSignals();
    void unSetup();
    ManualToastAction *minimizedToastAction();
    void closeMinimizedToast();
    unsigned int windowNumber() const;

    QPointer<ScreenshareVideoView> m_videoView;
    ScreenshareTool *m_areaFrame = nullptr;
    ScreenshareTopTool *m_topTool = nullptr;
    ScreenshareBorder *m_border = nullptr;
    std::unique_ptr<ScreenshareScribble> m_layer;
    ScribbleFrame *m_scribbleTools = nullptr;
    QFrame *m_toolFrame = nullptr;
    QPointer<ToolCasePopUp> m_toolCasePopUp;
    QFrame *m_chatFrame = nullptr;
    QLabel *m_unreadBadge = nullptr;
    QPointer<CaptureAdapter> m_adapter;
    bool m_started = false;
    bool m_showVideoWindows = false;
    bool m_showMultiVideo = false;
    bool m_showMuteAll = false;
    bool m_showRewardAll = false;
    bool m_chatFrameWanted = false;
    SCREENSHARE_VIDEO_WINDOWS_MODE m_videoWindowsMode;
    ScreenShareCaptureSourceInfo m_source;
    // The picker offers no computer-sound switch: the share keeps the value below.
    const bool m_computerSoundControls = false;
    bool m_computerSound = false;
    bool m_minimizedNotified = false;
    QTimer *m_watchTimer = nullptr;
    std::unique_ptr<WindowSnapShotProvider> m_snapshotProvider;
    QList<QMetaObject::Connection> m_connections;
};
