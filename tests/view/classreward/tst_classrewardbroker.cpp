#include "channelpeer.h"
#include "classclient.h"
#include "mosquittobroker.h"
#include "testengine.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "userstatestore.h"

#include "adapter/streamcontext.h"
#include "controller/joinstatehandler.h"
#include "controller/studentclasscontroller.h"
#include "model/classentry.h"
#include "view/classboard/studentclassboard.h"
#include "view/classreward/classrewardplayer.h"
#include "view/common/toasttipmanager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 30000;
const QString kApp = QStringLiteral("A");
const QString kRoom = QStringLiteral("900");
const QString kTeacher = QStringLiteral("T1");
const QString kAssistant = QStringLiteral("A1");
const QString kStudent = QStringLiteral("S1");
const QString kOtherStudent = QStringLiteral("S2");

// A reward as the business server records it and the teacher's client
// broadcasts it: one entry for the rewarded student.
QString rewardOf(const QString &studentId, int count, const QString &animationId)
{
    const QJsonObject entry{{"targetid", studentId},
                            {"rcnt", count},
                            {"allrcnt", count},
                            {"currentcnt", count},
                            {"animation_id", animationId}};
    return QString::fromUtf8(
            QJsonDocument(QJsonObject{{"data", QJsonArray{entry}}}).toJson(QJsonDocument::Compact));
}

} // namespace

/*
 * Rewards over the real channel. This process is a student's client with its
 * board; the teacher's client runs in a process of its own (the class peer
 * program), an assistant and another student are members of the room in
 * processes of their own (channel peers). All are logged in on a real broker
 * that plays the message server, which pushes the rewards of the class's
 * teacher and assistants only.
 */
class tst_ClassRewardBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void rewardsReachTheStudentFromTeacherAndAssistantOnly();

private:
    bool startTeacher();
    bool startMember(ChannelPeer &peer, const QString &userId, const QString &role);
    ClassRewardPlayer *playerOf(const QString &animation) const;

    MosquittoBroker m_broker;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<ClassClient> m_student;
    std::unique_ptr<QWidget> m_window;
    ChannelPeer m_teacher{"CLASSDESK_CLASSPEER"};
};

void tst_ClassRewardBroker::initTestCase()
{
    qRegisterMetaType<QList<QString>>();
    loadShippedUiTables(QStringLiteral("en"));
    m_broker.addUser(kTeacher, "token-t1", {kRoom}, "teacher");
    m_broker.addUser(kAssistant, "token-a1", {kRoom}, "assistant");
    m_broker.addUser(kStudent, "token-s1", {kRoom});
    m_broker.addUser(kOtherStudent, "token-s2", {kRoom});
    QVERIFY(m_broker.start());
    QVERIFY(UserStateStore::start());
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
    // The sound the installation ships.
    const QByteArray sound = TestEnvironment::readFile(TestEnvironment::sourceDir()
                                                       + "/resources/class_reward_sound.wav");
    QVERIFY(!sound.isEmpty());
    TestEnvironment::writeResource("class_reward_sound.wav", sound);
}

void tst_ClassRewardBroker::cleanupTestCase()
{
    m_teacher.kill();
    ToastTipManager::instance()->uninit();
    m_window.reset();
    JoinStateHandler::instance()->reset();
    m_student.reset();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    UserStateStore::stop();
    m_broker.stop();
}

bool tst_ClassRewardBroker::startTeacher()
{
    return m_teacher.startInClass({{"address", m_broker.httpAddress()},
                                   {"userId", kTeacher},
                                   {"name", "Tess"},
                                   {"role", "teacher"},
                                   {"token", "token-t1"},
                                   {"appId", kApp},
                                   {"roomId", kRoom},
                                   {"teacherId", kTeacher}},
                                  kWaitMs);
}

// A member of the room on the bare channel library; role as the enter text
// gives it ("2" student, "3" assistant).
bool tst_ClassRewardBroker::startMember(ChannelPeer &peer,
                                        const QString &userId,
                                        const QString &role)
{
    return peer.startInRoom(
            MosquittoBroker::enterText(
                    m_broker.httpAddress(), userId, "token-" + userId.toLower(), kRoom, role),
            kWaitMs);
}

ClassRewardPlayer *tst_ClassRewardBroker::playerOf(const QString &animation) const
{
    for (ClassRewardPlayer *player : m_window->findChildren<ClassRewardPlayer *>())
        if (player->animationPath() == animation)
            return player;
    return nullptr;
}

void tst_ClassRewardBroker::rewardsReachTheStudentFromTeacherAndAssistantOnly()
{
    QVERIFY(startTeacher());
    m_student = std::make_unique<ClassClient>(
            ClassClient::Identity{kStudent, "Sam", "student", "token-s1", kApp, kRoom, kTeacher},
            m_broker.httpAddress());
    ClientContext::clientContext->classController = new StudentClassController; // the context's
    m_student->classEntry().roomId = kRoom;
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    ToastTipManager::instance()->init(m_window.get());
    auto *board = new StudentClassBoard(m_window.get());
    board->setup();
    QVERIFY(m_student->enter(kWaitMs));
    QSignalSpy heard(&m_student->session(), &ImSession::signal_classRewardCountChanged);
    QSignalSpy refused(&m_broker, &MosquittoBroker::rewardRefused);

    // Another student's reward is refused by the message server.
    ChannelPeer otherStudent;
    QVERIFY(startMember(otherStudent, kOtherStudent, "2"));
    otherStudent.sendReward("award_new", rewardOf(kStudent, 50, "1"), "");
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, kWaitMs);
    QCOMPARE(refused.first(), (QVariantList{kRoom, kOtherStudent}));

    // The teacher rewards this student: the big animation, with its sound.
    m_teacher.command({{"op", "reward"}, {"content", rewardOf(kStudent, 2, "2")}});
    QTRY_COMPARE_WITH_TIMEOUT(heard.count(), 1, kWaitMs);
    QCOMPARE(heard.first().at(1).value<QList<QString>>(), QList<QString>{kStudent});
    QCOMPARE(heard.first().at(2).toInt(), 2);
    QCOMPARE(heard.first().at(3).toString(), QStringLiteral("2"));
    const ClassRewardPlayer *third = playerOf(":/gif/images/class_reward_3.pnga");
    QVERIFY(third);
    QVERIFY(third->soundPlayer());

    // An assistant rewards the other student: here only its seat's animation.
    ChannelPeer assistant;
    QVERIFY(startMember(assistant, kAssistant, "3"));
    assistant.sendReward("award_new", rewardOf(kOtherStudent, 1, "1"), "");
    QTRY_COMPARE_WITH_TIMEOUT(heard.count(), 2, kWaitMs);
    QCOMPARE(heard.last().at(1).value<QList<QString>>(), QList<QString>{kOtherStudent});
    QCOMPARE(heard.last().at(3).toString(), QStringLiteral("1"));
    const ClassRewardPlayer *second = playerOf(":/gif/images/class_reward_2.pnga");
    QVERIFY(second);
    QVERIFY(!second->soundPlayer());
    QCOMPARE(refused.count(), 1);
}

QTEST_MAIN(tst_ClassRewardBroker)
#include "tst_classrewardbroker.moc"
