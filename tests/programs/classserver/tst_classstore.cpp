#include "classstore.h"
#include "storecache.h"
#include "workers.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <future>

namespace {
const char kClassId[] = "7001";
const char kAwardPath[] = "/quon/lesson/7001/new/award";

QJsonObject seedOfOneClass()
{
    QJsonArray users;
    for (const char *id : {"100", "201", "202"})
        users.append(QJsonObject{{"id", id},
                                 {"login", QStringLiteral("user%1").arg(id)},
                                 {"password", "pw"},
                                 {"name", QStringLiteral("User %1").arg(id)},
                                 {"role", QString(id) == "100" ? "teacher" : "student"}});
    return {{"users", users},
            {"classes",
             QJsonArray{QJsonObject{{"id", kClassId},
                                    {"title", "Class"},
                                    {"teacher", "100"},
                                    {"students", QJsonArray{"201", "202"}}}}}};
}

ClassStore::Call award(const QString &target, int stars)
{
    return {kAwardPath,
            "100",
            kClassId,
            {{"target_id", target}, {"award_num", QString::number(stars)}}};
}
} // namespace

// The store from threads of its own, on a real file: what one thread wrote
// is what the next read on another thread sees, with the statements kept
// prepared from one call to the next and the values made from them cached.
class tst_ClassStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void writeOnOneThreadIsSeenByTheNextReadOnAnother();
    void cachedValueIsMadeAgainAfterAWriteOnAnotherThread();
    void unknownClassKindRefusesTheSeed_data();
    void unknownClassKindRefusesTheSeed();
    void chatKeepsItsNewestPerClass();
    void roomCountsItsStrokes();
    void strokesKeptBeforeTheCountsAreCounted();
    void aWriteIsStoredWholeOrNotAtAll_data();
    void aWriteIsStoredWholeOrNotAtAll();

private:
    // What a write of several statements left in the store, as text.
    QString storedBy(const QString &write);
    bool write(const QString &write);

    // Runs the job on the thread of workers and waits for it.
    template<typename Job>
    auto on(Workers &workers, const Job &job)
    {
        std::packaged_task<decltype(job())()> task(job);
        auto result = task.get_future();
        workers.run([&task] { task(); });
        return result.get();
    }

    QTemporaryDir m_folder;
    std::unique_ptr<ClassStore> m_store;
    std::unique_ptr<Workers> m_reader;
    std::unique_ptr<Workers> m_writer;
};

void tst_ClassStore::init()
{
    m_store = std::make_unique<ClassStore>();
    QString error;
    QVERIFY2(m_store->open(m_folder.filePath(QTest::currentTestFunction() + QString(".sqlite")),
                           &error),
             qPrintable(error));
    QVERIFY2(m_store->seed(seedOfOneClass(), &error), qPrintable(error));
    m_reader = std::make_unique<Workers>("reader", 1);
    m_writer = std::make_unique<Workers>("writer", 1);
}

void tst_ClassStore::cleanup()
{
    // The threads' connections close as their threads end, before the store.
    m_reader.reset();
    m_writer.reset();
    m_store.reset();
}

void tst_ClassStore::writeOnOneThreadIsSeenByTheNextReadOnAnother()
{
    ClassStore &store = *m_store;
    // Each read stops at its first row (a statement left there would keep
    // the reader on the file as it was), and each runs a second time, on
    // the statement kept from the first.
    for (int round = 1; round <= 2; ++round) {
        const QString text = QStringLiteral("notice %1").arg(round);
        QVERIFY(on(*m_writer, [&] {
            qint64 serial = 0;
            return store.keepNotice(kClassId, text, &serial);
        }));
        QCOMPARE(on(*m_reader, [&] { return store.noticeOf(kClassId).text; }), text);

        QVERIFY(on(*m_writer, [&] { return store.record(award("201", 2)); }));
        QCOMPARE(on(*m_reader, [&] { return store.totals(kAwardPath).value("201"); }), 2 * round);

        QVERIFY(on(*m_writer, [&] {
            return store.setClassStatus(kClassId,
                                        ClassStore::Ongoing + round % 2,
                                        {"/quillmoor/class/start", "100", kClassId, {}});
        }));
        QCOMPARE(on(*m_reader,
                    [&] {
                        ClassStore::ClassRecord record;
                        store.classRecord(kClassId, &record);
                        return record.status;
                    }),
                 int(ClassStore::Ongoing + round % 2));
    }
}

void tst_ClassStore::cachedValueIsMadeAgainAfterAWriteOnAnotherThread()
{
    ClassStore &store = *m_store;
    StoreCache<int> cache(store);
    int made = 0;
    const auto starsOf201 = [&] {
        return cache.value(kClassId, [&] {
            ++made;
            return store.totals(kAwardPath).value("201");
        });
    };
    QCOMPARE(on(*m_reader, starsOf201), 0);
    QCOMPARE(on(*m_reader, starsOf201), 0);
    QCOMPARE(made, 1);

    QVERIFY(on(*m_writer, [&] { return store.record(award("201,202", 3)); }));
    QCOMPARE(on(*m_reader, starsOf201), 3);
    QCOMPARE(made, 2);
    // A write that changes nothing of this value still makes it again.
    QVERIFY(on(*m_writer, [&] { return store.record(award("202", 1)); }));
    QCOMPARE(on(*m_writer, starsOf201), 3);
    QCOMPARE(made, 3);
}

void tst_ClassStore::unknownClassKindRefusesTheSeed_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("named");
    QTest::newRow("scenario") << "scenario" << QJsonValue("2vs2") << "2vs2";
    QTest::newRow("stream service") << "streamService" << QJsonValue("agora") << "agora";
    QTest::newRow("line") << "streamOptions" << QJsonValue(QJsonArray{"zego", "rtmp"}) << "rtmp";
    QTest::newRow("lesson type") << "lessonType" << QJsonValue(-1) << "below 0";
}

// A seed whose class has a kind the client does not know is refused whole,
// with the reason, and the class stays as it was.
void tst_ClassStore::unknownClassKindRefusesTheSeed()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, named);
    QJsonObject seed = seedOfOneClass();
    QJsonArray classes = seed.value("classes").toArray();
    QJsonObject cls = classes.at(0).toObject();
    cls.insert("title", "Renamed");
    cls.insert(key, value);
    classes[0] = cls;
    seed.insert("classes", classes);
    QString error;
    QVERIFY(!m_store->seed(seed, &error));
    QVERIFY2(error.contains(named) && error.contains(kClassId), qPrintable(error));
    ClassStore::ClassRecord record;
    QVERIFY(m_store->classRecord(kClassId, &record));
    QCOMPARE(record.title, QString("Class"));
    QCOMPARE(record.kind.scenario, QString("1vsN"));
}

// Classes chatting at once: each keeps its own newest, whatever the others
// write between.
void tst_ClassStore::chatKeepsItsNewestPerClass()
{
    const int kept = 5;
    for (int i = 0; i < 12; ++i) {
        for (const QString &classId : {QString(kClassId), QStringLiteral("other")}) {
            qint64 id = 0;
            QVERIFY(m_store->keepChatMessage(classId, "201", QString::number(i), kept, &id));
        }
    }
    for (const QString &classId : {QString(kClassId), QStringLiteral("other")}) {
        QStringList texts;
        for (const ClassStore::ChatMessage &message : m_store->chatMessagesOf(classId, 0, 100))
            texts << message.text;
        QCOMPARE(texts, (QStringList{"7", "8", "9", "10", "11"}));
    }
}

// A room's count follows its drawing: a stroke drawn again replaces the one
// kept, a removed one goes, and another room's strokes are its own.
void tst_ClassStore::roomCountsItsStrokes()
{
    ClassStore &store = *m_store;
    QCOMPARE(store.strokeCount(kClassId), 0);
    QVERIFY(store.keepStrokes(kClassId, "doc", 1, {{"a", "{}"}, {"b", "{}"}, {"c", "{}"}}));
    QVERIFY(store.keepStrokes(kClassId, "doc", 2, {{"a", "{}"}}));
    QVERIFY(store.keepStrokes("other", "doc", 1, {{"a", "{}"}}));
    QCOMPARE(store.strokeCount(kClassId), 4);
    QVERIFY(store.keepStrokes(kClassId, "doc", 1, {{"b", "{\"again\":1}"}}));
    QCOMPARE(store.strokeCount(kClassId), 4);
    QVERIFY(store.removeStrokes(kClassId, "doc", 1, {"a", "missing"}));
    QCOMPARE(store.strokeCount(kClassId), 3);
    QCOMPARE(store.strokesOf(kClassId).size(), 3);
    QCOMPARE(store.strokeCount("other"), 1);
}

// A store file from before the counts were kept: its rooms' strokes are
// counted when it is opened, and go on being counted.
void tst_ClassStore::strokesKeptBeforeTheCountsAreCounted()
{
    const QString path = m_folder.filePath("older.sqlite");
    {
        QSqlDatabase older = QSqlDatabase::addDatabase("QSQLITE", "older");
        older.setDatabaseName(path);
        QVERIFY(older.open());
        QSqlQuery query(older);
        QVERIFY(query.exec("CREATE TABLE strokes(seq INTEGER PRIMARY KEY AUTOINCREMENT, class_id "
                           "TEXT NOT NULL, doc_id TEXT NOT NULL, page INTEGER NOT NULL, "
                           "stroke_id TEXT NOT NULL, body TEXT NOT NULL, UNIQUE(class_id, doc_id, "
                           "page, stroke_id))"));
        for (const char *id : {"a", "b"})
            QVERIFY(query.exec(
                    QStringLiteral("INSERT INTO strokes(class_id, doc_id, page, stroke_id, body) "
                                   "VALUES('%1', 'doc', 1, '%2', '{}')")
                            .arg(kClassId, id)));
        older.close();
    }
    QSqlDatabase::removeDatabase("older");
    m_reader.reset();
    m_writer.reset();
    m_store = std::make_unique<ClassStore>();
    QString error;
    QVERIFY2(m_store->open(path, &error), qPrintable(error));
    QCOMPARE(m_store->strokeCount(kClassId), 2);
    QVERIFY(m_store->keepStrokes(kClassId, "doc", 1, {{"c", "{}"}}));
    QCOMPARE(m_store->strokeCount(kClassId), 3);
}

void tst_ClassStore::aWriteIsStoredWholeOrNotAtAll_data()
{
    // A write, and a trigger that fails its later statement.
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("strokes") << "strokes"
                             << "BEFORE INSERT ON strokes WHEN NEW.stroke_id = 'second'";
    QTest::newRow("class status and its record") << "status"
                                                 << "BEFORE INSERT ON records";
    QTest::newRow("groups") << "groups"
                            << "BEFORE INSERT ON class_groups WHEN NEW.group_id = 'g3'";
}

QString tst_ClassStore::storedBy(const QString &write)
{
    if (write == "strokes")
        return QStringLiteral("%1 strokes, counted %2")
                .arg(m_store->strokesOf(kClassId).size())
                .arg(m_store->strokeCount(kClassId));
    if (write == "status") {
        ClassStore::ClassRecord record;
        m_store->classRecord(kClassId, &record);
        return QStringLiteral("status %1 since '%2'")
                .arg(record.status)
                .arg(record.actualStartTime);
    }
    QStringList groups;
    for (const ClassStore::Group &group : m_store->groupsOf(kClassId))
        groups.append(group.id + ':' + group.memberIds.join(','));
    return groups.join(' ');
}

bool tst_ClassStore::write(const QString &write)
{
    if (write == "strokes")
        return m_store->keepStrokes(
                kClassId, "doc", 1, {{"first", "{\"id\":\"first\"}"}, {"second", "{}"}});
    if (write == "status")
        return m_store->setClassStatus(
                kClassId, ClassStore::Ongoing, {"/quillmoor/class/start", "100", kClassId, {}});
    return m_store->replaceGroups(kClassId, {{"g2", "Two", {"202"}}, {"g3", "Three", {"201"}}});
}

// A later statement of a write fails (as a full disk would make it): the
// store holds nothing of that write, the earlier statements included.
void tst_ClassStore::aWriteIsStoredWholeOrNotAtAll()
{
    QFETCH(QString, write);
    QFETCH(QString, trigger);
    QVERIFY(m_store->replaceGroups(kClassId, {{"g1", "One", {"201"}}}));
    const QString before = storedBy(write);
    {
        QSqlDatabase beside = QSqlDatabase::addDatabase("QSQLITE", "beside");
        beside.setDatabaseName(
                m_folder.filePath(QTest::currentTestFunction() + QString(".sqlite")));
        QVERIFY(beside.open());
        QSqlQuery query(beside);
        QVERIFY(query.exec("DROP TRIGGER IF EXISTS fails_later"));
        QVERIFY(query.exec("CREATE TRIGGER fails_later " + trigger
                           + " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    }
    QSqlDatabase::removeDatabase("beside");
    QVERIFY(!this->write(write));
    QCOMPARE(storedBy(write), before);
}

QTEST_GUILESS_MAIN(tst_ClassStore)
#include "tst_classstore.moc"
