#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "model/runtimestate.h"
#include "seatcontrolroom.h"
#include "userstatestore.h"
#include "view/common/uisettings.h"
#include "view/previewframe/controldevice.h"

#include <QtTest>

namespace {

using Params = QMap<QString, QString>;
using Rewards = QList<QPair<QString, QString>>;

// The parameter map of each report of that name.
QList<Params> reportedParams(const ReportRecorder &reports, const char *name)
{
    QList<Params> params;
    for (const QVariantList &arguments : reports.arguments(QLatin1String(name)))
        params << arguments.at(3).value<Params>();
    return params;
}

} // namespace

/*
 * What a teacher's or assistant's web page does to a participant by user id:
 * the devices of the class controller switch and the student's client is
 * told on the stream session, rewards go to a business server on the
 * loopback, and everything is reported; any other user is refused.
 */
class tst_ControlDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void onlyTeachersAndAssistantsAct_data();
    void onlyTeachersAndAssistantsAct();
    void cameraTogglesBackAndForth();
    void microphoneStaysMutedOverTheComputersSound();
    void rewardKeepsTheListAsGiven_data();
    void rewardKeepsTheListAsGiven();

private:
    SeatControlRoom m_room;
};

void tst_ControlDevice::initTestCase()
{
    qRegisterMetaType<StreamType>();
    qRegisterMetaType<StreamDeviceStatus>();
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(UserStateStore::start());
    QVERIFY(m_room.start());
}

void tst_ControlDevice::cleanupTestCase()
{
    m_room.stop();
    UserStateStore::stop();
}

void tst_ControlDevice::cleanup()
{
    m_room.leave();
}

void tst_ControlDevice::onlyTeachersAndAssistantsAct_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("acts");

    QTest::newRow("teacher") << "teacher" << true;
    QTest::newRow("assistant") << "assistant" << true;
    QTest::newRow("student") << "student" << false;
}

void tst_ControlDevice::onlyTeachersAndAssistantsAct()
{
    QFETCH(QString, role);
    QFETCH(bool, acts);
    m_room.enter(role, AppMode1vsN);

    ControlDevice().toggleMic(QStringLiteral("s1"));
    ControlDevice().reward(QStringLiteral("s1"), 2, false);

    QCOMPARE(m_room.sent(QStringLiteral("muteAudio")).size(), acts ? 1 : 0);
    QCOMPARE(m_room.reports().arguments(QStringLiteral("ReportKeyInfoWithParas")).size(),
             acts ? 1 : 0);
    QCOMPARE(m_room.reports().arguments(QStringLiteral("ReportUserOptWithParas")).size(),
             acts ? 1 : 0);
    if (acts)
        QTRY_COMPARE(m_room.rewardRequests(), (Rewards{{"s1", "2"}}));
    else
        QVERIFY(m_room.rewardRequests().isEmpty());
}

void tst_ControlDevice::cameraTogglesBackAndForth()
{
    m_room.enter(QStringLiteral("teacher"), AppMode1vsN);

    ControlDevice().toggleCamera(QStringLiteral("s1"));
    ControlDevice().toggleCamera(QStringLiteral("s1"));

    const QList<QJsonObject> sent = m_room.sent(QStringLiteral("muteVideo"));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].value("actorId").toString(), QStringLiteral("s1"));
    QCOMPARE(sent[0].value("muted").toInt(), 1);
    QCOMPARE(sent[1].value("muted").toInt(), 0);
    const QList<QVariantList> reports
            = m_room.reports().arguments(QStringLiteral("ReportKeyInfoWithParas"));
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports[0].mid(0, 3), (QVariantList{"common", "5", "toggle_camera_student"}));
    QCOMPARE(reports[0].mid(4), (QVariantList{0, "toggleCamera-close-student:s1", ""}));
    QCOMPARE(reports[1].mid(4), (QVariantList{0, "toggleCamera-open-student:s1", ""}));
    QCOMPARE(reportedParams(m_room.reports(), "ReportKeyInfoWithParas"),
             (QList<Params>{{{"studentid", "s1"}, {"btnname", "off"}},
                            {{"studentid", "s1"}, {"btnname", "on"}}}));
    // Pages' switches are no clicks of the seat: no analytics event (the
    // events are queued at once on this thread).
    QVERIFY(m_room.events().isEmpty());
}

void tst_ControlDevice::microphoneStaysMutedOverTheComputersSound()
{
    m_room.enter(QStringLiteral("teacher"), AppMode1vsN);
    ClassController *controller = m_room.context()->classController;
    DeviceController *devices = controller->getDeviceController();
    controller->setScreenSharing(true);
    controller->setShareComputerSound(true);

    // Muting is allowed; unmuting is refused without a word.
    ControlDevice().toggleMic(QStringLiteral("s1"));
    QVERIFY(devices->isAudioMuted(QStringLiteral("s1")));
    m_room.clearRecords();
    ControlDevice().toggleMic(QStringLiteral("s1"));

    QVERIFY(devices->isAudioMuted(QStringLiteral("s1")));
    QVERIFY(m_room.sent(QStringLiteral("muteAudio")).isEmpty());
    QVERIFY(m_room.reports().calls().isEmpty());
    QCOMPARE(m_room.dialogs().count(), 0);

    // Without the computer's sound the page unmutes.
    controller->setShareComputerSound(false);
    ControlDevice().toggleMic(QStringLiteral("s1"));
    QVERIFY(!devices->isAudioMuted(QStringLiteral("s1")));
    QCOMPARE(
            m_room.reports().arguments(QStringLiteral("ReportKeyInfoWithParas")).constFirst().at(5),
            QVariant("toggleMic-open-student:s1"));
}

void tst_ControlDevice::rewardKeepsTheListAsGiven_data()
{
    QTest::addColumn<QString>("ids");
    QTest::addColumn<bool>("channelUp");
    QTest::addColumn<Rewards>("requests");

    QTest::newRow("one student") << "s1" << true << Rewards{{"s1", "5"}};
    QTest::newRow("empty part between two ids") << "s1,,s2" << true << Rewards{{"s1,,s2", "5"}};
    QTest::newRow("refused: channel down") << "s1,s2" << false << Rewards{};
}

void tst_ControlDevice::rewardKeepsTheListAsGiven()
{
    QFETCH(QString, ids);
    QFETCH(bool, channelUp);
    QFETCH(Rewards, requests);
    m_room.enter(QStringLiteral("teacher"), AppMode1vsN);
    m_room.context()->runTimeState->setMsgChannelConnect(channelUp);

    ControlDevice().reward(ids, 5, true);

    // Reported whatever the reward service answered.
    const QList<QVariantList> reports
            = m_room.reports().arguments(QStringLiteral("ReportUserOptWithParas"));
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].mid(0, 3), (QVariantList{"common", "48", "reward_single"}));
    QCOMPARE(reports[0].mid(4), (QVariantList{"teacher_click_reward_single:" + ids, 0}));
    QCOMPARE(reportedParams(m_room.reports(), "ReportUserOptWithParas"),
             (QList<Params>{{{"student_id", ids}}}));
    QTRY_COMPARE(m_room.events().size(), 1);
    QCOMPARE(m_room.events()[0],
             qMakePair(QStringLiteral("PC_Reward_Click"), Params{{"student_id", ids}}));
    QTRY_COMPARE(m_room.rewardRequests(), requests);
    QCOMPARE(m_room.dialogs().texts(),
             channelUp ? QStringList()
                       : QStringList{UISettings::soleInstance()->getString("waitforreward")});
}

QTEST_MAIN(tst_ControlDevice)
#include "tst_controldevice.moc"
