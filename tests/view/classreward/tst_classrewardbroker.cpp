#include "brokerclassroom.h"
#include "testenvironment.h"
#include "uisupport.h"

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

using namespace BrokerClass;

const QString kRoom = QStringLiteral("900");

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
    ClassRewardPlayer *playerOf(const QString &animation) const;

    BrokerClassRoom m_room{kRoom, kWaitMs};
    std::unique_ptr<QWidget> m_window;
    ChannelPeer &m_teacher = m_room.addPeer();
};

void tst_ClassRewardBroker::initTestCase()
{
    qRegisterMetaType<QList<QString>>();
    loadShippedUiTables(QStringLiteral("en"));
    m_room.addUser(kTeacher, "token-t1", "teacher");
    m_room.addUser(kAssistant, "token-a1", "assistant");
    m_room.addUser(kStudent, "token-s1");
    m_room.addUser(kOtherStudent, "token-s2");
    QVERIFY(m_room.start());
    // The sound the build made for the installation.
    const QByteArray sound
            = TestEnvironment::readFile(qEnvironmentVariable("CLASSDESK_REWARD_SOUND"));
    QVERIFY(!sound.isEmpty());
    TestEnvironment::writeResource("class_reward_sound.mp3", sound);
}

void tst_ClassRewardBroker::cleanupTestCase()
{
    m_room.stop([this] { m_window.reset(); });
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
    QVERIFY(m_room.startPeer(m_teacher, kTeacher, "teacher", {{"name", "Tess"}}));
    ClassClient &student = m_room.addClient(kStudent, "Sam", "student");
    ClientContext::clientContext->classController = new StudentClassController; // the context's
    student.classEntry().roomId = kRoom;
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    ToastTipManager::instance()->init(m_window.get());
    auto *board = new StudentClassBoard(m_window.get());
    board->setup();
    QVERIFY(student.enter(kWaitMs));
    QSignalSpy heard(&student.session(), &ImSession::signal_classRewardCountChanged);
    QSignalSpy refused(&m_room.broker, &MosquittoBroker::rewardRefused);

    // Another student's reward is refused by the message server.
    ChannelPeer otherStudent;
    QVERIFY(otherStudent.startInRoom(m_room.enterText(kOtherStudent), kWaitMs));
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
    QVERIFY(assistant.startInRoom(m_room.enterText(kAssistant, "3"), kWaitMs));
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
