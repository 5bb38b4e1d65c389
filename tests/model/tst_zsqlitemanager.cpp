#include "logcapture.h"
#include "model/zsqlitemanager.h"
#include "sqliteshell.h"
#include "testenvironment.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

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

QString secondsAgo(qint64 seconds)
{
    return QString::number(QDateTime::currentSecsSinceEpoch() - seconds);
}

} // namespace

class tst_zSqliteManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstOpenCreatesTheSchema();
    void schemaStatementsVerbatim_data();
    void schemaStatementsVerbatim();
    void interruptedWrite_data();
    void interruptedWrite();
    void unopenablePageFileLeavesEverythingClosed();
    void damagedFilesAreMovedAside_data();
    void damagedFilesAreMovedAside();
    void cleanupRemovesOverdueRows();

    void pageRows();
    void removingADocumentTouchesOnlyThatUrl();
    void singlePageOperations();

    void valuesRoundTripVerbatim_data();
    void valuesRoundTripVerbatim();
    void userValueRules();
    void classValueRules();
    void failedWritesAreWarnedAndReported_data();
    void failedWritesAreWarnedAndReported();
    void readersOfMissingOwners();

    void documentAndClassFields();
    void loadersAppendAndKeepDefaults();

    void emptyOperationsKeepNothing();
    void oneManagerForConcurrentFirstCalls();
    void configReadsAbsentKeysAsMinusOne();

private:
    bool open();
    // Closes and opens the files again with a new manager, as a restart does.
    bool reopen();
    void setStateFile(const QString &state);

    std::unique_ptr<zSqliteManager> m_manager;
};

void tst_zSqliteManager::init()
{
    const QString home
            = TestEnvironment::freshDir(QString::fromLatin1(QTest::currentTestFunction()));
    qputenv("XDG_DATA_HOME", home.toUtf8());
    m_manager = std::make_unique<zSqliteManager>();
}

void tst_zSqliteManager::cleanup()
{
    m_manager.reset();
}

bool tst_zSqliteManager::open()
{
    return m_manager->initialize();
}

bool tst_zSqliteManager::reopen()
{
    m_manager->uninitialize();
    m_manager = std::make_unique<zSqliteManager>();
    return m_manager->initialize();
}

void tst_zSqliteManager::setStateFile(const QString &state)
{
    const QString path = dataDir() + QStringLiteral("serialization_state.ini");
    if (state.isEmpty())
        QFile::remove(path);
    else
        TestEnvironment::writeFile(path,
                                   QStringLiteral("[datastate]\nstate=%1\n").arg(state).toUtf8());
}

void tst_zSqliteManager::firstOpenCreatesTheSchema()
{
    QVERIFY(!QFileInfo::exists(dataDir()));
    QVERIFY(open());
    QVERIFY(m_manager->isOpened());

    QCOMPARE(SqliteShell::run(pageDb(), "SELECT name FROM sqlite_master WHERE type='table';"),
             QString("t_scribble_page_1_1"));
    QCOMPARE(SqliteShell::run(commonDb(),
                              "SELECT group_concat(name) FROM "
                              "(SELECT name FROM sqlite_master WHERE type='table' ORDER BY name);"),
             QString("t_common_class_ex,t_common_ex,t_scribble_class_1_1,t_scribble_doc_1_1,"
                     "t_temp_lesson,t_temp_lesson_chat_log,t_temp_lesson_setting"));
    QCOMPARE(SqliteShell::run(
                     commonDb(),
                     "SELECT group_concat(name) FROM pragma_table_info('t_scribble_doc_1_1');"),
             QString("c_institution_id,c_class_id,c_doc_url,c_doc_name,c_page_id_last,"
                     "c_doc_snapshot,c_doc_backup_url"));
    QCOMPARE(SqliteShell::run(
                     commonDb(),
                     "SELECT type, dflt_value FROM pragma_table_info('t_scribble_class_1_1') "
                     "WHERE name='c_whiteboard_max_index';"),
             QString("INTERGER|0"));
    QCOMPARE(SqliteShell::run(
                     pageDb(),
                     "SELECT group_concat(name) FROM pragma_table_info('t_scribble_page_1_1') "
                     "WHERE pk > 0;"),
             QString("c_institution_id,c_class_id,c_doc_url,c_doc_name,c_page_id"));

    m_manager->setCommonData("u1", "k", "v", true);
    m_manager->uninitialize();
    const QString schema
            = SqliteShell::run(commonDb(), ".schema") + SqliteShell::run(pageDb(), ".schema");
    QVERIFY(reopen());
    m_manager->uninitialize();
    QCOMPARE(SqliteShell::run(commonDb(), ".schema") + SqliteShell::run(pageDb(), ".schema"),
             schema);
    QCOMPARE(SqliteShell::run(commonDb(), "SELECT c_v FROM t_common_ex;"), QString("v"));
}

void tst_zSqliteManager::schemaStatementsVerbatim_data()
{
    QTest::addColumn<bool>("pageFile");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("statement");
    // Ten names, "%10" among them, and repeated placeholders in the key.
    QTest::newRow("page") << true << "t_scribble_page_1_1"
                          << "CREATE TABLE t_scribble_page_1_1 (c_institution_id TEXT NOT NULL, "
                             "c_class_id TEXT NOT NULL, c_doc_url TEXT NOT NULL, c_doc_name TEXT "
                             "NOT NULL, c_page_id TEXT NOT NULL DEFAULT 0, c_time_last_serial "
                             "TEXT, c_time_last_unserial TEXT, c_time_class_start TEXT, "
                             "c_scribble_raw BLOB, PRIMARY KEY (c_institution_id ASC, c_class_id "
                             "ASC, c_doc_url ASC, c_doc_name ASC, c_page_id ASC))";
    // The added column comes from a second, one-name statement.
    QTest::newRow("doc") << false << "t_scribble_doc_1_1"
                         << "CREATE TABLE t_scribble_doc_1_1 (c_institution_id TEXT NOT NULL, "
                            "c_class_id TEXT NOT NULL, c_doc_url TEXT NOT NULL, c_doc_name TEXT "
                            "NOT NULL, c_page_id_last TEXT, c_doc_snapshot BLOB, "
                            "c_doc_backup_url TEXT, PRIMARY KEY (c_institution_id ASC, c_class_id "
                            "ASC, c_doc_url ASC, c_doc_name ASC))";
    QTest::newRow("lesson") << false << "t_temp_lesson"
                            << "CREATE TABLE t_temp_lesson (c_class_id TEXT NOT NULL, "
                               "c_class_scenario CHAR(100) NOT NULL, c_user_id TEXT NOT NULL, "
                               "c_class_type TEXT NOT NULL, c_class_status int NOT NULL, "
                               "c_class_start_time CHAR(25) DEFAULT \"\", c_class_end_time "
                               "CHAR(25) DEFAULT \"\", c_class_publish_message TEXT DEFAULT \"\", "
                               "c_class_is_disable_all_message int DEFAULT 0, PRIMARY KEY "
                               "(c_class_id ASC, c_class_scenario ASC))";
    QTest::newRow("user-values")
            << false << "t_common_ex"
            << "CREATE TABLE t_common_ex (c_user_mainkey TEXT NOT NULL, c_user TEXT NOT NULL, c_k "
               "TEXT NOT NULL, c_v TEXT NOT NULL, c_expire int DEFAULT 0, c_time_last_serial "
               "TEXT, PRIMARY KEY (c_user_mainkey ASC))";
}

void tst_zSqliteManager::schemaStatementsVerbatim()
{
    QFETCH(bool, pageFile);
    QFETCH(QString, table);
    QFETCH(QString, statement);
    QVERIFY(open());
    m_manager->uninitialize();
    QCOMPARE(SqliteShell::run(pageFile ? pageDb() : commonDb(),
                              "SELECT sql FROM sqlite_master WHERE name='" + table + "';"),
             statement);
}

void tst_zSqliteManager::interruptedWrite_data()
{
    QTest::addColumn<QString>("state"); // the state file's value; empty: no file
    QTest::addColumn<bool>("pagesKept");
    QTest::newRow("first-start") << "" << true;
    QTest::newRow("write-done") << "1" << true;
    QTest::newRow("write-unfinished") << "0" << false;
    QTest::newRow("not-a-number") << "abc" << false;
}

void tst_zSqliteManager::interruptedWrite()
{
    QFETCH(QString, state);
    QFETCH(bool, pagesKept);

    QVERIFY(open());
    const QByteArray pageOne(3000, 'a');
    const QByteArray pageTwo(3000, 'b');
    m_manager->setScribbleData(pageOne, "1", "doc", "url", "c1", "i1");
    m_manager->setScribbleData(pageTwo, "2", "doc", "url", "c1", "i1");
    m_manager->setCommonData("u1", "volume", "35", true);
    m_manager->setDocSnapShot("snap", "doc", "url", "c1", "i1");
    m_manager.reset();

    // The interrupted write: a process died inside a transaction on the page file.
    SqliteShell::leaveHotJournal(pageDb(), "t_scribble_page_1_1", "c_scribble_raw");
    setStateFile(state);

    m_manager = std::make_unique<zSqliteManager>();
    QVERIFY(open());
    QCOMPARE(m_manager->getScribbleData("1", "doc", "url", "c1", "i1"),
             pagesKept ? pageOne : QByteArray());
    QCOMPARE(m_manager->getScribbleData("2", "doc", "url", "c1", "i1"),
             pagesKept ? pageTwo : QByteArray());
    QCOMPARE(m_manager->_getThePageCount("i1", "c1", "url", "doc", "1"), pagesKept ? 1 : 0);
    QMap<QString, QString> values;
    QVERIFY(m_manager->getCommonData("u1", values));
    QCOMPARE(values.value("volume"), QString("35"));
    QCOMPARE(m_manager->getDocSnapShot("doc", "url", "c1", "i1"), QByteArray("snap"));
    m_manager->uninitialize();

    QCOMPARE(SqliteShell::run(pageDb(), "PRAGMA integrity_check;"), QString("ok"));
    QVERIFY(!QFileInfo::exists(pageDb() + "-journal"));
}

void tst_zSqliteManager::unopenablePageFileLeavesEverythingClosed()
{
    QVERIFY(QDir().mkpath(pageDb())); // a folder where the file should be
    LogCapture log;
    QVERIFY(!open());
    QVERIFY(!m_manager->isOpened());
    QVERIFY(log.contains("open-db-failed-dbScribble-"));
    QVERIFY(!QFileInfo::exists(commonDb()));

    m_manager->setScribbleData("12345", "1", "doc", "url", "c1", "i1");
    QVERIFY(m_manager->getScribbleData("1", "doc", "url", "c1", "i1").isEmpty());
    QVERIFY(m_manager->getEntireDocScribbleData("doc", "url", "c1", "i1").isEmpty());
    m_manager->setCommonData("u1", "k", "v", true);
    m_manager->setCommonDataForClass("c1", "k", "v", true);
    m_manager->setWhiteBoardStartIndex(3, "c1", "i1");
    QCOMPARE(m_manager->getWhiteBoardStartIndex("c1", "i1"), 0);
    QMap<QString, QString> values{{"kept", "as passed"}};
    QVERIFY(!m_manager->getCommonData("u1", values));
    QVERIFY(values.isEmpty());
    ClassDocListSqlData record;
    QVERIFY(!m_manager->getDocListForClass("i1", "c1", record));
    QVERIFY(!QFileInfo::exists(commonDb()));
}

void tst_zSqliteManager::damagedFilesAreMovedAside_data()
{
    // How the file named in "target" is left before the start.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("movedAside");
    QTest::newRow("page-random-bytes") << "page"
                                       << "random" << true;
    QTest::newRow("common-random-bytes") << "common"
                                         << "random" << true;
    QTest::newRow("page-truncated") << "page"
                                    << "truncated" << true;
    QTest::newRow("common-truncated") << "common"
                                      << "truncated" << true;
    QTest::newRow("page-empty") << "page"
                                << "empty" << false;
    QTest::newRow("common-empty") << "common"
                                  << "empty" << false;
    QTest::newRow("common-empty-journal") << "common"
                                          << "empty-journal" << false;
}

void tst_zSqliteManager::damagedFilesAreMovedAside()
{
    QFETCH(QString, target);
    QFETCH(QString, damage);
    QFETCH(bool, movedAside);

    // A store with rows in both files, the page file's spread over many pages.
    QVERIFY(open());
    for (int page = 1; page <= 20; ++page)
        m_manager->setScribbleData(QByteArray(3000, char('a' + page % 26)),
                                   QString::number(page),
                                   "doc",
                                   "url",
                                   "c1",
                                   "i1");
    m_manager->setCommonData("u1", "volume", "35", true);
    m_manager->uninitialize();
    m_manager.reset();

    const QString path = target == "page" ? pageDb() : commonDb();
    const QByteArray sound = TestEnvironment::readFile(path);
    QByteArray left = sound;
    if (damage == "random") {
        left = QByteArray(8192, Qt::Uninitialized);
        for (char &byte : left)
            byte = char(QRandomGenerator::global()->bounded(256));
    } else if (damage == "truncated") {
        left = sound.left(sound.size() / 2);
    } else if (damage == "empty") {
        left.clear();
    } else if (damage == "empty-journal") {
        TestEnvironment::writeFile(path + "-journal", QByteArray());
    }
    TestEnvironment::writeFile(path, left);

    LogCapture log;
    m_manager = std::make_unique<zSqliteManager>();
    QVERIFY(open());
    const QStringList aside
            = QDir(dataDir()).entryList({QFileInfo(path).fileName() + ".damaged-*"});
    if (movedAside) {
        QCOMPARE(aside.size(), 1);
        QCOMPARE(TestEnvironment::readFile(dataDir() + aside.first()), left);
        QVERIFY(log.contains("damaged store " + path + " moved aside to " + dataDir()
                             + aside.first()));
    } else {
        QVERIFY2(aside.isEmpty(), qPrintable(aside.join(' ')));
        QVERIFY(!log.contains("damaged store"));
    }
    // The other file is never touched.
    QMap<QString, QString> values;
    QVERIFY(m_manager->getCommonData("u1", values));
    QCOMPARE(values.value("volume"), target == "page" || damage == "empty-journal" ? "35" : "");
    QCOMPARE(m_manager->getScribbleData("7", "doc", "url", "c1", "i1").isEmpty(), target == "page");

    // What is written now reads back after a restart.
    m_manager->setScribbleData("after", "1", "doc", "url", "c2", "i1");
    m_manager->setCommonData("u2", "volume", "60", true);
    QVERIFY(reopen());
    QCOMPARE(m_manager->getScribbleData("1", "doc", "url", "c2", "i1"), QByteArray("after"));
    values.clear();
    QVERIFY(m_manager->getCommonData("u2", values));
    QCOMPARE(values.value("volume"), QString("60"));
    m_manager->uninitialize();
    QCOMPARE(SqliteShell::run(path, "PRAGMA quick_check;"), QString("ok"));
}

void tst_zSqliteManager::cleanupRemovesOverdueRows()
{
    QVERIFY(open());
    m_manager->uninitialize();
    const QString old = secondsAgo(86401);
    const QString recent = secondsAgo(60);
    // Class A has one day-old page beside a fresh one; B has no pages; C only fresh ones.
    SqliteShell::run(
            pageDb(),
            QString("INSERT INTO t_scribble_page_1_1 (c_institution_id, c_class_id, c_doc_url, "
                    "c_doc_name, c_page_id, c_time_last_serial, c_scribble_raw) VALUES "
                    "('i','A','u','d','1','%1',x'01'), ('i','A','u','d','2','%2',x'02'), "
                    "('i','C','u','d','1','%2',x'03');")
                    .arg(old, recent));
    QString common;
    for (const char *cls : {"A", "B", "C"}) {
        common += QString("INSERT INTO t_scribble_doc_1_1 (c_institution_id, c_class_id, "
                          "c_doc_url, "
                          "c_doc_name) VALUES ('i','%1','u','d');"
                          "INSERT INTO t_scribble_class_1_1 (c_institution_id, c_class_id) "
                          "VALUES ('i','%1');")
                          .arg(QLatin1String(cls));
    }
    for (const char *table : {"t_common_ex", "t_common_class_ex"}) {
        common += QString("INSERT INTO %1 VALUES ('o_old0','o','old0','v',0,'%2'), "
                          "('o_old1','o','old1','v',1,'%2'), ('o_null0','o','null0','v',0,NULL), "
                          "('o_new0','o','new0','v',0,'%3');")
                          .arg(QLatin1String(table), old, recent);
    }
    SqliteShell::run(commonDb(), common);

    QVERIFY(reopen());
    m_manager->uninitialize();
    QCOMPARE(SqliteShell::run(pageDb(), "SELECT c_class_id, c_page_id FROM t_scribble_page_1_1;"),
             QString("C|1"));
    QCOMPARE(SqliteShell::run(commonDb(),
                              "SELECT group_concat(c_class_id) FROM (SELECT c_class_id FROM "
                              "t_scribble_doc_1_1 ORDER BY 1);"),
             QString("B,C"));
    QCOMPARE(SqliteShell::run(commonDb(),
                              "SELECT group_concat(c_class_id) FROM (SELECT c_class_id FROM "
                              "t_scribble_class_1_1 ORDER BY 1);"),
             QString("B,C"));
    for (const char *table : {"t_common_ex", "t_common_class_ex"}) {
        QCOMPARE(SqliteShell::run(
                         commonDb(),
                         QString("SELECT group_concat(c_k) FROM (SELECT c_k FROM %1 ORDER BY 1);")
                                 .arg(QLatin1String(table))),
                 QString("new0,null0,old1"));
    }
}

void tst_zSqliteManager::pageRows()
{
    QVERIFY(open());
    m_manager->setScribbleData("first", "1", "A", "url", "c1", "i1");
    SqliteShell::run(pageDb(),
                     QString("UPDATE t_scribble_page_1_1 SET c_time_last_serial='%1';")
                             .arg(secondsAgo(5000)));
    m_manager->setScribbleData("second", "1", "B", "url", "c1", "i1");
    QCOMPARE(m_manager->getScribbleData("1", "", "url", "c1", "i1"), QByteArray("second"));
    const QStringList row
            = SqliteShell::run(pageDb(),
                               "SELECT c_doc_name, c_time_last_serial FROM t_scribble_page_1_1;")
                      .split('|');
    QCOMPARE(row.value(0), QString("A"));
    QVERIFY(qAbs(row.value(1).toLongLong() - QDateTime::currentSecsSinceEpoch()) < 60);

    m_manager->setScribbleData("nameless", "2", "", "url", "c1", "i1");
    QCOMPARE(SqliteShell::run(pageDb(),
                              "SELECT c_doc_name FROM t_scribble_page_1_1 WHERE c_page_id='2';"),
             QString("_"));
    m_manager->setScribbleData("no url", "3", "A", "", "c1", "i1");
    QCOMPARE(SqliteShell::run(pageDb(), "SELECT count(*) FROM t_scribble_page_1_1;"), QString("2"));

    QVERIFY(m_manager->getScribbleData("9", "A", "url", "c1", "i1").isEmpty());
    QVERIFY(m_manager->getEntireDocScribbleData("A", "other", "c1", "i1").isEmpty());
    m_manager->setScribbleData("ten", "10", "A", "doc2", "c1", "i1");
    m_manager->setScribbleData("nine", "9", "A", "doc2", "c1", "i1");
    const QMap<QString, QByteArray> pages
            = m_manager->getEntireDocScribbleData("", "doc2", "c1", "i1");
    QCOMPARE(pages.keys(), QStringList({"10", "9"}));
    QCOMPARE(pages.value("9"), QByteArray("nine"));

    m_manager->uninitialize();
    QVERIFY(m_manager->getScribbleData("1", "A", "url", "c1", "i1").isEmpty());
}

void tst_zSqliteManager::removingADocumentTouchesOnlyThatUrl()
{
    QVERIFY(open());
    for (const char *url : {"gone", "kept"}) {
        m_manager->setScribbleData("page", "1", "doc", url, "c1", "i1");
        m_manager->setScribbleData("page", "2", "doc", url, "c1", "i1");
        m_manager->setDocLastPageId("2", "doc", url, "c1", "i1");
    }
    m_manager->setDocsList("list", "c1", "i1");

    m_manager->deleteDocScribbleData("", "", "c1", "i1");
    QCOMPARE(SqliteShell::run(pageDb(), "SELECT count(*) FROM t_scribble_page_1_1;"), QString("4"));
    m_manager->deleteDocScribbleData("ignored", "gone", "c1", "i1");
    QCOMPARE(SqliteShell::run(pageDb(), "SELECT DISTINCT c_doc_url FROM t_scribble_page_1_1;"),
             QString("kept"));
    QCOMPARE(SqliteShell::run(commonDb(), "SELECT c_doc_url FROM t_scribble_doc_1_1;"),
             QString("kept"));
    QCOMPARE(m_manager->getDocsList("c1", "i1"), QByteArray("list"));
}

void tst_zSqliteManager::singlePageOperations()
{
    QVERIFY(open());
    QCOMPARE(m_manager->_getThePageCount("i1", "c1", "url", "doc", "1"), 0);
    QVERIFY(m_manager->_updateThePage("i1", "c1", "url", "doc", "1", "data"));
    QCOMPARE(m_manager->_getThePageCount("i1", "c1", "url", "doc", "1"), 0);
    QVERIFY(!m_manager->_insertThePage("i1", "c1", "", "doc", "1", "data"));

    QVERIFY(m_manager->_insertThePage("i1", "c1", "url", "", "1", "first"));
    QVERIFY(!m_manager->_insertThePage("i1", "c1", "url", "", "1", "second"));
    QCOMPARE(m_manager->getScribbleData("1", "", "url", "c1", "i1"), QByteArray("first"));
    QCOMPARE(m_manager->_getThePageCount("i1", "c1", "url", "other name", "1"), 1);

    QVERIFY(m_manager->_updateThePage("i1", "c1", "url", "x", "1", "updated"));
    QCOMPARE(m_manager->getScribbleData("1", "", "url", "c1", "i1"), QByteArray("updated"));
    m_manager->_deleteThePage("i1", "c1", "url", "x", "1");
    QCOMPARE(m_manager->_getThePageCount("i1", "c1", "url", "x", "1"), 0);
}

void tst_zSqliteManager::valuesRoundTripVerbatim_data()
{
    QTest::addColumn<bool>("forClass");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QString injection = "x'); DROP TABLE t_common_ex;--";
    const QString quoted = "'\"; DROP TABLE t_common_ex;--";
    for (bool forClass : {false, true}) {
        const char *scope = forClass ? "class" : "user";
        QTest::addRow("%s-injected-value", scope) << forClass << "o1"
                                                  << "k" << injection;
        QTest::addRow("%s-injected-key", scope) << forClass << "o1" << quoted << "v";
        QTest::addRow("%s-injected-owner", scope) << forClass << injection << "k" << quoted;
        QTest::addRow("%s-unicode", scope) << forClass << "o1"
                                           << "音量"
                                           << "七十 \n 70";
    }
}

void tst_zSqliteManager::valuesRoundTripVerbatim()
{
    QFETCH(bool, forClass);
    QFETCH(QString, owner);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QVERIFY(open());
    QMap<QString, QString> values;
    if (forClass) {
        m_manager->setCommonDataForClass(owner, key, value, true);
        QVERIFY(m_manager->getCommonDataForClass(owner, values));
        QVERIFY(m_manager->_exist_class_key(owner, key));
    } else {
        m_manager->setCommonData(owner, key, value, true);
        QVERIFY(m_manager->getCommonData(owner, values));
        QVERIFY(m_manager->_exist_user_key(owner, key));
    }
    QCOMPARE(values, (QMap<QString, QString>{{key, value}}));
    QCOMPARE(SqliteShell::run(commonDb(), "SELECT count(*) FROM sqlite_master WHERE type='table';"),
             QString("7"));
}

void tst_zSqliteManager::userValueRules()
{
    QVERIFY(open());
    m_manager->setCommonData("u1", "vol", "30", false);
    SqliteShell::run(
            commonDb(),
            QString("UPDATE t_common_ex SET c_time_last_serial='%1';").arg(secondsAgo(5000)));
    m_manager->setCommonData("u1", "vol", "40", true);
    const QStringList row = SqliteShell::run(commonDb(),
                                             "SELECT c_user_mainkey, c_user, c_k, c_v, c_expire, "
                                             "c_time_last_serial FROM t_common_ex;")
                                    .split('|');
    QCOMPARE(row.mid(0, 5), QStringList({"u1_vol", "u1", "vol", "40", "1"}));
    QVERIFY(qAbs(row.value(5).toLongLong() - QDateTime::currentSecsSinceEpoch()) < 60);

    LogCapture log;
    m_manager->setCommonData("u1", "vol", "", true);
    QVERIFY(log.contains("setCommonStrData fail,param is invalid,key=vol,value="));
    m_manager->setCommonData("u1", "", "v", true);
    QVERIFY(log.contains("setCommonStrData fail,param is invalid,key=,value=v"));
    QCOMPARE(SqliteShell::run(commonDb(), "SELECT c_v FROM t_common_ex;"), QString("40"));

    m_manager->setCommonData("", "k", "anonymous", false);
    QCOMPARE(
            SqliteShell::run(commonDb(), "SELECT c_user_mainkey FROM t_common_ex WHERE c_user='';"),
            QString("_k"));
}

void tst_zSqliteManager::failedWritesAreWarnedAndReported_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("line");
    QTest::newRow("user") << "t_common_ex"
                          << "zSqliteManager::setCommonData:exec failed";
    QTest::newRow("class") << "t_common_class_ex"
                           << "zSqliteManager::setCommonDataForClass:exec failed";
}

void tst_zSqliteManager::failedWritesAreWarnedAndReported()
{
    QFETCH(QString, table);
    QFETCH(QString, line);
    QVERIFY(open());
    const auto set = [this, &table](const QString &value) {
        return table == "t_common_ex" ? m_manager->setCommonData("u1", "pick", value, true)
                                      : m_manager->setCommonDataForClass("c1", "pick", value, true);
    };
    QVERIFY(set("first"));
    // The file refuses every further write of the table, as a full disk would.
    SqliteShell::run(commonDb(),
                     QString("CREATE TRIGGER no_insert BEFORE INSERT ON %1 BEGIN SELECT "
                             "RAISE(ABORT, 'refused by the file'); END; CREATE TRIGGER no_update "
                             "BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'refused by the "
                             "file'); END;")
                             .arg(table));
    LogCapture log;
    QVERIFY(!set("second"));
    QCOMPARE(log.count(line, QtWarningMsg), 1);
    QCOMPARE(log.count("refused by the file", QtWarningMsg), 1);
}

void tst_zSqliteManager::classValueRules()
{
    QVERIFY(open());
    LogCapture log;
    m_manager->setCommonDataForClass("c1", "empty", "", false);
    QMap<QString, QString> values;
    QVERIFY(m_manager->getCommonDataForClass("c1", values));
    QVERIFY(values.contains("empty"));
    QCOMPARE(values.value("empty"), QString(""));

    m_manager->setCommonDataForClass("", "k", "v", false);
    QVERIFY(log.messages().isEmpty());
    m_manager->setCommonDataForClass("c1", "", "v", false);
    QVERIFY(log.contains("setCommonDataForClass fail,param is invalid,key=,value=v"));
    QCOMPARE(SqliteShell::run(commonDb(), "SELECT c_class_mainkey FROM t_common_class_ex;"),
             QString("c1_empty"));
}

void tst_zSqliteManager::readersOfMissingOwners()
{
    QMap<QString, QString> values{{"kept", "as passed"}};
    QVERIFY(!m_manager->getCommonData("u1", values)); // not open yet: the statement fails
    QVERIFY(values.isEmpty());

    QVERIFY(open());
    values = {{"kept", "as passed"}};
    QVERIFY(!m_manager->getCommonData("", values));
    QVERIFY(!m_manager->getCommonDataForClass("", values));
    QCOMPARE(values.size(), 1);
    QVERIFY(m_manager->getCommonData("nobody", values));
    QVERIFY(values.isEmpty());
    values = {{"kept", "as passed"}};
    QVERIFY(m_manager->getCommonDataForClass("no class", values));
    QVERIFY(values.isEmpty());
    QVERIFY(!m_manager->_exist_user_key("", "k"));
    QVERIFY(!m_manager->_exist_class_key("c1", ""));
}

void tst_zSqliteManager::documentAndClassFields()
{
    QVERIFY(open());
    // Document rows are matched by url: the first name stays.
    m_manager->setDocSnapShot("snap", "A", "url", "c1", "i1");
    m_manager->setDocBackupUrl("http://backup", "B", "url", "c1", "i1");
    m_manager->setDocLastPageId("7", "C", "url", "c1", "i1");
    QCOMPARE(SqliteShell::run(commonDb(),
                              "SELECT c_doc_name, c_page_id_last, c_doc_snapshot, c_doc_backup_url "
                              "FROM t_scribble_doc_1_1;"),
             QString("A|7|snap|http://backup"));
    QCOMPARE(m_manager->getDocSnapShot("", "url", "c1", "i1"), QByteArray("snap"));
    QCOMPARE(m_manager->getDocBackupUrl("", "url", "c1", "i1"), QString("http://backup"));
    QCOMPARE(m_manager->getDocLastPageId("", "url", "c1", "i1"), QString("7"));
    QVERIFY(m_manager->_exist_doc("i1", "c1", "url", "any name"));
    QVERIFY(!m_manager->_exist_doc("i1", "c1", "", "A"));

    m_manager->setDocBackupUrl("http://b", "", "nameless", "c1", "i1");
    QCOMPARE(SqliteShell::run(
                     commonDb(),
                     "SELECT c_doc_name FROM t_scribble_doc_1_1 WHERE c_doc_url='nameless';"),
             QString("_"));
    m_manager->setDocSnapShot("snap", "A", "", "c1", "i1");
    QCOMPARE(SqliteShell::run(commonDb(), "SELECT count(*) FROM t_scribble_doc_1_1;"),
             QString("2"));
    QVERIFY(m_manager->getDocLastPageId("A", "", "c1", "i1").isEmpty());

    // The class row.
    QCOMPARE(m_manager->getWhiteBoardStartIndex("c1", "i1"), 0);
    QVERIFY(!m_manager->_exist_class("i1", "c1"));
    m_manager->setWhiteBoardStartIndex(4, "c1", "i1");
    QVERIFY(m_manager->_exist_class("i1", "c1"));
    QCOMPARE(m_manager->getWhiteBoardStartIndex("c1", "i1"), 4);
    QVERIFY(m_manager->getDocsList("c1", "i1").isEmpty());
    QVERIFY(m_manager->getDefaultDocUrl("c1", "i1").isEmpty());
    m_manager->setDefaultDocUrl("http://doc", "c1", "i1");
    m_manager->setDefaultDocUrl("", "c1", "i1");
    QCOMPARE(m_manager->getDefaultDocUrl("c1", "i1"), QString("http://doc"));
    m_manager->setDefaultDocName("name", "c1", "i1");
    m_manager->setDefaultDocName("", "c1", "i1");
    QCOMPARE(SqliteShell::run(commonDb(),
                              "SELECT quote(c_default_doc_name), c_whiteboard_max_index, count(*) "
                              "FROM t_scribble_class_1_1;"),
             QString("''|4|1"));
}

void tst_zSqliteManager::loadersAppendAndKeepDefaults()
{
    QVERIFY(open());
    ClassDocListSqlData record;
    record.defaultDocName = "as passed";
    QVERIFY(m_manager->getDocListForClass("i1", "c1", record));
    QCOMPARE(record.defaultDocName, QString("as passed"));
    QVERIFY(record.classId.isEmpty());
    QVERIFY(!m_manager->getDocListForClass("", "c1", record));

    m_manager->setDocsList("bytes", "c1", "i1");
    m_manager->setWhiteBoardStartIndex(9, "c1", "i1");
    m_manager->setDefaultDocUrl("u2", "c1", "i1");
    QVERIFY(m_manager->getDocListForClass("i1", "c1", record));
    QCOMPARE(record.institutionId, QString("i1"));
    QCOMPARE(record.classId, QString("c1"));
    QCOMPARE(record.docList, QByteArray("bytes"));
    QCOMPARE(record.whiteboardStartIndex, 9);
    QCOMPARE(record.defaultDocUrl, QString("u2"));
    QVERIFY(record.defaultDocName.isEmpty());

    m_manager->setDocSnapShot("s1", "d1", "u1", "c1", "i1");
    m_manager->setDocBackupUrl("b2", "d2", "u2", "c1", "i1");
    m_manager->setDocSnapShot("other class", "d1", "u1", "c2", "i1");
    QVector<DocInfoSqlData> docs(1);
    docs[0].docUrl = "already there";
    QVERIFY(m_manager->getDocsInfoForClass("i1", "c1", docs));
    QCOMPARE(docs.size(), 3);
    QCOMPARE(docs.at(0).docUrl, QString("already there"));
    QCOMPARE(docs.at(1).docUrl, QString("u1"));
    QCOMPARE(docs.at(1).docName, QString("d1"));
    QCOMPARE(docs.at(1).snapshot, QByteArray("s1"));
    QVERIFY(docs.at(1).lastPageId.isEmpty());
    QVERIFY(docs.at(1).backupUrl.isEmpty());
    QCOMPARE(docs.at(2).backupUrl, QString("b2"));
    QCOMPARE(docs.at(2).classId, QString("c1"));
    QVERIFY(docs.at(2).pageData.isEmpty());
    QVERIFY(!m_manager->getDocsInfoForClass("i1", "", docs));
}

void tst_zSqliteManager::emptyOperationsKeepNothing()
{
    QVERIFY(open());
    m_manager->setTimeOfJoin("c1", "i1", "123");
    m_manager->setTimeOfLastSerialize("p", "d", "u", "c1", "i1", "123");
    m_manager->setTimeOfLastUnserialize("p", "d", "u", "c1", "i1", "123");
    QVERIFY(m_manager->getTimeOfJoin("c1", "i1").isEmpty());
    QVERIFY(m_manager->getTimeOfLastSerialize("p", "d", "u", "c1", "i1").isEmpty());
    QVERIFY(m_manager->getTimeOfLastUnserialize("p", "d", "u", "c1", "i1").isEmpty());

    m_manager->enableAllSendMsessage("c1", "u1", "s", true);
    QVERIFY(!m_manager->isEnableAllSendMsessage("c1", "u1", "s"));
    m_manager->setLastExperienceLessonScenario("u1", "smallClass");
    QVERIFY(m_manager->getLastExperienceLessonScenario("u1").isEmpty());
    QString classId = "a", type = "b", scenario = "c";
    int status = 7;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1),
                    end = QDateTime::fromSecsSinceEpoch(2);
    QDateTime startOut = start, endOut = end;
    QCOMPARE(m_manager->getExperienceLessonByUserID(
                     "u1", classId, type, scenario, status, startOut, endOut),
             -1);
    QCOMPARE(QStringList({classId, type, scenario}), QStringList({"a", "b", "c"}));
    QCOMPARE(status, 7);
    QCOMPARE(startOut, start);
    QCOMPARE(endOut, end);
    QCOMPARE(SqliteShell::run(commonDb(), "SELECT count(*) FROM t_temp_lesson;"), QString("0"));
}

void tst_zSqliteManager::oneManagerForConcurrentFirstCalls()
{
    std::atomic<bool> go{false};
    std::vector<zSqliteManager *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&go, &seen, i] {
            while (!go.load())
                std::this_thread::yield();
            seen[i] = getSqliteMgr();
        });
    }
    go = true;
    for (std::thread &thread : threads)
        thread.join();
    QVERIFY(seen.front());
    for (zSqliteManager *manager : seen)
        QCOMPARE(manager, seen.front());
    QCOMPARE(getSqliteMgr(), seen.front());
}

void tst_zSqliteManager::configReadsAbsentKeysAsMinusOne()
{
    Config config;
    QVERIFY(!config.getValue("datastate", "state").isValid());
    config.setValue("datastate", "state", 1); // no file yet: dropped

    const QString path = TestEnvironment::freshDir("config") + "/state.ini";
    config.init(path);
    QCOMPARE(config.getValue("datastate", "state"), QVariant(-1));
    config.setValue("datastate", "state", int(Config::SERIA_WRITING));
    config.sync();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[datastate]\nstate=0\n"));
    QCOMPARE(config.getValue("datastate", "state").toInt(), 0);
}

QTEST_GUILESS_MAIN(tst_zSqliteManager)

#include "tst_zsqlitemanager.moc"
