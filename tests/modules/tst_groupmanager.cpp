#include "model/user.h"
#include "modules/large_group_class/groupmanager.h"

#include <QtTest>

#include <memory>

namespace {

std::unique_ptr<StreamInfo> streamOf(const QString &actorId, const QString &url)
{
    auto stream = std::make_unique<StreamInfo>();
    stream->actorId = actorId;
    stream->streamUrl = url;
    stream->roomId = QStringLiteral("room");
    return stream;
}

} // namespace

// What one updateGroup announced.
struct Announcements
{
    explicit Announcements(GroupManager *groups)
        : next(groups, &GroupManager::signal_onNextGroup)
        , name(groups, &GroupManager::signal_onUpdateGroupName)
        , visible(groups, &GroupManager::signal_updateNextGroupVisible)
    {}

    QSignalSpy next;
    QSignalSpy name;
    QSignalSpy visible;
};

class tst_GroupManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void announcement_data();
    void announcement();
    void silentCurrentGroupAsksForNextOnly();
    void gotoNextGroup_data();
    void gotoNextGroup();
    void removingEarlierGroupShiftsCurrent();
    void usersAndStreamsNeedAGroup();
    void secondStreamOfActorReplacesFirst();
    void updateStreamCopiesAddressOnly();
    void currentGroupStreamsOldestFirst();
    void lookups();
    void resetEmptiesEverything();

private:
    User *user(const QString &id);
    // Files each "group:user" pair; a user with a stream also gets one.
    void file(const QStringList &members, const QStringList &withStreams = {});

    GroupManager *m_groups = GroupManager::instance();
    std::vector<std::unique_ptr<User>> m_users;
};

User *tst_GroupManager::user(const QString &id)
{
    m_users.push_back(
            std::make_unique<User>(id, QStringLiteral("name ") + id, QString(), QString()));
    return m_users.back().get();
}

void tst_GroupManager::file(const QStringList &members, const QStringList &withStreams)
{
    for (const QString &member : members) {
        const QStringList parts = member.split(QLatin1Char(':'));
        m_groups->addUser(parts[0], QStringLiteral("Group ") + parts[0], user(parts[1]));
    }
    for (const QString &actor : withStreams)
        m_groups->addStream(streamOf(actor, QStringLiteral("rtmp://s/") + actor));
}

void tst_GroupManager::init()
{
    m_groups->reset();
    m_users.clear();
}

void tst_GroupManager::announcement_data()
{
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("withStreams");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("visible");

    QTest::newRow("no groups") << QStringList() << QStringList() << QString() << false;
    QTest::newRow("one group") << QStringList{"g1:u1", "g1:u2"} << QStringList{"u1"}
                               << QString("Group g1") << false;
    QTest::newRow("no group has streams")
            << QStringList{"g1:u1", "g2:u2"} << QStringList() << QString("Group g1") << true;
    QTest::newRow("current has streams") << QStringList{"g1:u1", "g2:u2"} << QStringList{"u1", "u2"}
                                         << QString("Group g1") << true;
}

void tst_GroupManager::announcement()
{
    QFETCH(QStringList, members);
    QFETCH(QStringList, withStreams);
    QFETCH(QString, name);
    QFETCH(bool, visible);

    file(members, withStreams);
    Announcements said(m_groups);
    m_groups->updateGroup();

    QCOMPARE(said.next.count(), 0);
    QCOMPARE(said.name.count(), 1);
    QCOMPARE(said.name.first().first().toString(), name);
    QCOMPARE(said.visible.count(), 1);
    QCOMPARE(said.visible.first().first().toBool(), visible);
    std::vector<StreamInfo *> streams;
    QCOMPARE(m_groups->getCurrentGroup(streams), !members.isEmpty());
    QCOMPARE(m_groups->inCurrentGroup(QStringLiteral("u1")), !members.isEmpty());
}

void tst_GroupManager::silentCurrentGroupAsksForNextOnly()
{
    file({"g1:u1", "g2:u2"});
    Announcements said(m_groups);
    m_groups->addStream(streamOf(QStringLiteral("u2"), QStringLiteral("rtmp://s/u2")));

    QCOMPARE(said.next.count(), 1);
    QCOMPARE(said.name.count(), 0);
    QCOMPARE(said.visible.count(), 0);

    // The board answers by moving on; then the group with streams is seated.
    m_groups->gotoNextGroup(QString());
    QCOMPARE(said.next.count(), 1);
    QCOMPARE(said.name.last().first().toString(), QStringLiteral("Group g2"));
    QVERIFY(m_groups->getGroupByGroupId(QStringLiteral("g2"))->onSeat);
    QVERIFY(!m_groups->getGroupByGroupId(QStringLiteral("g1"))->onSeat);
}

void tst_GroupManager::gotoNextGroup_data()
{
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<uint>("index");
    QTest::addColumn<QString>("name");

    const QStringList three{"g1:u1", "g2:u2", "g3:u3"};
    QTest::newRow("one group wraps to itself")
            << QStringList{"g1:u1"} << QStringList{""} << 0u << QString("Group g1");
    QTest::newRow("next") << three << QStringList{""} << 1u << QString("Group g2");
    QTest::newRow("wraps after the last")
            << three << QStringList{"", "", ""} << 0u << QString("Group g1");
    QTest::newRow("by id") << three << QStringList{"g3"} << 2u << QString("Group g3");
    QTest::newRow("unknown id stays")
            << three << QStringList{"g2", "nope"} << 1u << QString("Group g2");
}

void tst_GroupManager::gotoNextGroup()
{
    QFETCH(QStringList, members);
    QFETCH(QStringList, moves);
    QFETCH(uint, index);
    QFETCH(QString, name);

    file(members);
    Announcements said(m_groups);
    for (const QString &move : moves)
        m_groups->gotoNextGroup(move);

    QCOMPARE(m_groups->currentIndex(), index);
    // Every move announces, an unknown id included.
    QCOMPARE(said.name.count(), moves.size());
    QCOMPARE(said.name.last().first().toString(), name);
}

void tst_GroupManager::removingEarlierGroupShiftsCurrent()
{
    file({"g1:u1", "g2:u2", "g3:u3", "g3:u4"});
    m_groups->gotoNextGroup(QStringLiteral("g2"));
    Announcements said(m_groups);

    m_groups->removeUser(QStringLiteral("u1"));

    QCOMPARE(m_groups->groupCount(), 2);
    QVERIFY(!m_groups->getGroupByGroupId(QStringLiteral("g1")));
    QCOMPARE(m_groups->currentIndex(), 1u);
    QCOMPARE(said.name.last().first().toString(), QStringLiteral("Group g3"));

    // The last group going puts the index past the end: back to the first.
    m_groups->removeUser(QStringLiteral("u3"));
    QCOMPARE(m_groups->groupCount(), 2);
    m_groups->removeUser(QStringLiteral("u4"));
    QCOMPARE(m_groups->currentIndex(), 0u);
    QCOMPARE(said.name.last().first().toString(), QStringLiteral("Group g2"));

    // An unknown or empty user still announces.
    const int announced = said.name.count();
    m_groups->removeUser(QString());
    m_groups->removeUser(QStringLiteral("nobody"));
    QCOMPARE(said.name.count(), announced + 2);
}

void tst_GroupManager::usersAndStreamsNeedAGroup()
{
    Announcements said(m_groups);
    m_groups->addUser(QString(), QStringLiteral("none"), user(QStringLiteral("u1")));
    m_groups->addUser(QStringLiteral("g1"), QStringLiteral("G"), nullptr);
    m_groups->addStream(streamOf(QStringLiteral("u1"), QStringLiteral("rtmp://s/u1")));
    m_groups->addStream(streamOf(QString(), QStringLiteral("rtmp://s/x")));

    QCOMPARE(m_groups->groupCount(), 0);
    QCOMPARE(said.name.count(), 0);
    QVERIFY(!m_groups->getGroupByStreamUrl(QStringLiteral("rtmp://s/u1")));

    // A group keeps its first name; a user filed twice keeps one entry.
    User *first = user(QStringLiteral("u2"));
    m_groups->addUser(QStringLiteral("g1"), QStringLiteral("First"), first);
    m_groups->addUser(QStringLiteral("g1"), QStringLiteral("Second"), user(QStringLiteral("u2")));
    QCOMPARE(m_groups->getGroupByGroupId(QStringLiteral("g1"))->groupName, QStringLiteral("First"));
    QCOMPARE(m_groups->getStudents(QStringLiteral("g1")), QList<User *>{first});
}

void tst_GroupManager::secondStreamOfActorReplacesFirst()
{
    file({"g1:u1"}, {"u1"});
    LargeGroupClassGroup *group = m_groups->getGroupByGroupId(QStringLiteral("g1"));
    group->streams.begin()->second->addedAt = 0;

    m_groups->addStream(streamOf(QStringLiteral("u1"), QStringLiteral("rtmp://s/second")));

    QCOMPARE(group->streams.size(), size_t(1));
    const StreamInfo &kept = *group->streams.begin()->second;
    QCOMPARE(kept.streamUrl, QStringLiteral("rtmp://s/second"));
    QVERIFY(kept.addedAt > 0);
    QVERIFY(!m_groups->getGroupByStreamUrl(QStringLiteral("rtmp://s/u1")));

    Announcements said(m_groups);
    m_groups->removeStream(QStringLiteral("rtmp://s/unknown"));
    QCOMPARE(said.name.count(), 0);
    m_groups->removeStream(QStringLiteral("rtmp://s/second"));
    QVERIFY(group->streams.empty());
    QCOMPARE(said.name.count(), 1);
}

void tst_GroupManager::updateStreamCopiesAddressOnly()
{
    file({"g1:u1", "g1:u2"}, {"u1"});
    StreamInfo &filed = *m_groups->getGroupByGroupId(QStringLiteral("g1"))->streams.at("u1");
    filed.streamService = QStringLiteral("engine");
    const uint32_t addedAt = filed.addedAt;

    auto update = streamOf(QStringLiteral("u1"), QStringLiteral("rtmp://s/new"));
    update->streamType = 2;
    update->playMode = 3;
    update->roomId = QStringLiteral("other room");
    Announcements said(m_groups);
    m_groups->updateStream(std::move(update));
    // An actor without a filed stream changes nothing.
    m_groups->updateStream(streamOf(QStringLiteral("u2"), QStringLiteral("rtmp://s/u2")));

    QCOMPARE(filed.streamUrl, QStringLiteral("rtmp://s/new"));
    QCOMPARE(filed.streamType, 2);
    QCOMPARE(filed.playMode, 3);
    QCOMPARE(filed.roomId, QStringLiteral("room"));
    QCOMPARE(filed.streamService, QStringLiteral("engine"));
    QCOMPARE(filed.addedAt, addedAt);
    QVERIFY(!m_groups->getGroupByStreamUrl(QStringLiteral("rtmp://s/u2")));
    QCOMPARE(said.name.count() + said.next.count(), 0);
}

void tst_GroupManager::currentGroupStreamsOldestFirst()
{
    file({"g1:a", "g1:b", "g1:c", "g2:d"}, {"a", "b", "c", "d"});
    auto &streams = m_groups->getGroupByGroupId(QStringLiteral("g1"))->streams;
    streams.at("a")->addedAt = 30;
    streams.at("b")->addedAt = 10;
    streams.at("c")->addedAt = 20;

    std::vector<StreamInfo *> current;
    QVERIFY(m_groups->getCurrentGroup(current));

    QStringList order;
    for (const StreamInfo *stream : current)
        order << stream->actorId;
    QCOMPARE(order, (QStringList{"b", "c", "a"}));
}

void tst_GroupManager::lookups()
{
    file({"g1:u2", "g1:u1", "g2:u3"}, {"u3"});

    QCOMPARE(m_groups->getGroupByUserId(QStringLiteral("u1"))->groupId, QStringLiteral("g1"));
    QCOMPARE(m_groups->getGroupByStreamUrl(QStringLiteral("rtmp://s/u3"))->groupId,
             QStringLiteral("g2"));
    QVERIFY(!m_groups->getGroupByUserId(QString()));
    QVERIFY(!m_groups->getGroupByGroupId(QString()));
    QVERIFY(!m_groups->getGroupByStreamUrl(QString()));
    QVERIFY(m_groups->getStudents(QStringLiteral("g9")).isEmpty());

    QStringList ids;
    for (const User *student : m_groups->getStudents(QStringLiteral("g1")))
        ids << student->id;
    QCOMPARE(ids, (QStringList{"u1", "u2"}));
}

void tst_GroupManager::resetEmptiesEverything()
{
    file({"g1:u1", "g2:u2"}, {"u2"});
    Announcements said(m_groups);

    m_groups->reset();

    QCOMPARE(m_groups->groupCount(), 0);
    QCOMPARE(m_groups->currentIndex(), 0u);
    QCOMPARE(said.name.last().first().toString(), QString());
    QCOMPARE(said.visible.last().first().toBool(), false);
    QVERIFY(!m_groups->inCurrentGroup(QStringLiteral("u1")));
}

QTEST_GUILESS_MAIN(tst_GroupManager)
#include "tst_groupmanager.moc"
