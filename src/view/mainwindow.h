#pragma once

#include "model/classtypes.h"
#include "view/common/transparentlayer.h"

#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class CheckUpdateDialog;
class ClassEntry;
class ClassRoomPage;
class QCloseEvent;
class QScreen;
class SchedulePage;
class User;

/*
 * Handed to whoever waits for the main window's modal dialog to close
 * (MainWindow::waitModalDialog): signal_modalClosed fires once, when the
 * dialog reports itself closed. Made without a parent; the waiter owns it.
 */
class ModalDialogSignal : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void signal_modalClosed();
};

/*
 * A one-shot time-out that its owner can call off: after the time given it
 * emits signal_timeout(text) unless cancelled. The owner cancels it by
 * setting the flag and deleting it later.
 */
class SingleShootTimer : public QObject
{
    Q_OBJECT

public:
    SingleShootTimer(int timeoutMs, const QString &text);

    void cancel() { m_cancelled = true; }

Q_SIGNALS:
    void signal_timeout(const QString &text);

private Q_SLOTS:
    void track();

private:
    QString m_text;
    bool m_cancelled = false;
};

/*
 * The program's one class-room window. The schedule page makes it and keeps
 * it hidden until a class is joined; from then on it carries the class room
 * page as its central widget. It runs the road from a join request to the
 * class room being ready, the leave, re-join and exit flows, the class-room
 * geometry, display changes, update prompts and the tracking of the one modal
 * dialog shown over the class room.
 *
 * Reached through the static mainWindow, set from the start of the
 * constructor until the destructor (or until the exit clears it while no
 * class is open); code that finds it null does nothing. GUI thread only.
 *
 * The definition is split by topic: construction, pages and events here, the
 * join road in mainwindow_join.cpp, geometry, displays, dialogs and update
 * prompts in mainwindow_display.cpp, leaving and exiting in
 * mainwindow_leave.cpp.
 */
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum ActivePage {
        ClassRoomPageActive = 0,
        SchedulePageActive = 1,
    };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    static MainWindow *mainWindow;
    // The main window is there and minimised.
    static bool minimized();

    // Pages.
    void switchPage(ActivePage page);
    SchedulePage *getSchedulePage() const;
    // Set by the schedule page right after it made the window; not owned.
    void setSchedulePage(SchedulePage *page);
    // Reloads the schedule page when it is shown.
    void reloadSchedulePage();
    // Shows the window and announces it with signal_loaded.
    void show();
    // Builds a new class room page as the central widget, replacing the
    // previous one, and hands the class room's views out.
    void setupClassRoomPage();
    // The class room page while in class, else null.
    ClassRoomPage *getClassRoomPage() const;

    // Join road.
    void resetInitClassDataProcseeStatus();
    void slotEnterClassRoomStart();
    void getChannelServerAddress();
    void doJoinClassRoom();

    // Class-room geometry.
    void showFullScreen();
    void showMaximized();
    void showNormal();
    // Brings the class room back to its full-screen geometry.
    void restore();
    // Centres the normal window's rectangle on the current geometry.
    void updateNormalRect();

    // Modal-dialog tracking: dialogs report themselves shown and closed (null).
    void onDialogShown(QWidget *dialog);
    // The tracked dialog while it still exists, else null.
    QWidget *shownDialog() const { return m_modalDialog; }
    // Null when no dialog is shown; otherwise a waiter whose
    // signal_modalClosed fires once the dialog reports itself closed. The
    // caller owns it.
    ModalDialogSignal *waitModalDialog();
    // Closes the tracked dialog and forgets it; the waiters wake only on the
    // dialog's own report.
    void closeModalDialog();

    // Mask, layer and screen share.
    // Covers the window with a mask showing message while show is true, e.g.
    // during a refresh of the class room.
    void maskScreen(bool show, const QString &message);
    ScreenMask *getMaskScreen() const;
    // The overlay over the whole window that hosts the class room's floating
    // frames; made once by the class room page, removed when it goes.
    void create_transparent_layer();
    void clear_transparent_layer();
    TransparentLayer *transparentLayer() const { return m_transparentLayer; }
    void shareScreen();
    void unshareScreen();
    bool isScreenShared() const { return m_screenShared; }

    // Update prompts.
    // The optional update prompt is due: never shown, or last shown more than
    // a day before nowSecs (seconds since 1970); records nowSecs when due.
    bool shouldShowUpdateDlg();
    bool shouldShowUpdateDlg(qint64 nowSecs);
    // The update information showUpdateInfoDialog reads (JSON object text).
    void setUpdateInfo(const QString &info) { m_updateInfo = info; }
    void showUpdateInfoDialog();
    // True while the update dialog exists.
    bool isShowupdatedlg() const;

    // Test seam: the full geometry of the screen a join checks, in place of
    // the screen that holds the window. An empty hook removes it.
    static void setScreenGeometryHook(std::function<QRect()> hook);
    // Test seam: the time the saved class data may take before the join goes
    // on without it (3000 ms).
    static void setLocalDataTimeoutMs(int timeoutMs);

    // Leaving, re-joining and exiting
    void forceLeaveClassRoom(eLeaveFrom reason);
    void postLeaveClassRoom();
    void slotLeavedClassRoom();
    void destroyClassRoomPage();
    // The close box while in class: asks, then leaves with the app-close reason.
    void forceClose(QCloseEvent *event, QWidget *widget);

private:
    void resetClassRoomServices();
    void decideAfterLeave(eLeaveFrom reason);
    void resizeToNormalWindowCentred();
    void enterHandedOverClass(const QString &launchUrl);
    void enterClass(const QString &classRecord, const QString &savedSignature);
    // An assistant's new token from the "user" record; false stops the re-entry.
    bool takeAssistantToken(const QString &userRecord);
    // End of leaving, re-joining and exiting

Q_SIGNALS:
    void signal_loaded();
    // The full-screen window moved: the class room docks its tool bar again.
    void signal_windowMoved();
    void signal_windowStateChanged(Qt::WindowStates state);

public Q_SLOTS:
    void joinClassRoom(const ClassEntry *entry, bool rejoin);
    void joinClassRoom(const ClassEntry *entry);
    void leaveClassRoom(eLeaveFrom reason);
    void currentUserChanged();
    void exitApp();
    void minimize();
    void onMonitorDisplayChange(int width, int height, QPoint topLeft);
    void onMonitorDPIChange(int dpi);
    void activeClient(const ClassEntry *entry);
    void reenterClass();
    void StreamContextInitialFailed();
    void OnSetUpdateInfo(QString info);
    void onSetUpdateInfoForMac(QString json);
    void slot_directJoinFromWeb();
    void slot_UIShowToast(const QString &text);
    void reJoinCurrentClassRoom();
    void classRoomJoined();
    void classRoomLeft(eLeaveFrom reason);
    void onWebViewEnableModal(bool enable);
    void onClassRoomReady();
    void checkDiskSpace();
    void oncheckLocalTime(QDateTime server);
    void onAcceptUpdate(bool accepted);
    void onRejectUpdate();
    void onNoUpdate();
    void closeUpdateDlg();
    void slot_onDisplayResolutionNotMatchExit();
    void slot_showUpdateNewArch();
    void desktopWorkAreaResized(int screen);
    void slot_reportAbnormalLog(const QString &text);
    void slot_loadClassLocalDataFinished();
    void slot_loadClassLocalDataTimeOut(const QString &text);

public:
    // The clock check against now: a tip when the two differ by more than
    // 1200 s; the server time is stored either way.
    void checkLocalTime(const QDateTime &server, const QDateTime &now);

    // The large-group student without a group picks one.
    virtual void showFindGroupDialog();

protected:
    void timerEvent(QTimerEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void changeEvent(QEvent *event) override;

private:
    void setupForm();
    void connectSources();
    // Back from the task bar to the state before, when minimised.
    void recoverFromMinimized();
    void startDelayedStartupWork();

    // Join road.
    void joinClassroomAfterGetLocalData();
    void joinClassRoomForNormal(ClassEntry *entry, User *user);
    void joinClassRoomForLightWeight(ClassEntry *entry, User *user);
    // Failure before the class room page exists: tip, join state 0, report.
    void failJoin(const QString &tipKey, int reportStatus, const QString &reportText);
    bool screenLargeEnoughToJoin() const;
    void prepareDeviceTest(const QString &engineBefore, const QString &engineNow, bool rejoin);
    void joinGroupOfLargeGroupClass();
    void cancelLoadTimer();

    // Geometry and displays.
    QScreen *referenceScreen(bool preferSchedulePage) const;
    void placeScreenMask();

    QPointer<ClassRoomPage> m_classRoomPage;
    QPointer<SchedulePage> m_schedulePage;
    QPointer<ScreenMask> m_screenMask;
    bool m_screenShared = false;
    bool m_fullScreenMode = false;
    bool m_reentering = false;
    bool m_exiting = false;
    bool m_inClass = false;
    int m_resendTimerId = 0;
    int m_qualityTimerId = 0;
    bool m_joining = false;
    bool m_leaving = false;

    // The update prompt shows at most once a run.
    bool m_updatePromptShown = false;
    QString m_updateInfo;
    bool m_needUpdate = false;
    bool m_isForceUpdate = false;
    QString m_targetVersion;
    QString m_updateInfoContent;
    QString m_updateMode;
    QPointer<CheckUpdateDialog> m_updateDialog;

    QPointer<QWidget> m_modalDialog;
    QList<ModalDialogSignal *> m_modalWaiters;

    struct Display
    {
        int width = 0;
        int height = 0;
        QPoint topLeft;
    };
    Display m_lastDisplay;
    QRect m_normalRect;

    QPointer<TransparentLayer> m_transparentLayer;
    QPointer<const ClassEntry> m_pendingClass;
    bool m_pendingRejoin = false;
    QPointer<SingleShootTimer> m_loadTimer;
};
