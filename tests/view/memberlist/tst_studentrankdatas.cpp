#include "loopbackcontext.h"

#include "model/usermanager.h"
#include "notificationcenter.h"
#include "view/memberlist/studentrankdatas.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// One signal sent to the store: a full record, or a score only when name
// and avatar are null.
struct Update
{
    QString uid;
    QString name;
    QString avatar;
    int reward = 0;
    bool scoreOnly = false;
};

Update full(const QString &uid, const QString &name, const QString &avatar, int reward)
{
    return {uid, name, avatar, reward, false};
}

Update score(const QString &uid, int reward)
{
    return {uid, {}, {}, reward, true};
}

QJsonArray rankedList()
{
    const QJsonDocument document
            = QJsonDocument::fromJson(getStudentRankDatas()->toJsonStr().toUtf8());
    return document.object().value(QStringLiteral("list")).toArray();
}

} // namespace

Q_DECLARE_METATYPE(QList<Update>)

// The ranking store as the hub fills it, and the JSON the rank page reads.
class tst_StudentRankDatas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void updates_data();
    void updates();
    void emptyStoreGivesAnEmptyList();
    void onlyKnownStudentsAreListed();
    void initializeConnectsOnceUntilReset();

private:
    LoopbackContext m_loopback;
};

void tst_StudentRankDatas::initTestCase()
{
    QVERIFY(m_loopback.listen());
}

void tst_StudentRankDatas::init()
{
    m_loopback.reset();
    UserManager *users = UserManager::soleInstance;
    QVERIFY(users);
    for (const char *id : {"s1", "s2"})
        users->addStudent(QLatin1String(id), QString(), QString(), QString());
    getStudentRankDatas()->initialize();
}

void tst_StudentRankDatas::cleanup()
{
    getStudentRankDatas()->reset();
}

void tst_StudentRankDatas::updates_data()
{
    QTest::addColumn<QList<Update>>("sent");
    // The record of "s1" afterwards.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("avatar");
    QTest::addColumn<int>("reward");

    QTest::newRow("a lower score keeps the higher one")
            << QList<Update>{score("s1", 5), score("s1", 3)} << ""
            << "" << 5;
    QTest::newRow("a higher score replaces it")
            << QList<Update>{score("s1", 3), score("s1", 5)} << ""
            << "" << 5;
    QTest::newRow("a score alone makes a record without name")
            << QList<Update>{score("s1", 2)} << ""
            << "" << 2;
    QTest::newRow("empty name and avatar keep the stored ones")
            << QList<Update>{full("s1", "Ann", "http://127.0.0.1/a.png", 4), full("s1", "", "", 1)}
            << "Ann"
            << "http://127.0.0.1/a.png" << 4;
    QTest::newRow("new name and avatar replace them")
            << QList<Update>{full("s1", "Ann", "a.png", 1), full("s1", "Anna", "b.png", 2)}
            << "Anna"
            << "b.png" << 2;
    QTest::newRow("a full record names a score-only one")
            << QList<Update>{score("s1", 6), full("s1", "Ann", "", 0)} << "Ann"
            << "" << 6;
}

void tst_StudentRankDatas::updates()
{
    QFETCH(QList<Update>, sent);
    QFETCH(QString, name);
    QFETCH(QString, avatar);
    QFETCH(int, reward);
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy changed(getStudentRankDatas(), &StudentRankDatas::notifyRewardChanged);

    for (const Update &update : sent) {
        if (update.scoreOnly)
            Q_EMIT hub->signal_studentRankUpdatedScore(update.uid, update.reward);
        else
            Q_EMIT hub->signal_studentRankUpdatedUser(
                    update.uid, update.avatar, update.name, update.reward);
    }

    // Every update is announced, also one that changed nothing.
    QCOMPARE(changed.size(), sent.size());
    const QJsonArray list = rankedList();
    QCOMPARE(list.size(), 1);
    const QJsonObject expected{
            {"uid", "s1"}, {"uname", name}, {"avatar", avatar}, {"reward", reward}};
    QCOMPARE(list.first().toObject(), expected);
}

void tst_StudentRankDatas::emptyStoreGivesAnEmptyList()
{
    const QJsonObject empty{{"list", QJsonArray()}};
    QCOMPARE(getStudentRankDatas()->toJsonStr(),
             QString::fromUtf8(QJsonDocument(empty).toJson(QJsonDocument::Indented)));
}

void tst_StudentRankDatas::onlyKnownStudentsAreListed()
{
    NotificationCenter *hub = NotificationCenter::instance();
    Q_EMIT hub->signal_studentRankUpdatedScore(QStringLiteral("s2"), 1);
    Q_EMIT hub->signal_studentRankUpdatedScore(QStringLiteral("stranger"), 9);
    Q_EMIT hub->signal_studentRankUpdatedUser(
            QStringLiteral("s1"), QString(), QStringLiteral("Ann"), 3);

    // In user id order, without the id the user manager does not know...
    QJsonArray list = rankedList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).toObject().value("uid").toString(), QStringLiteral("s1"));
    QCOMPARE(list.at(1).toObject().value("uid").toString(), QStringLiteral("s2"));

    // ...which the store keeps: listed once the student is known.
    UserManager::soleInstance->addStudent(QStringLiteral("stranger"), "Cy", QString(), QString());
    list = rankedList();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(2).toObject().value("reward").toInt(), 9);
}

void tst_StudentRankDatas::initializeConnectsOnceUntilReset()
{
    StudentRankDatas *store = getStudentRankDatas();
    QCOMPARE(getStudentRankDatas(), store);
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy changed(store, &StudentRankDatas::notifyRewardChanged);

    store->initialize();
    Q_EMIT hub->signal_studentRankUpdatedScore(QStringLiteral("s1"), 1);
    QCOMPARE(changed.size(), 1);

    // Reset empties the store and stops the updates...
    store->reset();
    QCOMPARE(rankedList().size(), 0);
    Q_EMIT hub->signal_studentRankUpdatedScore(QStringLiteral("s1"), 2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(rankedList().size(), 0);

    // ...until the next class starts it again, with no stale reward.
    store->initialize();
    Q_EMIT hub->signal_studentRankUpdatedScore(QStringLiteral("s1"), 0);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(rankedList().first().toObject().value("reward").toInt(), 0);
}

QTEST_MAIN(tst_StudentRankDatas)
#include "tst_studentrankdatas.moc"
