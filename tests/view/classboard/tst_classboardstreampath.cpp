#include "boardprobe.h"
#include "brokerclassroom.h"
#include "uisupport.h"

#include "model/user.h"
#include "view/classboard/classboard.h"
#include "view/classboard/playerentry.h"
#include "view/common/toasttipmanager.h"

#include <QtTest>

#include <memory>

namespace {

using namespace BrokerClass;

const QString kRoom = QStringLiteral("900");

using PathBoard = ClassBoardProbe<>;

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
    BrokerClassRoom m_room{kRoom, kWaitMs};
    ChannelPeer &m_student = m_room.addPeer();
    std::unique_ptr<QWidget> m_window;
};

void tst_ClassBoardStreamPath::initTestCase()
{
    QVERIFY(startRoom(m_room, {kTeacher, kStudent}));
    QVERIFY(m_room.addClient(kTeacher, "Tess", "teacher").enter(kWaitMs));
    QVERIFY(m_room.startPeer(m_student, kStudent, "student"));
    m_window = std::make_unique<QWidget>();
    ToastTipManager::instance()->init(m_window.get());
}

void tst_ClassBoardStreamPath::cleanupTestCase()
{
    m_room.stop([this] { m_window.reset(); });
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
