#pragma once

#include "model/classtypes.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ClassEntry;
class QWidget;
class ScribbleRoom;

/*
 * The application-wide signal hub: class, user, stream, device, page and tool
 * events between parts that do not know each other. Signals only. Created on
 * first use (on the GUI thread, where it lives) and deleted at process exit.
 * Signals emitted on another thread reach GUI receivers queued.
 */
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    static NotificationCenter *instance();
    static NotificationCenter *center;

Q_SIGNALS:
    // An auto-closing toast over the main window, for a part below the
    // views; the toast manager shows it once it is set up, as for its own.
    void signal_showAutoToast(const QString &textOrKey, int ms);

    // Class life.
    void signal_classStarted(const ClassEntry *);
    void signal_classEnd(const ClassEntry *);
    void signal_startClassFailed(const ClassEntry *, QString);
    void signal_endClassFailed(const ClassEntry *, QString);
    void signal_classStatusUpdated(const ClassEntry *);
    void signal_startClassReq(const ClassEntry *);
    void signal_endClassReq(const ClassEntry *);
    void signal_lightweight_startClassResponse(const QString &, bool, QString);
    void sinnal_lightweight_endClassResponse(const QString &, bool, QString);
    void signal_toggleClassResult(const ClassEntry *, int);
    void signal_classReplayReady(const ClassEntry *);
    // An experience lesson started or ended; the class's chat page shows it.
    void signal_experienceLessonStatusChanged(const ClassEntry *);
    void signal_displayClassOperate(QString, QString);

    // Entering, leaving and refreshing the class room.
    void signal_enterClassRoomReq(const QString &, const QString &);
    void signal_leaveClassRoomReq(const QString &, const QString &);
    void signal_refreshClassRoomReq(const QString &, const QString &, eLeaveFrom);
    void signal_aboutToleaveRoom(const ClassEntry *, eLeaveFrom);
    void signal_leaveRoom(const ClassEntry *, eLeaveFrom);
    void signal_refreshClassroom();
    void signal_recvForceExitNotify();
    void signal_kickOtherOff(const QString &);
    void signal_CallHelpReq(int, const QString &);
    void signal_callback_info(const QString &, const QString &);

    // Users and members.
    void signal_userLogin(const QString &);
    void signal_userLogOut();
    void signal_userDeleted(const QString &);
    void signal_memberCountChanged(int);
    void signal_updateStudentsInfo(QList<QString>);
    void signal_TeacherOffLine();
    void signal_TeacherLeave();
    void signal_TeacherJoin();
    void signal_studentRankUpdatedUser(QString, QString, QString, int);
    void signal_studentRankUpdatedScore(QString, int);

    // Streams, devices and engines.
    void signal_controlUserStream(const QString &, StreamType);
    void signal_userStreamAuthorizationAccept(const QString &, StreamType);
    void signal_enableStreamTalk(bool);
    void signal_streamTalkStateChanged(bool);
    void signal_teacherToggleCamera(bool);
    void signal_micmuted(bool, const QString &, QWidget *);
    void signal_unmuteActor(QString &); // a non-constant reference: direct connections only
    void signal_muteAllAudio();
    void signal_authorizeAll(bool);
    void signal_remoteCheckDevices(const QString &);
    void signal_changeStreamService(const QString &, const QString &);
    void signal_vodUrlChanged(const QString &);
    void signal_recv_sdk_message(const QString &);
    void signal_systemSpeakerChange();
    void signal_largeClassMask(const QString &);

    // Joining, network and machine state.
    void signal_start_join_waiting();
    void signal_stop_join_waiting(eJoinStateResult);
    void signal_net_disconnect(bool);
    void signal_enable_user_operate(bool);
    void signal_networkReconnected();
    void signal_networkStateChanged(bool);
    void signal_fetchservertime_success(QDateTime);
    void signal_systemSuspend();
    void signal_lockDesktop();
    void signal_unlockDesktop();
    void signal_displayChanged(int, int);
    void signal_dpiChanged(int);
    void signal_minimize();
    void signal_abnormal_log_report(const QString &);

    // Documents, whiteboard and blackboard.
    // A wheel turn over a courseware page that scrolls: the whiteboard panel
    // scrolls the document with it.
    void signal_courseWheelEvent(QEvent *event);
    void signal_openOnlineDoc(const QString &, const QString &, const QStringList &);
    void signal_openOnlineNewDoc(const QString &, const QString &, const QString &);
    void signal_docManagerOpenNewDoc();
    void signal_beforeChangeDocPage();
    void signal_saveSerializedScribbleData(QString, QString, QString);
    void signal_enableScribbleFrame(bool);
    // The whiteboard engine of room wants a tool button of the room's tool
    // bar checked or not; the tool bar bound to the room answers.
    void signal_scribbleToolChecked(const ScribbleRoom *room, const QString &name, bool checked);
    void signal_scribbleInsertRemoteImage(QString);
    void signal_addWhiteBoard();
    void signal_saveSingleBlackBoard();
    void signal_saveAllBlackBoard();
    void signal_saveBlackboardend(QString);
    void signal_openLocalMedia();
    void signal_beforeUploadFile(const QString &);
    void signal_afterUploadFile(int, const QString &, const QString &, const QString &);
    void signal_changeNoteBoardMode(bool);

    // Snapshots, pictures and chat.
    void signal_takeSnapshot(const QString &);
    void signal_scanuploadshot(const QString &);
    void signal_scanQRCodeUpload(const QString &);
    void signal_scanUploadSuccess(QString);
    void signal_insertImageToScribbleFromScreenShot(const QString &);
    void signal_insertImageToImFromScreenShot(const QString &, int, int, const QString &);
    void signal_imImageViewerClick(const QString &, const QString &, int, int);
    void signal_showSmallClassChatView(bool);
    void signal_showSmallClassChatPopViewAndSnapshot(bool);
    void signal_ChatBtnClicked();
    void signal_unreadMsgChanged(int);

    // Class tools and activities.
    void signal_diceClicked();
    // A registered class tool's item in the tool case, by its kind name.
    void signal_classToolClicked(const QString &name);
    void signal_responderClicked();
    void signal_timerClicked();
    void signal_onlineTest();
    void signal_showExercise();
    void signal_randomRollCall();
    void signal_OpenNormalRedPacket(int);
    void signal_redPacketClicked();
    void signal_massClicked();
    void signal_rewardAll();
    void signal_rewardToTargets(QList<QString>, int);
    void signal_LargeClassSignIn();
    void signal_LargeClassSignInViewVisible(bool);
    void signal_CloseLargeClassSignInView();
    void signal_startTestFromApp(const QString &, const QString &);
    void signal_closeGroupManagerDiaglog();
    void signal_onTrigStudentModelDlg();
    void signal_CenterClassBtnClicked();

    // Layout, windows and screen sharing.
    void signal_switchLayout();
    void signal_AutoAdjustLayoutStatuChange(bool);
    void signal_FloatPreviewDragStatus(bool);
    void signal_showPopWindow(QWidget *, bool);
    // Asks the main window to come back from the task bar, as it was before.
    void signal_recoverFromMinimized();
    // Asks the main window to load its schedule page again.
    void signal_reloadSchedulePage();
    // Asks the main window to join the class room of that class.
    void signal_joinClassRoom(const ClassEntry *, bool rejoin);
    void signal_onshareScreen();
    void signal_onUnshareScreen();
    void signal_updateRecordSubWindow(unsigned long long, bool);

    // Updates.
    void signal_setUpdateInfo(QString);
    void signal_setUpdateInfoForMac(QString);
    void signal_mustUpdate();
    void signal_cancelCriticalUpdateToQuit();

private:
    NotificationCenter();
};
