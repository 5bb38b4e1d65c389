#include "clientcontext.h"
#include "guispy.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "sqliteshell.h"
#include "testenvironment.h"
#include "testtiming.h"

#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(DocNodeInfo)

namespace {

const char kChildSwitch[] = "--store-child";
const QString kDocUrl = QStringLiteral("https://files.example/lesson.pdf");
const QString kDocName = QStringLiteral("lesson.pdf");
const QString kBackupUrl = QStringLiteral("https://backup.example/lesson.pdf");

QString dataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
           + QStringLiteral("/data/");
}

QString pageDb()
{
    return dataDir() + QStringLiteral("serialization.data");
}

QString commonDb()
{
    return dataDir() + QStringLiteral("commonserializetion.data");
}

QVector<DocNodeInfo> twoDocuments()
{
    return {DocNodeInfo(kDocUrl, kDocName, 2),
            DocNodeInfo(QStringLiteral("3.blank"), QString(), 5)};
}

QJsonArray toJson(const QVector<DocNodeInfo> &docs)
{
    QJsonArray array;
    for (const DocNodeInfo &doc : docs)
        array.append(QJsonArray{doc.docUrl, doc.docName, doc.docType});
    return array;
}

} // namespace

class tst_serializationCenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void documentStateReachesTheDatabase();
    void gatedOperations_data();
    void gatedOperations();
    void documentListEncoding_data();
    void documentListEncoding();
    void damagedDocumentListStopsAtTheEnd_data();
    void damagedDocumentListStopsAtTheEnd();
    void asyncPageReadAndDocumentRemoval();

    void operationsBeforeInitializeStayInMemory();
    void writesAfterUninitializeStayInMemory();
    void unopenableFilesStillAnswer();
    void guiCallsNeverWaitForSqlite();

    void commonDataRules_data();
    void commonDataRules();
    void saveDuringLoadSurvivesIt_data();
    void saveDuringLoadSurvivesIt();
    void temporaryValuesExpireAfterADay();
    void resetStopsUserAndDocumentSaving();
    void emptyOperationsGiveDefaults();

    void restartRecoversTheClass();
    void stuckWorkerDoesNotHoldUpTheExit();

private:
    void startStore();
    // Lets the worker finish what is queued and close the files.
    void stopStore();
    void startTeacherClass();
    QJsonObject runChild(const QString &mode);

    std::unique_ptr<serializationCenter> m_store;
    QString m_home;
};

void tst_serializationCenter::init()
{
    m_home = TestEnvironment::freshDir(QString::fromLatin1(QTest::currentTestFunction()));
    qputenv("XDG_DATA_HOME", m_home.toUtf8());
    m_store = std::make_unique<serializationCenter>();
}

void tst_serializationCenter::cleanup()
{
    stopStore();
    m_store.reset();
}

void tst_serializationCenter::startStore()
{
    QVERIFY(m_store->initialize());
}

void tst_serializationCenter::stopStore()
{
    m_store->uninitialize();
    QTRY_VERIFY_WITH_TIMEOUT(!m_store->isInit(), 30000);
    m_store->destory();
}

void tst_serializationCenter::startTeacherClass()
{
    startStore();
    m_store->setIsTeacher(true);
    m_store->setClassId("i1", "c1");
}

void tst_serializationCenter::documentStateReachesTheDatabase()
{
    startTeacherClass();
    m_store->setCurrentDocInfo(kDocUrl, kDocName, "doc-1", kBackupUrl);
    m_store->setDocPageId(kDocUrl, "3");
    m_store->setDocSnapShot("snapshot", kDocName, kDocUrl, "c1", "i1");
    m_store->saveScribbleData("1234", "3", kDocUrl);
    m_store->saveScribbleData("12345", "4", kDocUrl);
    m_store->setDocsList(twoDocuments());
    m_store->setWhiteBoardStartIndex(4);
    // The worker reads the current document when it runs: let it catch up first.
    GuiSpy pages(m_store.get(), &serializationCenter::signal_read_scribbledata_finished);
    m_store->getScribbleDataWithCompleteNotify("4", kDocUrl);
    QVERIFY(pages.waitForNext());
    QCOMPARE(pages.at(0).at(2).toByteArray(), QByteArray("12345"));
    // Opened again under another name and backup: memory keeps the first row.
    m_store->setCurrentDocInfo(kDocUrl, "renamed.pdf", "doc-1", "https://other.example/");
    // A page change of a document without a row still reaches the database.
    m_store->setDocPageId("https://files.example/unknown.pdf", "9");

    QCOMPARE(m_store->getDocUrl(), kDocUrl);
    QCOMPARE(m_store->getDocName(), QString("renamed.pdf"));
    QCOMPARE(m_store->getDocId(), QString("doc-1"));
    QCOMPARE(m_store->getDocBackupUrl(), QString("https://other.example/"));
    QCOMPARE(m_store->getDocUrlByDocId("doc-1"), kDocUrl);
    QCOMPARE(m_store->getDocPageId(), QString("9"));
    QCOMPARE(m_store->getDocLastPageId(kDocUrl), QString("3"));
    QCOMPARE(m_store->getDocBackupUrl("any", kDocUrl, "c1", "i1"), kBackupUrl);
    QCOMPARE(m_store->getDocSnapShot("", kDocUrl, "c1", "i1"), QByteArray("snapshot"));
    QVERIFY(m_store->getDocSnapShot("", kDocUrl, "c2", "i1").isEmpty());
    QVector<DocNodeInfo> docs;
    m_store->getDocsList(docs);
    QCOMPARE(docs, twoDocuments());
    QCOMPARE(m_store->getWhiteBoardStartIndex(), 4);
    stopStore();

    QByteArray listBytes;
    serializationCenter::docListserialize(twoDocuments(), listBytes);
    QCOMPARE(
            SqliteShell::run(
                    commonDb(),
                    "SELECT c_institution_id, c_class_id, hex(c_doc_list), c_whiteboard_max_index, "
                    "c_default_doc_url, c_default_doc_name FROM t_scribble_class_1_1;"),
            QStringList({"i1",
                         "c1",
                         QString::fromLatin1(listBytes.toHex().toUpper()),
                         "4",
                         kDocUrl,
                         "renamed.pdf"})
                    .join('|'));
    QCOMPARE(SqliteShell::run(commonDb(),
                              "SELECT c_doc_url, c_doc_name, c_page_id_last, c_doc_snapshot, "
                              "c_doc_backup_url "
                              "FROM t_scribble_doc_1_1 ORDER BY c_doc_url;"),
             QString("%1|%2|3|snapshot|https://other.example/\n"
                     "https://files.example/unknown.pdf|_|9||")
                     .arg(kDocUrl, kDocName));
    QCOMPARE(SqliteShell::run(
                     pageDb(),
                     "SELECT c_page_id, c_doc_name, c_scribble_raw FROM t_scribble_page_1_1;"),
             QString("4|%1|12345").arg(kDocName));
    QFile state(dataDir() + "serialization_state.ini");
    QVERIFY(state.open(QIODevice::ReadOnly));
    QVERIFY(state.readAll().contains("state=1"));
}

void tst_serializationCenter::gatedOperations_data()
{
    QTest::addColumn<bool>("teacher");
    QTest::addColumn<QString>("classId");
    QTest::newRow("student") << false << "c1";
    QTest::newRow("teacher-without-class") << true << "";
}

void tst_serializationCenter::gatedOperations()
{
    QFETCH(bool, teacher);
    QFETCH(QString, classId);
    startStore();
    m_store->setIsTeacher(teacher);
    m_store->setClassId("i1", classId);

    m_store->setCurrentDocInfo(kDocUrl, kDocName, "doc-1", kBackupUrl);
    m_store->setDocPageId(kDocUrl, "3");
    m_store->setDocSnapShot("snapshot", kDocName, kDocUrl, classId, "i1");
    m_store->saveScribbleData("12345", "3", kDocUrl);
    m_store->setDocsList(twoDocuments());
    m_store->setWhiteBoardStartIndex(4);
    m_store->removeDocRecord(kDocName, kDocUrl, classId, "i1");

    QVERIFY(m_store->getDocUrl().isEmpty());
    QVERIFY(m_store->getDocPageId().isEmpty());
    QVERIFY(m_store->getDocUrlByDocId("doc-1").isEmpty());
    QVERIFY(m_store->getDocLastPageId(kDocUrl).isEmpty());
    QVector<DocNodeInfo> docs{DocNodeInfo("stale", "", 0)};
    m_store->getDocsList(docs);
    QVERIFY(docs.isEmpty());
    QCOMPARE(m_store->getWhiteBoardStartIndex(), 0);

    // What works without the gate.
    QCOMPARE(m_store->getClassId(), classId);
    QString url = "x", name = "x", page = "x", backup = "as passed";
    m_store->getLastOpenDoc(url, name, page, backup);
    QCOMPARE(QStringList({url, name, page, backup}), QStringList({"", "", "0", "as passed"}));
    m_store->recoverDocDone(true, false);
    QVERIFY(m_store->isRecoverDocDone());
    GuiSpy loaded(m_store.get(), &serializationCenter::signal_docinfo_read_finished);
    m_store->initDocInfoForClass("i1", "c1");
    QVERIFY(loaded.waitForNext());
    m_store->resetDocInfoForCLass();
    QVERIFY(!m_store->isRecoverDocDone());
    QVERIFY(m_store->getClassId().isEmpty());

    stopStore();
    QCOMPARE(SqliteShell::run(commonDb(),
                              "SELECT (SELECT count(*) FROM t_scribble_class_1_1) + "
                              "(SELECT count(*) FROM t_scribble_doc_1_1);"),
             QString("0"));
    QCOMPARE(SqliteShell::run(pageDb(), "SELECT count(*) FROM t_scribble_page_1_1;"), QString("0"));
}

void tst_serializationCenter::documentListEncoding_data()
{
    QTest::addColumn<QVector<DocNodeInfo>>("docs");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("empty") << QVector<DocNodeInfo>() << QByteArray("00000000");
    QTest::newRow("one") << QVector<DocNodeInfo>{DocNodeInfo("u", "n", 3)}
                         << QByteArray("00000001"
                                       "00000002"
                                       "0075"
                                       "00000002"
                                       "006e"
                                       "00000003");
    QTest::newRow("whiteboard-without-name")
            << QVector<DocNodeInfo>{DocNodeInfo("1.blank", QString(), -1)}
            << QByteArray("00000001"
                          "0000000e"
                          "0031002e0062006c0061006e006b"
                          "ffffffff"
                          "ffffffff");
}

void tst_serializationCenter::documentListEncoding()
{
    QFETCH(QVector<DocNodeInfo>, docs);
    QFETCH(QByteArray, hex);
    QByteArray bytes = "left over";
    serializationCenter::docListserialize(docs, bytes);
    QCOMPARE(bytes.toHex(), hex);
    QVector<DocNodeInfo> decoded{DocNodeInfo("stale", "", 0)};
    serializationCenter::docListUnserialize(bytes, decoded);
    QCOMPARE(decoded, docs);
}

void tst_serializationCenter::damagedDocumentListStopsAtTheEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("entries");
    QByteArray two;
    serializationCenter::docListserialize(twoDocuments(), two);
    QByteArray countTooHigh = two;
    countTooHigh[3] = char(0x7f);
    QByteArray hugeCount = two;
    hugeCount[0] = char(0x7f);
    QTest::newRow("no-bytes") << QByteArray() << 0;
    QTest::newRow("short-count") << QByteArray::fromHex("0000") << 0;
    QTest::newRow("count-above-entries") << countTooHigh << 2;
    QTest::newRow("huge-count") << hugeCount << 2;
    QTest::newRow("cut-inside-second-entry") << two.left(two.size() - 3) << 1;
    QTest::newRow("negative-count") << QByteArray::fromHex("ffffffff") + two.mid(4) << 0;
}

void tst_serializationCenter::damagedDocumentListStopsAtTheEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, entries);
    QVector<DocNodeInfo> docs;
    serializationCenter::docListUnserialize(bytes, docs);
    QCOMPARE(docs.size(), entries);
    if (entries > 0)
        QCOMPARE(docs.first(), twoDocuments().first());
}

void tst_serializationCenter::asyncPageReadAndDocumentRemoval()
{
    startTeacherClass();
    GuiSpy pages(m_store.get(), &serializationCenter::signal_read_scribbledata_finished);
    m_store->getScribbleDataWithCompleteNotify("", kDocUrl);
    m_store->setCurrentDocInfo(kDocUrl, kDocName, "doc-1", kBackupUrl);
    m_store->saveScribbleData("note page", "1", kDocUrl);
    m_store->getScribbleDataWithCompleteNotify("1", kDocUrl);
    m_store->getScribbleDataWithCompleteNotify("2", kDocUrl);
    QVERIFY(pages.waitForCount(2));
    QCOMPARE(pages.at(0), QVariantList({"1", kDocUrl, QByteArray("note page")}));
    QCOMPARE(pages.at(1), QVariantList({"2", kDocUrl, QByteArray()}));

    // A student's board still reads pages.
    m_store->setIsTeacher(false);
    m_store->getScribbleDataWithCompleteNotify("1", kDocUrl);
    QVERIFY(pages.waitForCount(3));
    QCOMPARE(pages.at(2).at(2).toByteArray(), QByteArray("note page"));

    m_store->setIsTeacher(true);
    m_store->removeDocRecord(kDocName, kDocUrl, "c1", "i1");
    QVERIFY(m_store->getDocLastPageId(kDocUrl).isEmpty());
    m_store->getScribbleDataWithCompleteNotify("1", kDocUrl);
    QVERIFY(pages.waitForCount(4));
    QCOMPARE(pages.at(3).at(2).toByteArray(), QByteArray());
    stopStore();
    QCOMPARE(SqliteShell::run(commonDb(), "SELECT count(*) FROM t_scribble_doc_1_1;"),
             QString("0"));
}

void tst_serializationCenter::operationsBeforeInitializeStayInMemory()
{
    LogCapture log;
    m_store->setClassId("i1", "c1");
    m_store->setCurrentDocInfo(kDocUrl, kDocName, "doc-1", kBackupUrl);
    QCOMPARE(m_store->getDocLastPageId(kDocUrl), QString("1"));

    GuiSpy userLoaded(m_store.get(), &serializationCenter::signal_commondata_read_finished);
    GuiSpy docsLoaded(m_store.get(), &serializationCenter::signal_docinfo_read_finished);
    m_store->initCommonData("u1");
    m_store->initDocInfoForClass("i1", "c1");
    m_store->initCommonDataForClass("c1");
    QVERIFY(log.contains("initClassSaveData:initClassSaveData:not init serializationCenter yet"));
    m_store->saveCommonDataForUser("u1", "k", "v", true);
    QVERIFY(m_store->getCommonDataForUser("u1", "k").isEmpty());
    m_store->uninitialize();
    m_store->destory();
    QVERIFY(!userLoaded.waitForNext(100));
    QCOMPARE(docsLoaded.count(), 0);
    QVERIFY(!QFileInfo::exists(dataDir()));
}

void tst_serializationCenter::writesAfterUninitializeStayInMemory()
{
    startTeacherClass();
    m_store->setCurrentDocInfo(kDocUrl, kDocName, "doc-1", kBackupUrl);
    m_store->uninitialize();
    m_store->setDocPageId(kDocUrl, "8");
    m_store->setWhiteBoardStartIndex(6);
    QCOMPARE(m_store->getDocLastPageId(kDocUrl), QString("8"));
    QCOMPARE(m_store->getWhiteBoardStartIndex(), 6);
    QTRY_VERIFY_WITH_TIMEOUT(!m_store->isInit(), 30000);
    m_store->destory();
    m_store->destory();

    QCOMPARE(SqliteShell::run(
                     commonDb(),
                     "SELECT c_default_doc_url, c_whiteboard_max_index FROM t_scribble_class_1_1;"),
             kDocUrl + "|0");
    QCOMPARE(SqliteShell::run(commonDb(), "SELECT c_page_id_last FROM t_scribble_doc_1_1;"),
             QString());
}

void tst_serializationCenter::unopenableFilesStillAnswer()
{
    QVERIFY(QDir().mkpath(pageDb()));
    LogCapture log;
    startTeacherClass();
    GuiSpy userLoaded(m_store.get(), &serializationCenter::signal_commondata_read_finished);
    m_store->initCommonData("u1");
    QVERIFY(userLoaded.waitForNext());
    QVERIFY(log.contains("serializationCenter::getSqliteMgr initialize:false"));
    m_store->saveCommonDataForUser("u1", "k", "v", true);
    QCOMPARE(m_store->getCommonDataForUser("u1", "k"), QString("v"));
    m_store->setCurrentDocInfo(kDocUrl, kDocName, "doc-1", kBackupUrl);
    QCOMPARE(m_store->getDocUrl(), kDocUrl);
    stopStore();
    QVERIFY(!QFileInfo::exists(commonDb()));
}

void tst_serializationCenter::guiCallsNeverWaitForSqlite()
{
    QVERIFY(QDir().mkpath(dataDir()));
    // The worker meets a locked file first thing: it waits inside SQLite while
    // it creates the tables.
    SqliteLockHolder lock(commonDb());
    QVERIFY(lock.isLocked());
    QElapsedTimer clock;
    clock.start();
    startTeacherClass();
    GuiSpy userLoaded(m_store.get(), &serializationCenter::signal_commondata_read_finished);
    m_store->initCommonData("u1");
    for (int i = 0; i < 5; ++i) {
        m_store->saveCommonDataForUser("u1", QString("k%1").arg(i), "v", true);
        m_store->setCurrentDocInfo(kDocUrl, kDocName, "doc-1", kBackupUrl);
        m_store->setDocPageId(kDocUrl, QString::number(i));
        m_store->saveScribbleData("12345", QString::number(i), kDocUrl);
        QCOMPARE(m_store->getCommonDataForUser("u1", QString("k%1").arg(i)), QString("v"));
        QCOMPARE(m_store->getDocLastPageId(kDocUrl), QString::number(i));
    }
    // SQLite gives up on a locked file after 5 s; the GUI side did not wait for
    // it. Half of that leaves room for a loaded, sanitized machine.
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!userLoaded.waitForNext(300));
    lock.release();
    QVERIFY(userLoaded.waitForNext());
    QCOMPARE(m_store->getCommonDataForUser("u1", "k4"), QString("v"));
    stopStore();
    QCOMPARE(SqliteShell::run(commonDb(), "SELECT count(*) FROM t_common_ex;"), QString("5"));
    QCOMPARE(SqliteShell::run(pageDb(), "SELECT count(*) FROM t_scribble_page_1_1;"), QString("5"));
}

void tst_serializationCenter::commonDataRules_data()
{
    QTest::addColumn<bool>("forClass");
    QTest::newRow("user") << false;
    QTest::newRow("class") << true;
}

void tst_serializationCenter::commonDataRules()
{
    QFETCH(bool, forClass);
    auto load = [&](const QString &owner) {
        GuiSpy loaded(m_store.get(),
                      forClass ? &serializationCenter::signal_classdata_read_finished
                               : &serializationCenter::signal_commondata_read_finished);
        forClass ? m_store->initCommonDataForClass(owner) : m_store->initCommonData(owner);
        return loaded.waitForNext();
    };
    auto save = [&](const QString &owner, const QString &key, const QString &value) {
        forClass ? m_store->saveCommonDataForClass(owner, key, value, true)
                 : m_store->saveCommonDataForUser(owner, key, value, true);
    };
    auto get = [&](const QString &owner, const QString &key) {
        return forClass ? m_store->getCommonDataForClass(owner, key)
                        : m_store->getCommonDataForUser(owner, key);
    };

    startStore();
    QVERIFY(load("a"));
    save("a", "volume", "35");
    save("b", "volume", "99"); // not the owner in memory: dropped
    save("a", "", "x");
    QCOMPARE(get("a", "volume"), QString("35"));
    QVERIFY(get("b", "volume").isEmpty());
    QVERIFY(get("a", "").isEmpty());
    QVERIFY(get("", "volume").isEmpty());

    // Switching owners: the old owner's values are never read as the new one's.
    GuiSpy loaded(m_store.get(),
                  forClass ? &serializationCenter::signal_classdata_read_finished
                           : &serializationCenter::signal_commondata_read_finished);
    forClass ? m_store->initCommonDataForClass("b") : m_store->initCommonData("b");
    QVERIFY(get("b", "volume").isEmpty());
    QVERIFY(loaded.waitForNext());
    QVERIFY(get("b", "volume").isEmpty());
    QVERIFY(load("a"));
    QCOMPARE(get("a", "volume"), QString("35"));

    forClass ? m_store->resetCommonDataForClass() : m_store->resetCommonData();
    QVERIFY(get("a", "volume").isEmpty());
    save("a", "volume", "50");
    QVERIFY(get("a", "volume").isEmpty());
    stopStore();
    QCOMPARE(SqliteShell::run(commonDb(),
                              forClass ? "SELECT c_class_mainkey, c_v FROM t_common_class_ex;"
                                       : "SELECT c_user_mainkey, c_v FROM t_common_ex;"),
             QString("a_volume|35"));
}

void tst_serializationCenter::saveDuringLoadSurvivesIt_data()
{
    commonDataRules_data();
}

void tst_serializationCenter::saveDuringLoadSurvivesIt()
{
    QFETCH(bool, forClass);
    startStore();
    auto load = [&] {
        forClass ? m_store->initCommonDataForClass("o1") : m_store->initCommonData("o1");
    };
    GuiSpy loaded(m_store.get(),
                  forClass ? &serializationCenter::signal_classdata_read_finished
                           : &serializationCenter::signal_commondata_read_finished);
    load();
    QVERIFY(loaded.waitForNext());
    forClass ? m_store->saveCommonDataForClass("o1", "stored", "before", true)
             : m_store->saveCommonDataForUser("o1", "stored", "before", true);

    // The next load waits on a locked file while a value is saved.
    SqliteLockHolder lock(commonDb());
    QVERIFY(lock.isLocked());
    load();
    forClass ? m_store->saveCommonDataForClass("o1", "during", "load", true)
             : m_store->saveCommonDataForUser("o1", "during", "load", true);
    lock.release();
    QVERIFY(loaded.waitForNext());
    auto get = [&](const QString &key) {
        return forClass ? m_store->getCommonDataForClass("o1", key)
                        : m_store->getCommonDataForUser("o1", key);
    };
    QCOMPARE(get("stored"), QString("before"));
    QCOMPARE(get("during"), QString("load"));

    load();
    QVERIFY(loaded.waitForNext());
    QCOMPARE(get("during"), QString("load"));
}

void tst_serializationCenter::temporaryValuesExpireAfterADay()
{
    startStore();
    GuiSpy loaded(m_store.get(), &serializationCenter::signal_commondata_read_finished);
    m_store->initCommonData("u1");
    QVERIFY(loaded.waitForNext());
    m_store->saveCommonDataForUser("u1", "temporary", "t", false);
    m_store->saveCommonDataForUser("u1", "kept", "k", true);
    m_store->saveCommonDataForUser("u1", "fresh", "f", false);
    stopStore();
    SqliteShell::run(commonDb(),
                     QString("UPDATE t_common_ex SET c_time_last_serial='%1' WHERE c_k != 'fresh';")
                             .arg(QDateTime::currentSecsSinceEpoch() - 86401));

    startStore();
    m_store->initCommonData("u1");
    QVERIFY(loaded.waitForNext());
    QVERIFY(m_store->getCommonDataForUser("u1", "temporary").isEmpty());
    QCOMPARE(m_store->getCommonDataForUser("u1", "kept"), QString("k"));
    QCOMPARE(m_store->getCommonDataForUser("u1", "fresh"), QString("f"));
}

void tst_serializationCenter::resetStopsUserAndDocumentSaving()
{
    startTeacherClass();
    GuiSpy loaded(m_store.get(), &serializationCenter::signal_commondata_read_finished);
    m_store->initCommonData("u1");
    QVERIFY(loaded.waitForNext());
    m_store->resetCommonData();
    QVERIFY(!m_store->isTeacher());
    m_store->saveCommonDataForUser("u1", "k", "v", true);
    m_store->saveCommonDataForUser("", "k", "v", true);
    m_store->setCurrentDocInfo(kDocUrl, kDocName, "doc-1", kBackupUrl);
    QVERIFY(m_store->getCommonDataForUser("u1", "k").isEmpty());
    QVERIFY(m_store->getDocUrl().isEmpty());
    stopStore();
    QCOMPARE(SqliteShell::run(commonDb(),
                              "SELECT (SELECT count(*) FROM t_common_ex) + (SELECT count(*) FROM "
                              "t_scribble_class_1_1);"),
             QString("0"));
}

void tst_serializationCenter::emptyOperationsGiveDefaults()
{
    m_store->insertExperienceLesson("c1", "u1", "2", "smallClass");
    m_store->setLastExperienceLessonScenario("u1", "smallClass");
    m_store->enableAllSendMsessage("c1", "u1", "s", true);
    m_store->setPublishMessage("c1", "u1", "s", "notice");
    m_store->setTimeOfJoin("c1", "i1", "123");
    m_store->setTimeOfLastUnserialize("p", "d", "u", "c1", "i1", "123");
    m_store->saveExperienceLessonChatLog("l", "u1", "s", "hi");
    QVERIFY(m_store->getLastExperienceLessonScenario("u1").isEmpty());
    QVERIFY(!m_store->isEnableAllSendMsessage("c1", "u1", "s"));
    QVERIFY(m_store->getPublishMessage("c1", "u1", "s").isEmpty());
    QVERIFY(m_store->getTimeOfJoin("c1", "i1").isEmpty());
    QVERIFY(m_store->getTimeOfLastUnserialize("p", "d", "u", "c1", "i1").isEmpty());
    QVERIFY(m_store->getExperienceLessonChatLog("l", "u1", "s").isEmpty());
    QString classId = "a", type = "b", scenario = "c";
    int status = 7;
    QDateTime start, end;
    QVERIFY(!m_store->getExperienceLessonByUserID(
            "u1", classId, type, scenario, status, start, end));
    QCOMPARE(QStringList({classId, type, scenario}), QStringList({"a", "b", "c"}));
    QCOMPARE(status, 7);
}

QJsonObject tst_serializationCenter::runChild(const QString &mode)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", m_home);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {kChildSwitch, mode});
    if (!child.waitForFinished(90000))
        child.kill();
    const QByteArray errors = child.readAllStandardError();
    const QJsonObject result = QJsonDocument::fromJson(child.readAllStandardOutput()).object();
    // Exit codes and warnings at exit are part of every check.
    QJsonObject report = result;
    report.insert("exitStatus", child.exitStatus() == QProcess::NormalExit ? "normal" : "crashed");
    report.insert("exitCode", child.exitCode());
    report.insert("stderr", QString::fromUtf8(errors));
    return report;
}

namespace {

// What a child wrote to standard error. Under the thread checker on a loaded
// machine the worker thread, its files closed, took some 0.6 s to end, past
// the half second the store gives it at exit, and the store says so; any
// other line still counts.
QString warningsOf(const QJsonObject &report)
{
    QString errors = report.value("stderr").toString();
#if defined(CLASSDESK_TEST_THREAD_SANITIZER)
    errors.remove(QRegularExpression(QStringLiteral("^.*destory:worker thread still running\n"),
                                     QRegularExpression::MultilineOption));
#endif
    return errors;
}

} // namespace

void tst_serializationCenter::restartRecoversTheClass()
{
    const QJsonObject first = runChild("teacher-run");
    QCOMPARE(first.value("exitStatus").toString(), QString("normal"));
    QCOMPARE(first.value("exitCode").toInt(), 0);
    QCOMPARE(warningsOf(first), QString());

    const QJsonObject second = runChild("recover-run");
    QCOMPARE(second.value("exitCode").toInt(), 0);
    QCOMPARE(warningsOf(second), QString());
    QCOMPARE(second.value("events").toVariant().toStringList(),
             QStringList({"initClassSaveData:initClassSaveData:start",
                          "classdata-read",
                          "initClassSaveData:StateLocalSaver:start initDocInfoForClass:45,777",
                          "initClassSaveData:slot_inner_initDocInfo:recover doc size:2",
                          "docinfo-read",
                          "classSaveDataReadFinished"}));
    QCOMPARE(second.value("lastOpenDoc").toVariant().toStringList(),
             QStringList({kDocUrl, kDocName, "3", kBackupUrl}));
    QCOMPARE(second.value("docsList").toArray(), toJson(twoDocuments()));
    QCOMPARE(second.value("whiteboardIndex").toInt(), 4);
    QCOMPARE(second.value("pageFirstRead").toString(), QString("whiteboard drawing"));
    QCOMPARE(second.value("pageSecondRead").toString(), QString());
    QCOMPARE(second.value("mp3Volume").toInt(), 35);
    QCOMPARE(second.value("courseValue").toString(), QString("muted"));
}

void tst_serializationCenter::stuckWorkerDoesNotHoldUpTheExit()
{
    const QJsonObject report = runChild("stuck-run");
    QCOMPARE(report.value("exitStatus").toString(), QString("normal"));
    QCOMPARE(report.value("exitCode").toInt(), 0);
    QVERIFY(report.value("locked").toBool());
    const int elapsedMs = report.value("destoryMs").toInt();
    QVERIFY2(elapsedMs >= 2900 && elapsedMs < 4000, qPrintable(QString::number(elapsedMs)));
    QVERIFY(!report.value("stderr").toString().contains("QThread: Destroyed"));
}

// --- the child runs: one process each, as the program runs ---------------------------

namespace {

QMutex g_eventsLock;
QStringList g_events;
QtMessageHandler g_defaultHandler = nullptr;

void recordEvent(const QString &event)
{
    QMutexLocker locker(&g_eventsLock);
    g_events.append(event);
}

bool hasEvent(const QString &event)
{
    QMutexLocker locker(&g_eventsLock);
    return g_events.contains(event);
}

// Keeps the class-loading steps in the order they happen, on either thread;
// only warnings and worse reach standard error.
void childMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith("initClassSaveData:serializationCenter:slot_inner_initClassData"))
        recordEvent("classdata-read");
    else if (message.startsWith("initClassSaveData:"))
        recordEvent(message);
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_defaultHandler(type, context, message);
}

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 30000);
}

// The teacher of class 777 (institution 45), as the context holds them.
void enterClass(ClientContext &context, User &teacher)
{
    ClientContext::clientContext = &context;
    context.currentUser = &teacher;
    context.currentClass = new ClassEntry(R"({"id":"777","institutionId":45,"lessonType":1})");
}

bool startSaver()
{
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
    return waitFor([] { return StateLocalSaver::isUserDataInit(); });
}

void stopAll()
{
    StateLocalSaver::instance()->uninit();
    StateLocalSaver::destroyInstance();
    getSerializationCenter()->uninitialize();
    getSerializationCenter()->destory();
}

int teacherRun()
{
    ClientContext context;
    User teacher(R"({"id":"t1","type":"teacher"})");
    enterClass(context, teacher);
    serializationCenter *store = getSerializationCenter();
    store->initialize();
    store->setIsTeacher(true);
    if (!startSaver())
        return 2;
    GuiSpy classLoaded(StateLocalSaver::instance(),
                       &StateLocalSaver::signal_classSaveDataReadFinished);
    StateLocalSaver::instance()->initClassSaveData();
    if (!classLoaded.waitForNext())
        return 3;
    StateLocalSaver::saveMp3Volume(35);
    StateLocalSaver::saveDataBindCourse("muteAll", "muted", false);
    store->setClassId("45", "777");
    store->setCurrentDocInfo(kDocUrl, kDocName, "doc-1", kBackupUrl);
    store->setDocPageId(kDocUrl, "3");
    store->saveScribbleData("whiteboard drawing", "3", kDocUrl);
    store->setDocsList(twoDocuments());
    store->setWhiteBoardStartIndex(4);
    stopAll();
    return 0;
}

int recoverRun()
{
    ClientContext context;
    User teacher(R"({"id":"t1","type":"teacher"})");
    enterClass(context, teacher);
    serializationCenter *store = getSerializationCenter();
    store->initialize();
    if (!startSaver())
        return 2;
    StateLocalSaver *saver = StateLocalSaver::instance();
    // Direct: noted on the worker when it happens, before the saver hears of it.
    QObject::connect(
            store,
            &serializationCenter::signal_docinfo_read_finished,
            saver,
            [] { recordEvent("docinfo-read"); },
            Qt::DirectConnection);
    QObject::connect(saver, &StateLocalSaver::signal_classSaveDataReadFinished, saver, [] {
        recordEvent("classSaveDataReadFinished");
    });
    saver->initClassSaveData();
    if (!waitFor([] { return hasEvent("classSaveDataReadFinished"); }))
        return 3;

    // The teacher board's recovery.
    store->recoverDocDone(false);
    store->setClassId("45", "777");
    QString url, name, page, backup;
    store->getLastOpenDoc(url, name, page, backup);
    QVector<DocNodeInfo> docs;
    store->getDocsList(docs);
    const QByteArray firstRead = store->getSsvedScribbleData("3", url);
    store->clearSavedScribbleData("3", url);
    const QByteArray secondRead = store->getSsvedScribbleData("3", url);

    const QJsonObject report{
            {"events", QJsonArray::fromStringList(g_events)}, // the worker is idle now
            {"lastOpenDoc", QJsonArray::fromStringList({url, name, page, backup})},
            {"docsList", toJson(docs)},
            {"whiteboardIndex", store->getWhiteBoardStartIndex()},
            {"pageFirstRead", QString::fromUtf8(firstRead)},
            {"pageSecondRead", QString::fromUtf8(secondRead)},
            {"mp3Volume", StateLocalSaver::getMp3Volume()},
            {"courseValue", StateLocalSaver::getDataBindCourse("muteAll")},
    };
    stopAll();
    QTextStream(stdout) << QJsonDocument(report).toJson(QJsonDocument::Compact);
    return 0;
}

int stuckRun()
{
    serializationCenter *store = getSerializationCenter();
    store->initialize();
    GuiSpy loaded(store, &serializationCenter::signal_commondata_read_finished);
    store->initCommonData("u1");
    if (!loaded.waitForNext())
        return 2;
    // Left to the end of the process: the worker stays stuck past the exit.
    auto *lock = new SqliteLockHolder(commonDb());
    store->saveCommonDataForUser("u1", "k", "v", true);
    QElapsedTimer clock;
    clock.start();
    store->uninitialize();
    store->destory();
    const QJsonObject report{{"locked", lock->isLocked()}, {"destoryMs", int(clock.elapsed())}};
    QTextStream(stdout) << QJsonDocument(report).toJson(QJsonDocument::Compact);
    return 0;
}

int runChildMode(const QString &mode)
{
    if (mode == "teacher-run")
        return teacherRun();
    if (mode == "recover-run")
        return recoverRun();
    if (mode == "stuck-run")
        return stuckRun();
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && qstrcmp(argv[1], kChildSwitch) == 0) {
        QCoreApplication app(argc, argv);
        g_defaultHandler = qInstallMessageHandler(childMessageHandler);
        return runChildMode(QString::fromLatin1(argv[2]));
    }
    QCoreApplication app(argc, argv);
    tst_serializationCenter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serializationcenter.moc"
