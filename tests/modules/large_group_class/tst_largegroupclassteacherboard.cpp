#include "../../view/classboard/classboardfixture.h"
#include "boardprobe.h"
#include "channelheard.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "uisupport.h"
#include "zegotestengine.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "modules/large_group_class/groupmanager.h"
#include "modules/large_group_class/large_group_class_group_name_button.h"
#include "modules/large_group_class/large_group_class_teacher_class_board.h"
#include "modules/large_group_class/large_group_class_teacher_preview_frame.h"
#include "notificationcenter.h"
#include "view/classboard/playerentry.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"

#include <zegokittest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

QString joinOf(const QString &userId, const QString &groupId, const QString &groupName)
{
    QJsonObject message{{"api", "join"},
                        {"actorId", userId},
                        {"actorName", userId.toUpper()},
                        {"actorType", "student"}};
    if (!groupId.isEmpty())
        message.insert("groupId", groupId);
    if (!groupName.isEmpty())
        message.insert("groupName", groupName);
    return compact(message);
}

QString streamOf(const QString &userId)
{
    return compact({{"api", "addStream"},
                    {"roomId", "c1"},
                    {"actorId", userId},
                    {"actorName", userId.toUpper()},
                    {"actorType", "student"},
                    {"streamUrl", "c1_" + userId},
                    {"streamType", "3"},
                    {"playMode", "2"},
                    {"streamService", "zego"}});
}

QString removalOf(const QString &userId)
{
    return compact({{"api", "removeStream"}, {"streamUrl", "c1_" + userId}});
}

} // namespace

class GroupTeacherBoard : public TeacherBoardProbe<LargeGroupClassTeacherClassBoard>
{
public:
    using TeacherBoardProbe::TeacherBoardProbe;

    // The streams the board plays, in address order.
    QStringList playing() const
    {
        QStringList urls;
        for (const PlayerEntry *entry : m_playerEntries)
            urls << entry->streamUrl;
        urls.sort();
        return urls;
    }
    QWidget *slideFrame() const { return m_slideFrame; }
    PlayerEntry *entryOf(const QString &streamUrl) const { return findPlayerEntry(streamUrl); }
};

/*
 * The large-group teacher board plays the current group's streams over the
 * test engine, switches groups through the group manager, shows the group's
 * name and keeps the class from starting more than an hour early.
 */
class tst_LargeGroupClassTeacherBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startLimit_data();
    void startLimit();
    void onlyTheCurrentGroupPlays();
    void silentGroupsArePassedOver();
    void groupPageSwitchesById();
    void finishedClassFilesNoGroup();
    void nameButtonFollowsTheClass_data();
    void nameButtonFollowsTheClass();
    void leavingEmptiesTheGroups();

private:
    void joinStudents();

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<MainWindow> m_window;
    GroupTeacherBoard *m_board = nullptr;
};

void tst_LargeGroupClassTeacherBoard::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
}

void tst_LargeGroupClassTeacherBoard::init()
{
    ZegoKitTest::reset();
    QVERIFY(ZegoTestEngine::start());
    GroupManager::instance()->reset();
    m_context = enterOngoingClass(m_loopback, QStringLiteral("teacher"));
    m_context->appMode = AppModeSmallClass;
    m_context->smallClassMode = QStringLiteral("largeGroupClass");
    // The own user teaches this class.
    m_context->currentClass->teacherId = QStringLiteral("me");
    // Tip dialogs show over the main window.
    m_window = std::make_unique<MainWindow>();
    m_window->resize(1280, 800);
    ToastTipManager::instance()->init(m_window.get());
    m_board = new GroupTeacherBoard(m_window.get());
    m_board->setClock([] { return kNow; });
    m_board->setup();
    auto *seats = new LargeGroupClassTeacherPreviewFrame;
    seats->setup();
    m_board->attachActorsPreviewFrame(seats, true);
    m_board->resize(1280, 760);
    m_window->show();
}

void tst_LargeGroupClassTeacherBoard::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_board = nullptr;
    GroupManager::instance()->reset();
    QVERIFY(ZegoTestEngine::stop());
    ZegoKitTest::reset();
}

void tst_LargeGroupClassTeacherBoard::joinStudents()
{
    m_board->userJoined(joinOf("s1", "g1", "Group One"));
    m_board->userJoinedAck(joinOf("s2", "g2", "Group Two"));
    m_board->userJoined(joinOf("s3", "g2", "Group Two"));
}

void tst_LargeGroupClassTeacherBoard::startLimit_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("msToStart");
    QTest::addColumn<bool>("refused");

    QTest::newRow("61 min 0 s ahead") << 1 << qint64(3660000) << true;
    QTest::newRow("two days ahead") << 1 << qint64(2 * 24 * 3600 * 1000LL) << true;
    QTest::newRow("60 min 59.999 s ahead") << 1 << qint64(3659999) << false;
    QTest::newRow("start time past") << 1 << qint64(-60000) << false;
    QTest::newRow("ongoing, start two hours ahead") << 2 << qint64(7200000) << false;
}

void tst_LargeGroupClassTeacherBoard::startLimit()
{
    QFETCH(int, status);
    QFETCH(qint64, msToStart);
    QFETCH(bool, refused);
    m_context->currentClass->status = status;
    m_context->currentClass->startTime = kNow.addMSecs(msToStart);
    DialogAnswerer answerer;
    QSignalSpy results(NotificationCenter::instance(),
                       &NotificationCenter::signal_toggleClassResult);

    m_board->startClass();

    // Allowed, the teacher board's toggle runs: here it finds the channel
    // down and says so.
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.constFirst().at(1).toInt(), refused ? 6 : 3);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.texts().constFirst().contains(QStringLiteral("one hour before class")),
             refused);
    QCOMPARE(m_context->currentClass->status, status);
}

void tst_LargeGroupClassTeacherBoard::onlyTheCurrentGroupPlays()
{
    joinStudents();
    m_board->streamAdded(streamOf("s1"));
    m_board->streamAdded(streamOf("s2"));
    QCOMPARE(m_board->playing(), QStringList{"c1_s1"});
    QTRY_VERIFY(ZegoKitTest::journalOf({"PlayStream"}).join(' ').contains("c1_s1"));
    QCOMPARE(m_board->groupNameButton()->groupName(), QStringLiteral("Group One"));

    QSignalSpy seated(GroupManager::instance(), &GroupManager::signal_seatUpdated);
    m_board->onNextGroup();
    QCOMPARE(m_board->playing(), QStringList{"c1_s2"});
    QCOMPARE(seated.count(), 1);
    QCOMPARE(m_board->groupNameButton()->groupName(), QStringLiteral("Group Two"));
    // A stream of the current group plays at once; another's is only filed.
    m_board->streamAdded(streamOf("s3"));
    QCOMPARE(m_board->playing(), (QStringList{"c1_s2", "c1_s3"}));

    // Round the end, back to the first group.
    m_board->onNextGroup();
    QCOMPARE(m_board->playing(), QStringList{"c1_s1"});
    m_board->streamChanged(compact(
            {{"actorId", "s1"}, {"streamUrl", "c1_s1"}, {"streamType", "3"}, {"playMode", "1"}}));
    QCOMPARE(int(m_board->entryOf(QStringLiteral("c1_s1"))->playMode), 1);
}

void tst_LargeGroupClassTeacherBoard::silentGroupsArePassedOver()
{
    joinStudents();
    QCOMPARE(GroupManager::instance()->currentIndex(), 0u);

    // The first stream comes from the second group: the board moves there.
    m_board->streamAdded(streamOf("s2"));
    QCOMPARE(GroupManager::instance()->currentIndex(), 1u);
    QCOMPARE(m_board->playing(), QStringList{"c1_s2"});

    m_board->streamAdded(streamOf("s1"));
    m_board->onNextGroup();
    QCOMPARE(m_board->playing(), QStringList{"c1_s1"});
    // The current group's last stream goes while another group has some.
    m_board->streamRemoved(removalOf("s1"));
    QCOMPARE(GroupManager::instance()->currentIndex(), 1u);
    QCOMPARE(m_board->playing(), QStringList{"c1_s2"});

    // The last stream of the class goes: nothing plays, the group stays.
    m_board->streamRemoved(removalOf("s2"));
    QCOMPARE(m_board->playing(), QStringList());
    QCOMPARE(GroupManager::instance()->currentIndex(), 1u);
}

void tst_LargeGroupClassTeacherBoard::groupPageSwitchesById()
{
    m_board->userJoined(joinOf("s1", "g1", "Group One"));
    m_board->userJoined(joinOf("s2", "g2", "Group Two"));
    m_board->userJoined(joinOf("s4", "g3", "Group Three"));
    for (const char *id : {"s1", "s2", "s4"})
        m_board->streamAdded(streamOf(QLatin1String(id)));
    QCOMPARE(m_board->playing(), QStringList{"c1_s1"});

    Q_EMIT GroupManager::instance()->signal_updateSeat(QStringLiteral("g3"), true);
    QCOMPARE(m_board->playing(), QStringList{"c1_s4"});
    // An unknown group keeps the current one.
    Q_EMIT GroupManager::instance()->signal_updateSeat(QStringLiteral("g9"), true);
    QCOMPARE(m_board->playing(), QStringList{"c1_s4"});

    // Leaving users take their group along.
    m_board->userLeft(compact({{"api", "leave"}, {"actorId", "s1"}}));
    QCOMPARE(GroupManager::instance()->groupCount(), 2);
}

void tst_LargeGroupClassTeacherBoard::finishedClassFilesNoGroup()
{
    m_context->currentClass->status = 3;
    User *user = m_board->userJoined(joinOf("s1", "g1", "Group One"));
    QVERIFY(user);
    QCOMPARE(user->groupId, QStringLiteral("g1"));
    QCOMPARE(GroupManager::instance()->groupCount(), 0);
    m_board->streamAdded(streamOf("s1"));
    QCOMPARE(m_board->playing(), QStringList());

    // Nor does a join without a group: its streams are dropped.
    m_context->currentClass->status = 2;
    m_board->userJoined(joinOf("s2", QString(), QString()));
    m_board->streamAdded(streamOf("s2"));
    QCOMPARE(m_board->playing(), QStringList());
    QCOMPARE(GroupManager::instance()->groupCount(), 0);
}

void tst_LargeGroupClassTeacherBoard::nameButtonFollowsTheClass_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<bool>("shown");

    QTest::newRow("waiting") << 1 << "Group One" << true;
    QTest::newRow("ongoing") << 2 << "Group One" << true;
    QTest::newRow("finished") << 3 << "Group One" << false;
    QTest::newRow("expired") << 4 << "Group One" << false;
    QTest::newRow("ongoing without a name") << 2 << QString() << false;
}

void tst_LargeGroupClassTeacherBoard::nameButtonFollowsTheClass()
{
    QFETCH(int, status);
    QFETCH(QString, groupName);
    QFETCH(bool, shown);
    m_window->show();
    LargeGroupClassGroupNameButton *button = m_board->groupNameButton();
    QVERIFY(button);
    QCOMPARE(button->parentWidget(), m_board->getContentFrame());
    if (!groupName.isEmpty())
        m_board->userJoined(joinOf("s1", "g1", groupName));
    m_context->currentClass->status = status;

    m_board->classStatusUpdated(m_context->currentClass);
    QCOMPARE(button->isVisible(), shown);

    m_board->contentFrameResized();
    const QWidget *content = m_board->getContentFrame();
    QCOMPARE(button->x(), content->width() - button->width() - 10);
    QCOMPARE(button->y(), m_board->slideFrame()->y());
}

void tst_LargeGroupClassTeacherBoard::leavingEmptiesTheGroups()
{
    m_window->show();
    joinStudents();
    m_board->classStarted(m_context->currentClass);
    LargeGroupClassGroupNameButton *button = m_board->groupNameButton();
    QVERIFY(button->isVisible());
    m_board->classEnd(m_context->currentClass);
    QVERIFY(!button->isVisible());
    QCOMPARE(button->groupName(), QStringLiteral("Group One"));

    m_board->exitClassRoom(eLeaveFromHeaderBar);
    QCOMPARE(GroupManager::instance()->groupCount(), 0);
    QCOMPARE(button->groupName(), QString());
    m_board->classStarted(m_context->currentClass);
    QVERIFY(!button->isVisible());
}

QTEST_MAIN(tst_LargeGroupClassTeacherBoard)
#include "tst_largegroupclassteacherboard.moc"
