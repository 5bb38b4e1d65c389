#include "model/classentry.h"
#include "notificationcenter.h"

#include <QtTest>

class tst_NotificationCenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneHub();
    void signalVocabulary();
    void reachesGuiThreadFromWorker();
};

void tst_NotificationCenter::oneHub()
{
    NotificationCenter *hub = NotificationCenter::instance();
    QVERIFY(hub);
    QCOMPARE(NotificationCenter::instance(), hub);
    QCOMPARE(NotificationCenter::center, hub);
    QVERIFY(!hub->parent());
}

// Every hearer and emitter shares these spellings and parameter types.
void tst_NotificationCenter::signalVocabulary()
{
    const char *const expected[] = {
            // Asked by the parts below the views of the toast manager.
            "signal_showAutoToast(const QString&,int)",
            "signal_classStarted(const ClassEntry*)",
            "signal_classEnd(const ClassEntry*)",
            "signal_startClassFailed(const ClassEntry*,QString)",
            "signal_endClassFailed(const ClassEntry*,QString)",
            "signal_classStatusUpdated(const ClassEntry*)",
            "signal_startClassReq(const ClassEntry*)",
            "signal_endClassReq(const ClassEntry*)",
            "signal_lightweight_startClassResponse(const QString&,bool,QString)",
            "sinnal_lightweight_endClassResponse(const QString&,bool,QString)",
            "signal_toggleClassResult(const ClassEntry*,int)",
            "signal_classReplayReady(const ClassEntry*)",
            "signal_experienceLessonStatusChanged(const ClassEntry*)",
            "signal_displayClassOperate(QString,QString)",
            "signal_enterClassRoomReq(const QString&,const QString&)",
            "signal_leaveClassRoomReq(const QString&,const QString&)",
            "signal_refreshClassRoomReq(const QString&,const QString&,eLeaveFrom)",
            "signal_aboutToleaveRoom(const ClassEntry*,eLeaveFrom)",
            "signal_leaveRoom(const ClassEntry*,eLeaveFrom)",
            "signal_refreshClassroom()",
            "signal_recvForceExitNotify()",
            "signal_kickOtherOff(const QString&)",
            "signal_CallHelpReq(int,const QString&)",
            "signal_callback_info(const QString&,const QString&)",
            "signal_userLogin(const QString&)",
            "signal_userLogOut()",
            "signal_userDeleted(const QString&)",
            "signal_memberCountChanged(int)",
            "signal_updateStudentsInfo(QList<QString>)",
            "signal_TeacherOffLine()",
            "signal_TeacherLeave()",
            "signal_TeacherJoin()",
            "signal_studentRankUpdatedUser(QString,QString,QString,int)",
            "signal_studentRankUpdatedScore(QString,int)",
            "signal_controlUserStream(const QString&,StreamType)",
            "signal_userStreamAuthorizationAccept(const QString&,StreamType)",
            "signal_enableStreamTalk(bool)",
            "signal_streamTalkStateChanged(bool)",
            "signal_teacherToggleCamera(bool)",
            "signal_micmuted(bool,const QString&,QWidget*)",
            "signal_unmuteActor(QString&)",
            "signal_muteAllAudio()",
            "signal_authorizeAll(bool)",
            "signal_remoteCheckDevices(const QString&)",
            "signal_changeStreamService(const QString&,const QString&)",
            "signal_vodUrlChanged(const QString&)",
            "signal_recv_sdk_message(const QString&)",
            "signal_systemSpeakerChange()",
            "signal_largeClassMask(const QString&)",
            "signal_start_join_waiting()",
            "signal_stop_join_waiting(eJoinStateResult)",
            "signal_net_disconnect(bool)",
            "signal_enable_user_operate(bool)",
            "signal_networkReconnected()",
            "signal_networkStateChanged(bool)",
            "signal_fetchservertime_success(QDateTime)",
            "signal_systemSuspend()",
            "signal_lockDesktop()",
            "signal_unlockDesktop()",
            "signal_displayChanged(int,int)",
            "signal_dpiChanged(int)",
            "signal_minimize()",
            "signal_abnormal_log_report(const QString&)",
            "signal_courseWheelEvent(QEvent*)",
            "signal_openOnlineDoc(const QString&,const QString&,const QStringList&)",
            "signal_openOnlineNewDoc(const QString&,const QString&,const QString&)",
            "signal_docManagerOpenNewDoc()",
            "signal_beforeChangeDocPage()",
            "signal_saveSerializedScribbleData(QString,QString,QString)",
            "signal_enableScribbleFrame(bool)",
            // Asked by the whiteboard engine of its room's tool bar.
            "signal_scribbleToolChecked(const ScribbleRoom*,const QString&,bool)",
            "signal_scribbleInsertRemoteImage(QString)",
            "signal_addWhiteBoard()",
            "signal_saveSingleBlackBoard()",
            "signal_saveAllBlackBoard()",
            "signal_saveBlackboardend(QString)",
            "signal_openLocalMedia()",
            "signal_beforeUploadFile(const QString&)",
            "signal_afterUploadFile(int,const QString&,const QString&,const QString&)",
            "signal_changeNoteBoardMode(bool)",
            "signal_takeSnapshot(const QString&)",
            "signal_scanuploadshot(const QString&)",
            "signal_scanQRCodeUpload(const QString&)",
            "signal_scanUploadSuccess(QString)",
            "signal_insertImageToScribbleFromScreenShot(const QString&)",
            "signal_insertImageToImFromScreenShot(const QString&,int,int,const QString&)",
            "signal_imImageViewerClick(const QString&,const QString&,int,int)",
            "signal_showSmallClassChatView(bool)",
            "signal_showSmallClassChatPopViewAndSnapshot(bool)",
            "signal_ChatBtnClicked()",
            "signal_unreadMsgChanged(int)",
            "signal_diceClicked()",
            "signal_classToolClicked(const QString&)",
            "signal_responderClicked()",
            "signal_timerClicked()",
            "signal_onlineTest()",
            "signal_showExercise()",
            "signal_randomRollCall()",
            "signal_OpenNormalRedPacket(int)",
            "signal_redPacketClicked()",
            "signal_massClicked()",
            "signal_rewardAll()",
            "signal_rewardToTargets(QList<QString>,int)",
            "signal_LargeClassSignIn()",
            "signal_LargeClassSignInViewVisible(bool)",
            "signal_CloseLargeClassSignInView()",
            "signal_startTestFromApp(const QString&,const QString&)",
            "signal_closeGroupManagerDiaglog()",
            "signal_onTrigStudentModelDlg()",
            "signal_CenterClassBtnClicked()",
            "signal_switchLayout()",
            "signal_AutoAdjustLayoutStatuChange(bool)",
            "signal_FloatPreviewDragStatus(bool)",
            "signal_showPopWindow(QWidget*,bool)",
            "signal_recoverFromMinimized()",
            "signal_reloadSchedulePage()",
            "signal_joinClassRoom(const ClassEntry*,bool)",
            "signal_onshareScreen()",
            "signal_onUnshareScreen()",
            "signal_updateRecordSubWindow(qulonglong,bool)", // moc's spelling of unsigned long long
            "signal_setUpdateInfo(QString)",
            "signal_setUpdateInfoForMac(QString)",
            "signal_mustUpdate()",
            "signal_cancelCriticalUpdateToQuit()",
    };
    QStringList wanted;
    for (const char *signature : expected)
        wanted << QString::fromLatin1(QMetaObject::normalizedSignature(signature));
    QCOMPARE(wanted.size(), 124);

    const QMetaObject &meta = NotificationCenter::staticMetaObject;
    QStringList actual;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QCOMPARE(method.methodType(), QMetaMethod::Signal);
        actual << QString::fromLatin1(method.methodSignature());
    }
    QCOMPARE(actual, wanted);
}

void tst_NotificationCenter::reachesGuiThreadFromWorker()
{
    NotificationCenter *hub = NotificationCenter::instance();
    const ClassEntry entry(QStringLiteral(R"({"id":"c1"})"));
    QObject receiver;
    QList<QThread *> threads;
    const ClassEntry *leftClass = nullptr;
    int leftReason = -1;
    QString report;
    connect(hub,
            &NotificationCenter::signal_leaveRoom,
            &receiver,
            [&](const ClassEntry *cls, eLeaveFrom from) {
                threads << QThread::currentThread();
                leftClass = cls;
                leftReason = from;
            });
    connect(hub,
            &NotificationCenter::signal_abnormal_log_report,
            &receiver,
            [&](const QString &text) {
                threads << QThread::currentThread();
                report = text;
            });

    QThread *worker = QThread::create([&] {
        emit hub->signal_leaveRoom(&entry, eLeaveFrom(11));
        emit hub->signal_abnormal_log_report(QStringLiteral("log-write-failed"));
    });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;

    QTRY_COMPARE(threads.size(), 2);
    QCOMPARE(threads, (QList<QThread *>{QThread::currentThread(), QThread::currentThread()}));
    QCOMPARE(leftClass, &entry);
    QCOMPARE(leftReason, 11);
    QCOMPARE(report, QStringLiteral("log-write-failed"));
}

QTEST_MAIN(tst_NotificationCenter)
#include "tst_notificationcenter.moc"
