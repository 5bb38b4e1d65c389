#include "boardprobe.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/streamtalkerwatch.h"
#include "controller/studentclasscontroller.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "testengine.h"
#include "uisupport.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/animationbutton.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"
#include "zegotestengine.h"

#include <zegokittest.h>

#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 10000;

// The teacher's large-class announcement: its CDN stream and its room streams.
QString teacherAnnouncement()
{
    const QJsonObject message{{"api", "addStream"},
                              {"roomId", "c1"},
                              {"actorId", "t1"},
                              {"actorName", "Tess"},
                              {"actorType", "teacher"},
                              {"streamUrl", "c1_t1_cdn"},
                              {"teacherStreamUrl", "c1_t1_cam"},
                              {"screenStreamUrl", ""},
                              {"streamType", "3"},
                              {"playMode", "1"},
                              {"streamService", "zego"}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// A grant as the teacher's stream session sends it; sender empty for none.
QString grant(const QString &actorId, int streamType, bool prompt, const QString &sender = "t1")
{
    QJsonObject message{{"api", "authorizeStream"},
                        {"actorId", actorId},
                        {"streamType", streamType},
                        {"prompt", prompt ? 1 : 0},
                        {"teacherstreamfillmode", 0},
                        {"version", "1.0"}};
    if (!sender.isEmpty())
        message.insert("msg_sender", sender);
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// The user operations reported, as "operation" or "operation:btn_name".
QStringList operations(const ReportRecorder &reports)
{
    QStringList reported;
    for (const QVariantList &call : reports.arguments(QStringLiteral("ReportUserOptWithParas"))) {
        const auto params = call.value(3).value<QMap<QString, QString>>();
        const QString button = params.value(QStringLiteral("btn_name"));
        reported << call.value(2).toString() + (button.isEmpty() ? QString() : ":" + button);
    }
    return reported;
}

QString cancelButtonText(QDialog *dialog)
{
    auto *button = dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    return button ? button->text() : QString();
}

} // namespace

using StageStudentBoard = StudentBoardProbe<>;

class tst_StudentClassBoardStage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void grantsNotForMeChangeNothing_data();
    void grantsNotForMeChangeNothing();
    void promptCountsDownToATimeout();
    void promptLength_data();
    void promptLength();
    void promptAnswers_data();
    void promptAnswers();
    void teacherWithdrawsTheInvitation();
    void agreeingWithABrokenMicrophone();
    void coHostLinkStartsAndEnds();
    void pingsKeepTheLinkAndTheirEndEndsIt();
    void smallClassGrantOpensTheMicrophone();
    void handsUpStaysWhilePressedAgain();
    void teacherLeavingResetsTheGrant();

private:
    void enterLargeClass();
    DeviceController *devices() const
    {
        return m_roomWindow.context->classController->getDeviceController();
    }

    LoopbackContext m_loopback;
    StreamRoomWindow m_roomWindow;
    std::unique_ptr<TestCameraAdapter> m_camera;
    StageStudentBoard *m_board = nullptr;
};

void tst_StudentClassBoardStage::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
}

void tst_StudentClassBoardStage::init()
{
    QVERIFY(m_roomWindow.open(m_loopback, QStringLiteral("student")));
    m_board = m_roomWindow.addBoard<StageStudentBoard>();
    m_camera = std::make_unique<TestCameraAdapter>();
    m_board->m_cameraCapture = m_camera.get();
    m_board->m_cameraPublishReady = true;
}

void tst_StudentClassBoardStage::cleanup()
{
    m_board = nullptr;
    QVERIFY(m_roomWindow.close());
    m_camera.reset();
}

void tst_StudentClassBoardStage::enterLargeClass()
{
    m_roomWindow.context->appMode = AppModeLargeClass;
    m_board->m_largeClassStreamJson = teacherAnnouncement();
}

void tst_StudentClassBoardStage::grantsNotForMeChangeNothing_data()
{
    QTest::addColumn<QString>("message");

    QTest::newRow("another student's grant") << grant("s2", StreamType_Audio, false);
    QTest::newRow("from a student") << grant("me", StreamType_Audio, false, "s2");
}

void tst_StudentClassBoardStage::grantsNotForMeChangeNothing()
{
    QFETCH(QString, message);
    enterLargeClass();
    devices()->refreshDevices();

    // The board takes grants in the order they came: once the teacher's own
    // video grant is through, the one before it is too.
    m_roomWindow.room->receive(message);
    m_roomWindow.room->receive(grant("me", StreamType_Video, false));
    QTRY_COMPARE_WITH_TIMEOUT(m_board->m_authorizedStreamType, int(StreamType_Video), kWaitMs);
    // Had the audio grant counted, the video one would have changed its stream.
    QVERIFY(m_roomWindow.room->sent("changeStream").isEmpty());
    const QList<QJsonObject> added = m_roomWindow.room->sent("addStream");
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().value("playMode").toVariant().toInt(), 2);
}

void tst_StudentClassBoardStage::promptCountsDownToATimeout()
{
    enterLargeClass();
    devices()->refreshDevices();
    LogCapture logs;
    ReportRecorder reports;
    QStringList shown;
    DialogAnswerer dialogs([this, &shown](QDialog *dialog) {
        shown << cancelButtonText(dialog);
        // Ten ticks of the prompt's second timer.
        for (int tick = 0; tick < 10; ++tick) {
            QTimerEvent event(m_board->m_streamTalkPromptTimerId);
            QCoreApplication::sendEvent(m_board, &event);
            if (dialog->isVisible())
                shown << cancelButtonText(dialog);
        }
    });

    m_board->userAuthorizedStream(QStringLiteral("me"), StreamType(3), true);
    QCOMPARE(dialogs.count(), 1);
    QCOMPARE(dialogs.texts().constFirst(),
             QStringLiteral("The teacher asked for a video-chat. Do you agree?"));
    QCOMPARE(shown.first(), QStringLiteral("Reject(10s)"));
    QCOMPARE(shown.last(), QStringLiteral("Reject(1s)"));
    QCOMPARE(shown.size(), 10);
    const QList<QJsonObject> rejections = m_roomWindow.room->sent("rejectTalk");
    QCOMPARE(rejections.size(), 1);
    QCOMPARE(rejections.first().value("reason").toString(), QStringLiteral("timeout"));
    QCOMPARE(operations(reports), QStringList{"stu_answer:auto_refuse"});
    QVERIFY(logs.contains(QStringLiteral("require_connect_tip.wav")));
    QCOMPARE(m_board->m_authorizedStreamType, 0);
    QCOMPARE(m_board->m_streamTalkPromptTimerId, 0);
}

void tst_StudentClassBoardStage::promptLength_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("cancelText");

    QTest::newRow("set") << "15"
                         << "Reject(15s)";
    QTest::newRow("zero") << "0"
                          << "Reject(10s)";
    QTest::newRow("not a number") << "soon"
                                  << "Reject(10s)";
}

void tst_StudentClassBoardStage::promptLength()
{
    QFETCH(QString, setting);
    QFETCH(QString, cancelText);
    enterLargeClass();
    m_roomWindow.context->setParameter(QStringLiteral("lianMaiPromptTime"), setting);
    QString shown;
    DialogAnswerer dialogs([&shown](QDialog *dialog) {
        shown = cancelButtonText(dialog);
        dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    });

    m_board->userAuthorizedStream(QStringLiteral("me"), StreamType(3), true);
    QCOMPARE(shown, cancelText);
}

void tst_StudentClassBoardStage::promptAnswers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("rejection");
    QTest::addColumn<int>("granted");
    QTest::addColumn<QString>("reported");

    QTest::newRow("agree") << "okButton"
                           << "" << 3 << "stu_answer:agree";
    QTest::newRow("reject") << "cancelButton"
                            << "manual" << 0 << "stu_answer:refuse";
}

void tst_StudentClassBoardStage::promptAnswers()
{
    QFETCH(QString, button);
    QFETCH(QString, rejection);
    QFETCH(int, granted);
    QFETCH(QString, reported);
    enterLargeClass();
    devices()->refreshDevices();
    ReportRecorder reports;
    DialogAnswerer dialogs(DialogAnswerer::pressButton(button));

    m_board->userAuthorizedStream(QStringLiteral("me"), StreamType(3), true);
    QCOMPARE(dialogs.count(), 1);
    const QList<QJsonObject> rejections = m_roomWindow.room->sent("rejectTalk");
    QCOMPARE(rejections.size(), rejection.isEmpty() ? 0 : 1);
    if (!rejection.isEmpty())
        QCOMPARE(rejections.first().value("reason").toString(), rejection);
    QCOMPARE(m_board->m_authorizedStreamType, granted);
    QCOMPARE(m_roomWindow.room->sent("addStream").size(), granted ? 1 : 0);
    QCOMPARE(operations(reports), QStringList{reported});
}

void tst_StudentClassBoardStage::teacherWithdrawsTheInvitation()
{
    enterLargeClass();
    devices()->refreshDevices();
    ReportRecorder reports;
    DialogAnswerer dialogs([this](QDialog *) {
        // The withdrawal arrives while the prompt runs its own loop.
        m_roomWindow.room->receive(grant("me", 0, false));
    });

    m_board->userAuthorizedStream(QStringLiteral("me"), StreamType(3), true);
    QCOMPARE(dialogs.count(), 1);
    QVERIFY(m_roomWindow.room->sent("rejectTalk").isEmpty());
    QCOMPARE(operations(reports), QStringList{"stu_answer:refuse"});
    QCOMPARE(m_board->m_authorizedStreamType, 0);
    QCOMPARE(m_board->m_streamTalkPromptTimerId, 0);
}

void tst_StudentClassBoardStage::agreeingWithABrokenMicrophone()
{
    enterLargeClass();
    // No microphone was ever found.
    QVERIFY(devices()->getMicrophoneStatus(QString()) != StreamDeviceStatus_Normal);
    DialogAnswerer dialogs;

    m_board->userAuthorizedStream(QStringLiteral("me"), StreamType(3), true);
    const QList<QJsonObject> rejections = m_roomWindow.room->sent("rejectTalk");
    QCOMPARE(rejections.size(), 1);
    QCOMPARE(rejections.first().value("reason").toString(), QStringLiteral("notSupport"));
    QVERIFY(toastShowsTextOf(QStringLiteral("rejectTalkDueToMicException")));
    QVERIFY(m_roomWindow.room->sent("addStream").isEmpty());
    QCOMPARE(m_board->m_authorizedStreamType, 0);
}

void tst_StudentClassBoardStage::coHostLinkStartsAndEnds()
{
    enterLargeClass();
    devices()->refreshDevices();
    QSignalSpy linked(NotificationCenter::instance(),
                      &NotificationCenter::signal_streamTalkStateChanged);
    const QString ownUrl = m_roomWindow.context->classController->getCameraPublishUrl();

    // Without a prompt: audio only first, then the camera too.
    m_board->userAuthorizedStream(QStringLiteral("me"), StreamType_Audio, false);
    QVERIFY(m_roomWindow.context->classController->isLianMai());
    QVERIFY(m_camera->isAudioEnabled());
    QVERIFY(!m_camera->isStoped());
    QList<QJsonObject> added = m_roomWindow.room->sent("addStream");
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().value("streamUrl").toString(), ownUrl);
    QCOMPARE(added.first().value("playMode").toVariant().toInt(), 3);
    QVERIFY(m_board->m_streamTalkerPingAcker);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("waitingForLianMai"));
    QVERIFY(toastShowsTextOf(QStringLiteral("studentOnLianMai")));

    m_board->userAuthorizedStream(QStringLiteral("me"), StreamType_Video, false);
    QCOMPARE(m_roomWindow.room->sent("addStream").size(), 1);
    const QList<QJsonObject> changed = m_roomWindow.room->sent("changeStream");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().value("playMode").toVariant().toInt(), 2);
    QVERIFY(m_camera->isAudioEnabled());

    // A grant equal to the current one changes nothing.
    m_board->userAuthorizedStream(QStringLiteral("me"), StreamType_Video, false);
    QCOMPARE(m_roomWindow.room->sent("changeStream").size(), 1);

    m_board->userAuthorizedStream(QStringLiteral("me"), StreamType_None, false);
    QVERIFY(!m_roomWindow.context->classController->isLianMai());
    QCOMPARE(m_roomWindow.room->sent("removeStream").size(), 1);
    QVERIFY(m_camera->isStoped());
    QVERIFY(!m_board->m_streamTalkerPingAcker);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("largeClassStreamAdded"));
    QCOMPARE(m_board->m_authorizedStreamType, 0);
    QCOMPARE(linked.size(), 3);
    QCOMPARE(linked.last().at(0).toBool(), false);
}

void tst_StudentClassBoardStage::pingsKeepTheLinkAndTheirEndEndsIt()
{
    enterLargeClass();
    devices()->refreshDevices();
    ReportRecorder reports;
    m_board->userAuthorizedStream(QStringLiteral("me"), StreamType(3), false);
    StreamTalkerWatch *acker = m_board->m_streamTalkerPingAcker.get();
    QVERIFY(acker);

    m_roomWindow.room->receive(QStringLiteral(
            R"({"api":"pingStreamTalker","actorId":"me","version":"1.0","msg_sender":"t1"})"));
    const QList<QJsonObject> acks = m_roomWindow.room->sent("streamTalkerAck");
    QCOMPARE(acks.size(), 1);
    QCOMPARE(acks.first().value("talking").toVariant().toInt(), 1);
    // A second later a ping from a student is not answered; the teacher's is.
    acker->tick();
    m_roomWindow.room->receive(QStringLiteral(
            R"({"api":"pingStreamTalker","actorId":"me","version":"1.0","msg_sender":"s2"})"));
    QCOMPARE(m_roomWindow.room->sent("streamTalkerAck").size(), 1);
    m_roomWindow.room->receive(QStringLiteral(
            R"({"api":"pingStreamTalker","actorId":"me","version":"1.0","msg_sender":"t1"})"));
    QCOMPARE(m_roomWindow.room->sent("streamTalkerAck").size(), 2);

    // The teacher goes quiet: the count runs out and the link ends here.
    while (acker->isRunning())
        acker->tick();
    QVERIFY(!m_roomWindow.context->classController->isLianMai());
    QCOMPARE(m_board->m_authorizedStreamType, 0);
    QCOMPARE(operations(reports), QStringList{"end_lianmaiStu"});
    QVERIFY(toastShowsTextOf(QStringLiteral("lianMaiPingTeacherTimeout")));
}

void tst_StudentClassBoardStage::smallClassGrantOpensTheMicrophone()
{
    m_roomWindow.context->appMode = AppModeSmallClass;
    m_roomWindow.context->setParameter(QStringLiteral("smallClassMode"), QStringLiteral("partial"));
    devices()->refreshDevices();

    m_board->userAuthorizedStream(QStringLiteral("me"), StreamType_Audio, false);
    QVERIFY(devices()->isAudioEnabled());
    QVERIFY(toastShowsTextOf(QStringLiteral("selfStreamAuthorizeToast")));
    QCOMPARE(m_board->m_authorizedStreamType, 2);

    ToastTipManager::instance()->uninit();
    ToastTipManager::instance()->init(m_roomWindow.window.get());
    m_board->userAuthorizedStream(QStringLiteral("me"), StreamType_None, false);
    QVERIFY(!devices()->isAudioEnabled());
    QVERIFY(!ToastTipManager::instance()->isToastHasDisplay(
            QStringLiteral("selfStreamAuthorizeToast")));
    QCOMPARE(m_board->m_authorizedStreamType, 0);
    // No microphone is opened by the grant in another small-class mode.
    m_roomWindow.context->setParameter(QStringLiteral("smallClassMode"), QStringLiteral("super"));
    m_board->userAuthorizedStream(QStringLiteral("me"), StreamType_Audio, false);
    QCOMPARE(m_board->m_authorizedStreamType, 0);
}

void tst_StudentClassBoardStage::handsUpStaysWhilePressedAgain()
{
    QVERIFY(m_board->m_handsUpButton);
    m_roomWindow.window->show();
    m_board->show();
    m_board->m_handsUpButton->show();
    ReportRecorder reports;

    m_board->handsUpBtnPress();
    QVERIFY(UserManager::soleInstance->getSelfState()->isHandup());
    QVERIFY(m_board->m_handsUpTipLabel->isVisible());
    m_board->handsUpBtnRelease();
    QCOMPARE(m_board->m_handsUpTipLabel->text(), QStringLiteral("Hand up (3)"));

    // Pressed again within the three seconds: the count starts over.
    m_board->onHandsUpReleaseTimeout();
    m_board->handsUpBtnPress();
    m_board->handsUpBtnRelease();
    m_board->onHandsUpReleaseTimeout();
    m_board->onHandsUpReleaseTimeout();
    QVERIFY(UserManager::soleInstance->getSelfState()->isHandup());
    QCOMPARE(m_board->m_handsUpTipLabel->text(), QStringLiteral("Hand up (1)"));

    m_board->onHandsUpReleaseTimeout();
    QVERIFY(!UserManager::soleInstance->getSelfState()->isHandup());
    QVERIFY(!m_board->m_handsUpTipLabel->isVisible());
    QVERIFY(!m_board->m_handsUpReleaseTimer->isActive());
    // Each press announces the hand.
    QCOMPARE(operations(reports), (QStringList{"handup", "handup", "cancel_hand_up"}));
}

void tst_StudentClassBoardStage::teacherLeavingResetsTheGrant()
{
    enterLargeClass();
    devices()->refreshDevices();
    m_board->userAuthorizedStream(QStringLiteral("me"), StreamType(3), false);
    UserManager::soleInstance->getSelfState()->setHandup(true);

    m_board->resetStatesControlledByTeacher();
    QCOMPARE(m_board->m_authorizedStreamType, 0);
    QVERIFY(m_camera->isStoped());
    QCOMPARE(m_roomWindow.room->sent("removeStream").size(), 1);
    QVERIFY(!UserManager::soleInstance->getSelfState()->isHandup());
}

QTEST_MAIN(tst_StudentClassBoardStage)
#include "tst_studentclassboardstage.moc"
