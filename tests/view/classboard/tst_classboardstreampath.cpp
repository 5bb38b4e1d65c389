#include "channelpeer.h"
#include "classclient.h"
#include "mosquittobroker.h"
#include "testengine.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "userstatestore.h"

#include "adapter/streamcontext.h"
#include "model/user.h"
#include "view/classboard/classboard.h"
#include "view/classboard/playerentry.h"
#include "view/common/toasttipmanager.h"

#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 30000;
const QString kApp = QStringLiteral("A");
const QString kRoom = QStringLiteral("900");
const QString kTeacher = QStringLiteral("T1");
const QString kStudent = QStringLiteral("S1");

class PathBoard : public ClassBoard
{
public:
    using ClassBoard::ClassBoard;
    using ClassBoard::m_playerEntries;
};

} // namespace

/*
 * A stream announced by a student's client in a process of its own reaches
 * the teacher's board over a real broker, which plays it and lets it go.
 */
class tst_ClassBoardStreamPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void announcedStreamCrossesTheChannel();

private:
    MosquittoBroker m_broker;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<ClassClient> m_teacher;
    ChannelPeer m_student{"CLASSDESK_CLASSPEER"};
    std::unique_ptr<QWidget> m_window;
};

void tst_ClassBoardStreamPath::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_broker.addUser(kTeacher, "token-t1", {kRoom});
    m_broker.addUser(kStudent, "token-s1", {kRoom});
    QVERIFY(m_broker.start());
    QVERIFY(UserStateStore::start());
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
    m_teacher = std::make_unique<ClassClient>(
            ClassClient::Identity{kTeacher, "Tess", "teacher", "token-t1", kApp, kRoom, kTeacher},
            m_broker.httpAddress());
    QVERIFY(m_teacher->enter(kWaitMs));
    const QString home = TestEnvironment::freshDir("student");
    QVERIFY(m_student.start({"CLASSDESK_TEST_ROOT=" + home, "HOME=" + home}));
    m_student.command({{"op", "enter"},
                       {"address", m_broker.httpAddress()},
                       {"userId", kStudent},
                       {"token", "token-s1"},
                       {"appId", kApp},
                       {"roomId", kRoom},
                       {"teacherId", kTeacher}});
    QTRY_COMPARE_WITH_TIMEOUT(m_student.argsOf("entered"), QList<QStringList>{{"true"}}, kWaitMs);
    m_window = std::make_unique<QWidget>();
    ToastTipManager::instance()->init(m_window.get());
}

void tst_ClassBoardStreamPath::cleanupTestCase()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_student.kill();
    m_teacher.reset();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    UserStateStore::stop();
    m_broker.stop();
}

void tst_ClassBoardStreamPath::announcedStreamCrossesTheChannel()
{
    auto *board = new PathBoard(m_window.get());
    board->setup();
    board->streamContextInitialized();

    m_student.command(
            {{"op", "publish"}, {"streamUrl", "900_S1_1"}, {"streamType", 3}, {"playMode", 2}});
    QTRY_COMPARE_WITH_TIMEOUT(board->m_playerEntries.size(), 1, kWaitMs);
    PlayerEntry *entry = board->m_playerEntries.constFirst();
    QCOMPARE(entry->user->id, kStudent);
    QCOMPARE(entry->streamUrl, QStringLiteral("900_S1_1"));
    QCOMPARE(int(entry->playMode), 2);
    QVERIFY(entry->player->isPlaying());

    m_student.command({{"op", "unpublish"}, {"streamUrl", "900_S1_1"}});
    QTRY_VERIFY_WITH_TIMEOUT(board->m_playerEntries.isEmpty(), kWaitMs);
}

QTEST_MAIN(tst_ClassBoardStreamPath)
#include "tst_classboardstreampath.moc"
