#include "zsqlitemanager.h"

#include "utils/standardpath/standardpath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <initializer_list>

Q_LOGGING_CATEGORY(lcSqlite, "classdesk.store")

namespace {

const char kScribbleConnection[] = "serialization";
const char kCommonConnection[] = "commonserializetion";
const char kScribbleFile[] = "serialization.data";
const char kCommonFile[] = "commonserializetion.data";
const char kStateFile[] = "serialization_state.ini";
const char kStateGroup[] = "datastate";
const char kStateKey[] = "state";

const qint64 kOverdueSecs = 86400;

// Tables.
const QLatin1String TB_CLASS("t_scribble_class_1_1");
const QLatin1String TB_PAGE("t_scribble_page_1_1");
const QLatin1String TB_DOC("t_scribble_doc_1_1");
const QLatin1String TB_TEMP_LESSON("t_temp_lesson");
const QLatin1String TB_TEMP_LESSON_SETTING("t_temp_lesson_setting");
const QLatin1String TB_TEMP_LESSON_CHAT_LOG("t_temp_lesson_chat_log");
const QLatin1String TB_COMMON("t_common_ex");
const QLatin1String TB_COMMON_CLASS("t_common_class_ex");

// Columns.
const QLatin1String C_INSTITUTION_ID("c_institution_id");
const QLatin1String C_CLASS_ID("c_class_id");
const QLatin1String C_DOC_LIST("c_doc_list");
const QLatin1String C_WHITEBOARD_MAX_INDEX("c_whiteboard_max_index");
const QLatin1String C_DEFAULT_DOC_URL("c_default_doc_url");
const QLatin1String C_DEFAULT_DOC_NAME("c_default_doc_name");
const QLatin1String C_TIME_JOIN("c_time_join");
const QLatin1String C_DOC_URL("c_doc_url");
const QLatin1String C_DOC_NAME("c_doc_name");
const QLatin1String C_PAGE_ID("c_page_id");
const QLatin1String C_TIME_LAST_SERIAL("c_time_last_serial");
const QLatin1String C_TIME_LAST_UNSERIAL("c_time_last_unserial");
const QLatin1String C_TIME_CLASS_START("c_time_class_start");
const QLatin1String C_SCRIBBLE_RAW("c_scribble_raw");
const QLatin1String C_PAGE_ID_LAST("c_page_id_last");
const QLatin1String C_DOC_SNAPSHOT("c_doc_snapshot");
const QLatin1String C_DOC_BACKUP_URL("c_doc_backup_url");
const QLatin1String C_CLASS_SCENARIO("c_class_scenario");
const QLatin1String C_USER_ID("c_user_id");
const QLatin1String C_CLASS_TYPE("c_class_type");
const QLatin1String C_CLASS_STATUS("c_class_status");
const QLatin1String C_CLASS_START_TIME("c_class_start_time");
const QLatin1String C_CLASS_END_TIME("c_class_end_time");
const QLatin1String C_CLASS_PUBLISH_MESSAGE("c_class_publish_message");
const QLatin1String C_CLASS_IS_DISABLE_ALL_MESSAGE("c_class_is_disable_all_message");
const QLatin1String C_LESSON_ID("c_lesson_id");
const QLatin1String C_CLASS_CHAT_TEXT("c_class_chat_text");
const QLatin1String C_USER_MAINKEY("c_user_mainkey");
const QLatin1String C_USER("c_user");
const QLatin1String C_K("c_k");
const QLatin1String C_V("c_v");
const QLatin1String C_EXPIRE("c_expire");
const QLatin1String C_CLASS_MAINKEY("c_class_mainkey");
const QLatin1String C_CLASS("c_class");

// Writes a whole page row, bound in column order; verb is INSERT or REPLACE.
QString writePageRow(QLatin1String verb)
{
    return QStringLiteral("%1 INTO %2 (%3,%4,%5,%6,%7,%8,%9) VALUES (?, ?, ?, ?, ?, ?, ?);")
            .arg(verb,
                 TB_PAGE,
                 C_INSTITUTION_ID,
                 C_CLASS_ID,
                 C_DOC_URL,
                 C_DOC_NAME,
                 C_PAGE_ID,
                 C_SCRIBBLE_RAW,
                 C_TIME_LAST_SERIAL);
}

// Prepares the statement on the query's connection, binds the values in order
// and runs it.
bool run(QSqlQuery &query, const QString &statement, std::initializer_list<QVariant> values = {})
{
    if (!query.prepare(statement))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

// A text for a TEXT column: a null QString would be bound as SQL NULL, which the
// NOT NULL columns refuse although the caller meant an empty text.
QVariant zsqlitemanagerText(const QString &value)
{
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

QString docNameOrPlaceholder(const QString &docName)
{
    return docName.isEmpty() ? QStringLiteral("_") : docName;
}

QString dataFolder()
{
    QString appData;
    StandardPath::getAppDataDir(appData);
    return QStringLiteral("%1/data/").arg(appData);
}

// SQLite opens any file lazily: a file that is not a database, or one cut
// short, only fails at its first statements. The quick check reads it whole.
bool isSoundDatabase(QSqlDatabase &db, QString *problem)
{
    QSqlQuery query(db);
    if (!run(query, QStringLiteral("PRAGMA quick_check;"))) {
        *problem = query.lastError().text();
        return false;
    }
    QStringList findings;
    while (query.next())
        findings << query.value(0).toString();
    if (findings == QStringList{QStringLiteral("ok")})
        return true;
    *problem = findings.join(QStringLiteral("; "));
    return false;
}

// Moves the file, with the journal files SQLite keeps beside it, to a dated
// name beside it; false when it stays in the way.
bool moveAside(const QString &path, QString *asidePath)
{
    const QString stem = path + QStringLiteral(".damaged-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    *asidePath = stem;
    for (int n = 2; QFileInfo::exists(*asidePath); ++n)
        *asidePath = stem + QLatin1Char('-') + QString::number(n);
    // A journal left beside the file belongs to it: SQLite would play it
    // back into the new file.
    for (const char *suffix : {"-journal", "-wal", "-shm", ""}) {
        const QString from = path + QLatin1String(suffix);
        if (QFileInfo::exists(from) && !QFile::rename(from, *asidePath + QLatin1String(suffix))
            && !QFile::remove(from)) {
            return false;
        }
    }
    return true;
}

// Forgets a connection made by an earlier initialize (the program opens once;
// tests open again on a new worker thread).
void dropConnection(QSqlDatabase &db)
{
    const QString name = db.connectionName();
    if (name.isEmpty())
        return;
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

bool openConnection(QSqlDatabase &db, const char *connection, const QString &path)
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(connection));
    db.setDatabaseName(path);
    return db.open();
}

// Opens the file; one that SQLite refuses is moved aside and made afresh, so
// that a damaged store costs its rows and not every later write.
bool openSoundConnection(QSqlDatabase &db, const char *connection, const QString &path)
{
    if (!openConnection(db, connection, path))
        return false;
    QString problem;
    if (isSoundDatabase(db, &problem))
        return true;
    dropConnection(db);
    QString asidePath;
    if (!moveAside(path, &asidePath)) {
        qCCritical(lcSqlite,
                   "zSqliteManager: damaged store %s cannot be moved aside (%s)",
                   qUtf8Printable(path),
                   qUtf8Printable(problem));
        return false;
    }
    qCWarning(lcSqlite,
              "zSqliteManager: damaged store %s moved aside to %s, a new one is made (%s)",
              qUtf8Printable(path),
              qUtf8Printable(asidePath),
              qUtf8Printable(problem));
    return openConnection(db, connection, path);
}

// The two key/value tables differ only in names and log texts.
struct KeyValueTable
{
    QLatin1String table;
    QLatin1String mainKey;
    QLatin1String owner;
    const char *readFailed; // null: a failed read is not logged
    const char *existFailed;
    const char *writeFailed;
};

const KeyValueTable kUserValues{TB_COMMON,
                                C_USER_MAINKEY,
                                C_USER,
                                nullptr,
                                "zSqliteManager::_exist_user_key:exec failed",
                                "zSqliteManager::setCommonData:exec failed"};
const KeyValueTable kClassValues{TB_COMMON_CLASS,
                                 C_CLASS_MAINKEY,
                                 C_CLASS,
                                 "zSqliteManager::getCommonDataForClass:exec failed",
                                 "zSqliteManager::_exist_class_key:exec failed",
                                 "zSqliteManager::setCommonDataForClass:exec failed"};

QString mainKeyOf(const QString &ownerId, const QString &key)
{
    return ownerId + QLatin1Char('_') + key;
}

bool readKeyValues(const QSqlDatabase &db,
                   const KeyValueTable &table,
                   const QString &ownerId,
                   QMap<QString, QString> &values)
{
    if (ownerId.isEmpty())
        return false;
    values.clear();
    QSqlQuery query(db);
    if (!run(query,
             QStringLiteral("SELECT %1,%2 FROM %3 WHERE %4=?;")
                     .arg(C_K, C_V, table.table, table.owner),
             {ownerId})) {
        if (table.readFailed)
            qCDebug(lcSqlite, "%s", table.readFailed);
        return false;
    }
    while (query.next())
        values.insert(query.value(0).toString(), query.value(1).toString());
    return true;
}

bool keyValueExists(const QSqlDatabase &db,
                    const KeyValueTable &table,
                    const QString &ownerId,
                    const QString &key)
{
    if (ownerId.isEmpty() || key.isEmpty())
        return false;
    QSqlQuery query(db);
    if (!run(query,
             QStringLiteral("SELECT %1 FROM %2 WHERE %1=?;").arg(table.mainKey, table.table),
             {mainKeyOf(ownerId, key)})) {
        qCDebug(lcSqlite, "%s", table.existFailed);
        return false;
    }
    return query.next();
}

// False, with a warning naming the table's write and SQLite's error, when the
// value did not reach the file.
bool writeKeyValue(const QSqlDatabase &db,
                   const KeyValueTable &table,
                   const QString &ownerId,
                   const QString &key,
                   const QString &value,
                   bool neverExpire,
                   const QString &now)
{
    const QString mainKey = mainKeyOf(ownerId, key);
    const int expire = neverExpire ? 1 : 0;
    QSqlQuery query(db);
    bool ok;
    if (keyValueExists(db, table, ownerId, key)) {
        ok = run(query,
                 QStringLiteral("UPDATE %1 SET %2=?, %3=?, %4=? WHERE %5=?;")
                         .arg(table.table, C_V, C_EXPIRE, C_TIME_LAST_SERIAL, table.mainKey),
                 {zsqlitemanagerText(value), expire, now, mainKey});
    } else {
        ok = run(query,
                 QStringLiteral("REPLACE INTO %1 (%2,%3,%4,%5,%6,%7) VALUES (?, ?, ?, ?, ?, ?);")
                         .arg(table.table,
                              table.mainKey,
                              table.owner,
                              C_K,
                              C_V,
                              C_EXPIRE,
                              C_TIME_LAST_SERIAL),
                 {mainKey,
                  zsqlitemanagerText(ownerId),
                  key,
                  zsqlitemanagerText(value),
                  expire,
                  now});
    }
    if (!ok)
        qCWarning(lcSqlite).noquote() << table.writeFailed << query.lastError().text();
    return ok;
}

// --- single fields of class rows and document rows ---------------------------

bool classRowExists(const QSqlDatabase &db, const QString &instId, const QString &classId)
{
    QSqlQuery query(db);
    return run(query,
               QStringLiteral("SELECT %1 FROM %2 WHERE %3=? AND %1=?;")
                       .arg(C_CLASS_ID, TB_CLASS, C_INSTITUTION_ID),
               {zsqlitemanagerText(instId), zsqlitemanagerText(classId)})
           && query.next();
}

void setClassField(const QSqlDatabase &db,
                   QLatin1String column,
                   const QVariant &value,
                   const QString &classId,
                   const QString &instId)
{
    QSqlQuery query(db);
    if (classRowExists(db, instId, classId)) {
        run(query,
            QStringLiteral("UPDATE %1 SET %2=? WHERE %3=? AND %4=?;")
                    .arg(TB_CLASS, column, C_INSTITUTION_ID, C_CLASS_ID),
            {value, zsqlitemanagerText(instId), zsqlitemanagerText(classId)});
    } else {
        run(query,
            QStringLiteral("REPLACE INTO %1 (%2,%3,%4) VALUES (?, ?, ?);")
                    .arg(TB_CLASS, C_INSTITUTION_ID, C_CLASS_ID, column),
            {zsqlitemanagerText(instId), zsqlitemanagerText(classId), value});
    }
}

QVariant classField(const QSqlDatabase &db,
                    QLatin1String column,
                    const QString &classId,
                    const QString &instId)
{
    QSqlQuery query(db);
    if (run(query,
            QStringLiteral("SELECT %1 FROM %2 WHERE %3=? AND %4=?;")
                    .arg(column, TB_CLASS, C_INSTITUTION_ID, C_CLASS_ID),
            {zsqlitemanagerText(instId), zsqlitemanagerText(classId)})
        && query.next()) {
        return query.value(0);
    }
    return {};
}

bool docRowExists(const QSqlDatabase &db,
                  const QString &instId,
                  const QString &classId,
                  const QString &docUrl)
{
    if (docUrl.isEmpty())
        return false;
    QSqlQuery query(db);
    return run(query,
               QStringLiteral("SELECT %1 FROM %2 WHERE %3=? AND %1=? AND %4=?;")
                       .arg(C_CLASS_ID, TB_DOC, C_INSTITUTION_ID, C_DOC_URL),
               {zsqlitemanagerText(instId), zsqlitemanagerText(classId), docUrl})
           && query.next();
}

void setDocField(const QSqlDatabase &db,
                 QLatin1String column,
                 const QVariant &value,
                 const QString &docName,
                 const QString &docUrl,
                 const QString &classId,
                 const QString &instId)
{
    QSqlQuery query(db);
    if (docRowExists(db, instId, classId, docUrl)) {
        run(query,
            QStringLiteral("UPDATE %1 SET %2=? WHERE %3=? AND %4=? AND %5=?;")
                    .arg(TB_DOC, column, C_INSTITUTION_ID, C_CLASS_ID, C_DOC_URL),
            {value, zsqlitemanagerText(instId), zsqlitemanagerText(classId), docUrl});
    } else {
        run(query,
            QStringLiteral("REPLACE INTO %1 (%2,%3,%4,%5,%6) VALUES (?, ?, ?, ?, ?);")
                    .arg(TB_DOC, C_INSTITUTION_ID, C_CLASS_ID, C_DOC_URL, C_DOC_NAME, column),
            {zsqlitemanagerText(instId),
             zsqlitemanagerText(classId),
             docUrl,
             docNameOrPlaceholder(docName),
             value});
    }
}

QVariant docField(const QSqlDatabase &db,
                  QLatin1String column,
                  const QString &docUrl,
                  const QString &classId,
                  const QString &instId)
{
    QSqlQuery query(db);
    if (run(query,
            QStringLiteral("SELECT %1 FROM %2 WHERE %3=? AND %4=? AND %5=?;")
                    .arg(column, TB_DOC, C_INSTITUTION_ID, C_CLASS_ID, C_DOC_URL),
            {zsqlitemanagerText(instId), zsqlitemanagerText(classId), docUrl})
        && query.next()) {
        return query.value(0);
    }
    return {};
}

} // namespace

zSqliteManager::zSqliteManager(QObject *parent)
    : QObject(parent)
{}

zSqliteManager::~zSqliteManager()
{
    dropConnection(m_dbScribble);
    dropConnection(m_dbCommon);
}

bool zSqliteManager::initialize()
{
    dropConnection(m_dbScribble);
    dropConnection(m_dbCommon);
    m_opened = false;

    const QString folder = dataFolder();
    QDir().mkpath(folder);
    // Before the page file is opened: emptying it under an open connection
    // would let SQLite replay a hot journal of the interrupted write into it.
    initConfig(folder);

    if (!openSoundConnection(
                m_dbScribble, kScribbleConnection, folder + QLatin1String(kScribbleFile))) {
        qCCritical(lcSqlite,
                   "open-db-failed-dbScribble-%s",
                   qUtf8Printable(m_dbScribble.lastError().text()));
        return false;
    }
    if (!openSoundConnection(m_dbCommon, kCommonConnection, folder + QLatin1String(kCommonFile))) {
        qCCritical(lcSqlite,
                   "open-db-failed-dbCommon-%s",
                   qUtf8Printable(m_dbCommon.lastError().text()));
        return false;
    }
    m_opened = true;
    const bool tablesReady = checkTables();
    deleteAllOverdueRecord();
    return tablesReady;
}

bool zSqliteManager::uninitialize()
{
    if (m_dbScribble.isOpen())
        m_dbScribble.close();
    if (m_dbCommon.isOpen())
        m_dbCommon.close();
    m_opened = false;
    return true;
}

void zSqliteManager::resetState(Config::SERIA_STATE state)
{
    m_config.setValue(QLatin1String(kStateGroup), QLatin1String(kStateKey), int(state));
    // On disk at once: the state guards the write that follows, and a deferred
    // write would be lost when the program stops or crashes.
    m_config.sync();
}

void zSqliteManager::initConfig(const QString &folder)
{
    m_config.init(folder + QLatin1String(kStateFile));
    const int state
            = m_config.getValue(QLatin1String(kStateGroup), QLatin1String(kStateKey)).toInt();
    if (state == -1 || state == Config::SERIA_DONE)
        return;
    // A write did not finish: the page file may be damaged. Its rows are
    // dropped; the common file is kept.
    qCWarning(lcSqlite,
              "zSqliteManager::initConfig:unfinished write (state %d), page file emptied",
              state);
    const QString pageFile = folder + QLatin1String(kScribbleFile);
    for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString path = pageFile + QLatin1String(suffix);
        if (QFile::exists(path) && !QFile::remove(path))
            qCWarning(
                    lcSqlite, "zSqliteManager::initConfig:cannot remove %s", qUtf8Printable(path));
    }
}

bool zSqliteManager::checkTables()
{
    const struct
    {
        QSqlDatabase &db;
        QString statement;
        // An error that only says the step was done before.
        QString doneBefore = {};
    } steps[] = {
            {m_dbCommon,
             QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS %1 (%2 TEXT NOT NULL, %3 TEXT NOT NULL, %4 BLOB, "
                     "%5 INTERGER DEFAULT 0, %6 TEXT, %7 TEXT, %8 TEXT, PRIMARY KEY (%2 ASC, %3 "
                     "ASC));")
                     .arg(TB_CLASS,
                          C_INSTITUTION_ID,
                          C_CLASS_ID,
                          C_DOC_LIST,
                          C_WHITEBOARD_MAX_INDEX,
                          C_DEFAULT_DOC_URL,
                          C_DEFAULT_DOC_NAME,
                          C_TIME_JOIN)},
            {m_dbScribble,
             QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS %1 (%2 TEXT NOT NULL, %3 TEXT NOT NULL, %4 TEXT "
                     "NOT "
                     "NULL, "
                     "%5 TEXT NOT NULL, %6 TEXT NOT NULL DEFAULT 0, %7 TEXT, %8 TEXT, %9 TEXT, %10 "
                     "BLOB, "
                     "PRIMARY KEY (%2 ASC, %3 ASC, %4 ASC, %5 ASC, %6 ASC));")
                     .arg(TB_PAGE,
                          C_INSTITUTION_ID,
                          C_CLASS_ID,
                          C_DOC_URL,
                          C_DOC_NAME,
                          C_PAGE_ID,
                          C_TIME_LAST_SERIAL,
                          C_TIME_LAST_UNSERIAL,
                          C_TIME_CLASS_START,
                          C_SCRIBBLE_RAW)},
            {m_dbCommon,
             QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS %1 (%2 TEXT NOT NULL, %3 TEXT NOT NULL, %4 TEXT "
                     "NOT "
                     "NULL, "
                     "%5 TEXT NOT NULL, %6 TEXT, %7 BLOB, PRIMARY KEY (%2 ASC, %3 ASC, %4 ASC, %5 "
                     "ASC));")
                     .arg(TB_DOC,
                          C_INSTITUTION_ID,
                          C_CLASS_ID,
                          C_DOC_URL,
                          C_DOC_NAME,
                          C_PAGE_ID_LAST,
                          C_DOC_SNAPSHOT)},
            // Fails without effect once the column exists.
            {m_dbCommon,
             QStringLiteral("ALTER TABLE %1 ADD %2 TEXT;").arg(TB_DOC, C_DOC_BACKUP_URL),
             QStringLiteral("duplicate column name")},
            {m_dbCommon,
             QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS %1 (%2 TEXT NOT NULL, %3 CHAR(100) NOT NULL, "
                     "%4 TEXT NOT NULL, %5 TEXT NOT NULL, %6 int NOT NULL, %7 CHAR(25) DEFAULT "
                     "\"\", "
                     "%8 CHAR(25) DEFAULT \"\", %9 TEXT DEFAULT \"\", %10 int DEFAULT 0, "
                     "PRIMARY KEY (%2 ASC, %3 ASC));")
                     .arg(TB_TEMP_LESSON,
                          C_CLASS_ID,
                          C_CLASS_SCENARIO,
                          C_USER_ID,
                          C_CLASS_TYPE,
                          C_CLASS_STATUS,
                          C_CLASS_START_TIME,
                          C_CLASS_END_TIME,
                          C_CLASS_PUBLISH_MESSAGE,
                          C_CLASS_IS_DISABLE_ALL_MESSAGE)},
            {m_dbCommon,
             QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS %1 (%2 TEXT NOT NULL, %3 CHAR(100) NOT NULL, "
                     "PRIMARY KEY (%2 ASC));")
                     .arg(TB_TEMP_LESSON_SETTING, C_USER_ID, C_CLASS_SCENARIO)},
            {m_dbCommon,
             QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS %1 (%2 CHAR(30) NOT NULL, %3 TEXT NOT NULL, "
                     "%4 CHAR(100) NOT NULL, %5 TEXT NOT NULL, PRIMARY KEY (%2 ASC, %3 ASC, %4 "
                     "ASC));")
                     .arg(TB_TEMP_LESSON_CHAT_LOG,
                          C_LESSON_ID,
                          C_USER_ID,
                          C_CLASS_SCENARIO,
                          C_CLASS_CHAT_TEXT)},
            {m_dbCommon,
             QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 TEXT NOT NULL, %3 TEXT NOT NULL, %4 "
                            "TEXT NOT "
                            "NULL, "
                            "%5 TEXT NOT NULL, %6 int DEFAULT 0, %7 TEXT, PRIMARY KEY (%2 ASC));")
                     .arg(TB_COMMON,
                          C_USER_MAINKEY,
                          C_USER,
                          C_K,
                          C_V,
                          C_EXPIRE,
                          C_TIME_LAST_SERIAL)},
            {m_dbCommon,
             QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 TEXT NOT NULL, %3 TEXT NOT NULL, %4 "
                            "TEXT NOT "
                            "NULL, "
                            "%5 TEXT, %6 int DEFAULT 0, %7 TEXT, PRIMARY KEY (%2 ASC));")
                     .arg(TB_COMMON_CLASS,
                          C_CLASS_MAINKEY,
                          C_CLASS,
                          C_K,
                          C_V,
                          C_EXPIRE,
                          C_TIME_LAST_SERIAL)},
    };
    bool allOk = true;
    bool lastOk = false;
    for (const auto &step : steps) {
        QSqlQuery query(step.db);
        lastOk = run(query, step.statement);
        const QString error = query.lastError().text();
        if (lastOk || (!step.doneBefore.isEmpty() && error.contains(step.doneBefore)))
            continue;
        allOk = false;
        qCCritical(lcSqlite,
                   "zSqliteManager::checkTables: %s failed: %s",
                   qUtf8Printable(step.statement),
                   qUtf8Printable(error));
    }
    if (!lastOk)
        qCDebug(lcSqlite, "sql-test:create TB_NAME_COMMON_CLASS failed");
    return allOk;
}

void zSqliteManager::deleteAllOverdueRecord()
{
    // 64-bit: a 32-bit cutoff would stop every clean-up in 2038.
    const QString cutoff = QString::number(QDateTime::currentSecsSinceEpoch() - kOverdueSecs);

    QVector<QPair<QString, QString>> classes;
    {
        QSqlQuery query(m_dbScribble);
        if (run(query,
                QStringLiteral("SELECT %1,%2 FROM %3 WHERE %4 < ?;")
                        .arg(C_INSTITUTION_ID, C_CLASS_ID, TB_PAGE, C_TIME_LAST_SERIAL),
                {cutoff})) {
            while (query.next()) {
                const QPair<QString, QString> ids(query.value(0).toString(),
                                                  query.value(1).toString());
                if (!classes.contains(ids))
                    classes.append(ids);
            }
        }
    }
    // A class with one day-old page loses all its pages, documents and its row.
    const struct
    {
        QSqlDatabase &db;
        QLatin1String table;
    } classTables[] = {{m_dbScribble, TB_PAGE}, {m_dbCommon, TB_DOC}, {m_dbCommon, TB_CLASS}};
    for (const auto &target : classTables) {
        for (const auto &ids : classes) {
            QSqlQuery query(target.db);
            run(query,
                QStringLiteral("DELETE FROM %1 WHERE %2=? AND %3=?;")
                        .arg(target.table, C_INSTITUTION_ID, C_CLASS_ID),
                {ids.first, ids.second});
        }
    }
    for (const QLatin1String &table : {TB_COMMON, TB_COMMON_CLASS}) {
        QSqlQuery query(m_dbCommon);
        run(query,
            QStringLiteral("DELETE FROM %1 WHERE %2 < ? AND %3 == 0;")
                    .arg(table, C_TIME_LAST_SERIAL, C_EXPIRE),
            {cutoff});
    }
}

// --- key/value rows ------------------------------------------------------------

bool zSqliteManager::getCommonData(QString userId, QMap<QString, QString> &values)
{
    return readKeyValues(m_dbCommon, kUserValues, userId, values);
}

bool zSqliteManager::setCommonData(QString userId, QString key, QString value, bool neverExpire)
{
    if (!m_opened)
        return false;
    if (key.isEmpty() || value.isEmpty()) {
        qCDebug(lcSqlite,
                "%s",
                qUtf8Printable(
                        QStringLiteral("setCommonStrData fail,param is invalid,key=%1,value=%2")
                                .arg(key, value)));
        return false;
    }
    return writeKeyValue(
            m_dbCommon, kUserValues, userId, key, value, neverExpire, QString::number(_now()));
}

bool zSqliteManager::_exist_user_key(QString userId, QString key)
{
    return keyValueExists(m_dbCommon, kUserValues, userId, key);
}

bool zSqliteManager::getCommonDataForClass(QString classId, QMap<QString, QString> &values)
{
    return readKeyValues(m_dbCommon, kClassValues, classId, values);
}

bool zSqliteManager::setCommonDataForClass(QString classId,
                                           QString key,
                                           QString value,
                                           bool neverExpire)
{
    if (!m_opened || classId.isEmpty())
        return false;
    if (key.isEmpty()) {
        qCDebug(lcSqlite,
                "%s",
                qUtf8Printable(
                        QStringLiteral(
                                "setCommonDataForClass fail,param is invalid,key=%1,value=%2")
                                .arg(key, value)));
        return false;
    }
    return writeKeyValue(
            m_dbCommon, kClassValues, classId, key, value, neverExpire, QString::number(_now()));
}

bool zSqliteManager::_exist_class_key(QString classId, QString key)
{
    return keyValueExists(m_dbCommon, kClassValues, classId, key);
}

// --- class rows and document rows ---------------------------------------------

bool zSqliteManager::getDocListForClass(QString instId,
                                        QString classId,
                                        ClassDocListSqlData &record)
{
    if (!m_opened || instId.isEmpty() || classId.isEmpty())
        return false;
    QSqlQuery query(m_dbCommon);
    if (!run(query,
             QStringLiteral("SELECT * FROM %1 WHERE %2=? AND %3=?;")
                     .arg(TB_CLASS, C_INSTITUTION_ID, C_CLASS_ID),
             {instId, classId})) {
        return false;
    }
    while (query.next()) {
        record.institutionId = instId;
        record.classId = classId;
        record.docList = query.value(C_DOC_LIST).toByteArray();
        record.whiteboardStartIndex = query.value(C_WHITEBOARD_MAX_INDEX).toInt();
        record.defaultDocUrl = query.value(C_DEFAULT_DOC_URL).toString();
        record.defaultDocName = query.value(C_DEFAULT_DOC_NAME).toString();
    }
    return true;
}

bool zSqliteManager::getDocsInfoForClass(QString instId,
                                         QString classId,
                                         QVector<DocInfoSqlData> &records)
{
    if (!m_opened || instId.isEmpty() || classId.isEmpty())
        return false;
    QSqlQuery query(m_dbCommon);
    if (!run(query,
             QStringLiteral("SELECT * FROM %1 WHERE %2=? AND %3=?;")
                     .arg(TB_DOC, C_INSTITUTION_ID, C_CLASS_ID),
             {instId, classId})) {
        return false;
    }
    while (query.next()) {
        DocInfoSqlData doc;
        doc.institutionId = instId;
        doc.classId = classId;
        doc.docUrl = query.value(C_DOC_URL).toString();
        doc.docName = query.value(C_DOC_NAME).toString();
        doc.lastPageId = query.value(C_PAGE_ID_LAST).toString();
        doc.snapshot = query.value(C_DOC_SNAPSHOT).toByteArray();
        doc.backupUrl = query.value(C_DOC_BACKUP_URL).toString();
        records.append(doc);
    }
    return true;
}

bool zSqliteManager::_exist_class(QString instId, QString classId)
{
    return classRowExists(m_dbCommon, instId, classId);
}

bool zSqliteManager::_exist_doc(QString instId, QString classId, QString docUrl, QString)
{
    return docRowExists(m_dbCommon, instId, classId, docUrl);
}

void zSqliteManager::setDocsList(const QByteArray &docList, QString classId, QString instId)
{
    if (m_opened)
        setClassField(m_dbCommon, C_DOC_LIST, docList, classId, instId);
}

QByteArray zSqliteManager::getDocsList(QString classId, QString instId)
{
    return m_opened ? classField(m_dbCommon, C_DOC_LIST, classId, instId).toByteArray()
                    : QByteArray();
}

void zSqliteManager::setWhiteBoardStartIndex(int index, QString classId, QString instId)
{
    if (m_opened)
        setClassField(m_dbCommon, C_WHITEBOARD_MAX_INDEX, index, classId, instId);
}

int zSqliteManager::getWhiteBoardStartIndex(QString classId, QString instId)
{
    return m_opened ? classField(m_dbCommon, C_WHITEBOARD_MAX_INDEX, classId, instId).toInt() : 0;
}

void zSqliteManager::setDefaultDocUrl(QString url, QString classId, QString instId)
{
    if (m_opened && !url.isEmpty())
        setClassField(m_dbCommon, C_DEFAULT_DOC_URL, url, classId, instId);
}

QString zSqliteManager::getDefaultDocUrl(QString classId, QString instId)
{
    return m_opened ? classField(m_dbCommon, C_DEFAULT_DOC_URL, classId, instId).toString()
                    : QString();
}

void zSqliteManager::setDefaultDocName(QString name, QString classId, QString instId)
{
    if (m_opened)
        setClassField(m_dbCommon, C_DEFAULT_DOC_NAME, zsqlitemanagerText(name), classId, instId);
}

QString zSqliteManager::getDefaultDocName(QString classId, QString instId)
{
    return m_opened ? classField(m_dbCommon, C_DEFAULT_DOC_NAME, classId, instId).toString()
                    : QString();
}

void zSqliteManager::setDocSnapShot(const QByteArray &snapshot,
                                    QString docName,
                                    QString docUrl,
                                    QString classId,
                                    QString instId)
{
    if (m_opened && !docUrl.isEmpty())
        setDocField(m_dbCommon, C_DOC_SNAPSHOT, snapshot, docName, docUrl, classId, instId);
}

QByteArray zSqliteManager::getDocSnapShot(QString, QString docUrl, QString classId, QString instId)
{
    if (!m_opened || docUrl.isEmpty())
        return {};
    return docField(m_dbCommon, C_DOC_SNAPSHOT, docUrl, classId, instId).toByteArray();
}

void zSqliteManager::setDocBackupUrl(
        const QString &backupUrl, QString docName, QString docUrl, QString classId, QString instId)
{
    if (m_opened && !docUrl.isEmpty())
        setDocField(m_dbCommon,
                    C_DOC_BACKUP_URL,
                    zsqlitemanagerText(backupUrl),
                    docName,
                    docUrl,
                    classId,
                    instId);
}

QString zSqliteManager::getDocBackupUrl(QString, QString docUrl, QString classId, QString instId)
{
    if (!m_opened || docUrl.isEmpty())
        return {};
    return docField(m_dbCommon, C_DOC_BACKUP_URL, docUrl, classId, instId).toString();
}

void zSqliteManager::setDocLastPageId(
        QString pageId, QString docName, QString docUrl, QString classId, QString instId)
{
    if (m_opened && !docUrl.isEmpty())
        setDocField(m_dbCommon,
                    C_PAGE_ID_LAST,
                    zsqlitemanagerText(pageId),
                    docName,
                    docUrl,
                    classId,
                    instId);
}

QString zSqliteManager::getDocLastPageId(QString, QString docUrl, QString classId, QString instId)
{
    if (!m_opened || docUrl.isEmpty())
        return {};
    return docField(m_dbCommon, C_PAGE_ID_LAST, docUrl, classId, instId).toString();
}

// --- whiteboard page rows -------------------------------------------------------

QByteArray zSqliteManager::getScribbleData(
        QString pageId, QString docName, QString docUrl, QString classId, QString instId)
{
    if (!m_opened)
        return {};
    return _getThePageData(instId, classId, docUrl, docNameOrPlaceholder(docName), pageId);
}

void zSqliteManager::setScribbleData(QByteArray data,
                                     QString pageId,
                                     QString docName,
                                     QString docUrl,
                                     QString classId,
                                     QString instId)
{
    if (!m_opened || docUrl.isEmpty())
        return;
    docName = docNameOrPlaceholder(docName);
    const QString now = QString::number(_now());
    QSqlQuery query(m_dbScribble);
    if (_exist_page(instId, classId, docUrl, docName, pageId)) {
        run(query,
            QStringLiteral("UPDATE %1 SET %2=?, %3=? WHERE %4=? AND %5=? AND %6=? AND %7=?;")
                    .arg(TB_PAGE,
                         C_SCRIBBLE_RAW,
                         C_TIME_LAST_SERIAL,
                         C_INSTITUTION_ID,
                         C_CLASS_ID,
                         C_DOC_URL,
                         C_PAGE_ID),
            {data,
             now,
             zsqlitemanagerText(instId),
             zsqlitemanagerText(classId),
             docUrl,
             zsqlitemanagerText(pageId)});
    } else {
        run(query,
            writePageRow(QLatin1String("REPLACE")),
            {zsqlitemanagerText(instId),
             zsqlitemanagerText(classId),
             docUrl,
             docName,
             zsqlitemanagerText(pageId),
             data,
             now});
    }
}

void zSqliteManager::deleteDocScribbleData(QString, QString docUrl, QString classId, QString instId)
{
    if (!m_opened || docUrl.isEmpty())
        return;
    const struct
    {
        QSqlDatabase &db;
        QLatin1String table;
    } targets[] = {{m_dbScribble, TB_PAGE}, {m_dbCommon, TB_DOC}};
    for (const auto &target : targets) {
        QSqlQuery query(target.db);
        run(query,
            QStringLiteral("DELETE FROM %1 WHERE %2=? AND %3=? AND %4=?;")
                    .arg(target.table, C_INSTITUTION_ID, C_CLASS_ID, C_DOC_URL),
            {zsqlitemanagerText(instId), zsqlitemanagerText(classId), docUrl});
    }
}

QMap<QString, QByteArray>
zSqliteManager::getEntireDocScribbleData(QString, QString docUrl, QString classId, QString instId)
{
    QMap<QString, QByteArray> pages;
    if (!m_opened)
        return pages;
    QSqlQuery query(m_dbScribble);
    if (run(query,
            QStringLiteral("select %1,%2 from %3 WHERE %4=? AND %5=? AND %6=?;")
                    .arg(C_SCRIBBLE_RAW,
                         C_PAGE_ID,
                         TB_PAGE,
                         C_INSTITUTION_ID,
                         C_CLASS_ID,
                         C_DOC_URL),
            {zsqlitemanagerText(instId),
             zsqlitemanagerText(classId),
             zsqlitemanagerText(docUrl)})) {
        while (query.next())
            pages.insert(query.value(1).toString(), query.value(0).toByteArray());
    }
    return pages;
}

int zSqliteManager::_getThePageCount(
        QString instId, QString classId, QString docUrl, QString, QString pageId)
{
    QSqlQuery query(m_dbScribble);
    if (!run(query,
             QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=? AND %3=? AND %4=? AND %5=?;")
                     .arg(TB_PAGE, C_INSTITUTION_ID, C_CLASS_ID, C_DOC_URL, C_PAGE_ID),
             {zsqlitemanagerText(instId),
              zsqlitemanagerText(classId),
              zsqlitemanagerText(docUrl),
              zsqlitemanagerText(pageId)})
        || !query.next()) {
        return -1;
    }
    return query.value(0).toInt();
}

void zSqliteManager::_deleteThePage(
        QString instId, QString classId, QString docUrl, QString, QString pageId)
{
    if (docUrl.isEmpty())
        return;
    QSqlQuery query(m_dbScribble);
    run(query,
        QStringLiteral("DELETE FROM %1 WHERE %2=? AND %3=? AND %4=? AND %5=?;")
                .arg(TB_PAGE, C_INSTITUTION_ID, C_CLASS_ID, C_DOC_URL, C_PAGE_ID),
        {zsqlitemanagerText(instId),
         zsqlitemanagerText(classId),
         docUrl,
         zsqlitemanagerText(pageId)});
}

bool zSqliteManager::_insertThePage(QString instId,
                                    QString classId,
                                    QString docUrl,
                                    QString docName,
                                    QString pageId,
                                    const QByteArray &data)
{
    if (docUrl.isEmpty())
        return false;
    QSqlQuery query(m_dbScribble);
    return run(query,
               writePageRow(QLatin1String("INSERT")),
               {zsqlitemanagerText(instId),
                zsqlitemanagerText(classId),
                docUrl,
                docNameOrPlaceholder(docName),
                zsqlitemanagerText(pageId),
                data,
                QString::number(_now())});
}

bool zSqliteManager::_updateThePage(QString instId,
                                    QString classId,
                                    QString docUrl,
                                    QString,
                                    QString pageId,
                                    const QByteArray &data)
{
    if (docUrl.isEmpty())
        return false;
    QSqlQuery query(m_dbScribble);
    return run(query,
               QStringLiteral("UPDATE %1 SET %2=? WHERE %3=? AND %4=? AND %5=? AND %6=?;")
                       .arg(TB_PAGE,
                            C_SCRIBBLE_RAW,
                            C_INSTITUTION_ID,
                            C_CLASS_ID,
                            C_DOC_URL,
                            C_PAGE_ID),
               {data,
                zsqlitemanagerText(instId),
                zsqlitemanagerText(classId),
                docUrl,
                zsqlitemanagerText(pageId)});
}

QByteArray zSqliteManager::_getThePageData(
        QString instId, QString classId, QString docUrl, QString, QString pageId)
{
    QSqlQuery query(m_dbScribble);
    if (run(query,
            QStringLiteral("select %1 from %2 WHERE %3=? AND %4=? AND %5=? AND %6=?;")
                    .arg(C_SCRIBBLE_RAW,
                         TB_PAGE,
                         C_INSTITUTION_ID,
                         C_CLASS_ID,
                         C_DOC_URL,
                         C_PAGE_ID),
            {zsqlitemanagerText(instId),
             zsqlitemanagerText(classId),
             zsqlitemanagerText(docUrl),
             zsqlitemanagerText(pageId)})
        && query.next()) {
        return query.value(0).toByteArray();
    }
    return {};
}

bool zSqliteManager::_exist_page(
        QString instId, QString classId, QString docUrl, QString, QString pageId)
{
    if (docUrl.isEmpty())
        return false;
    QSqlQuery query(m_dbScribble);
    return run(query,
               QStringLiteral("select %1 from %2 WHERE %3=? AND %1=? AND %4=? AND %5=?;")
                       .arg(C_CLASS_ID, TB_PAGE, C_INSTITUTION_ID, C_DOC_URL, C_PAGE_ID),
               {zsqlitemanagerText(instId),
                zsqlitemanagerText(classId),
                docUrl,
                zsqlitemanagerText(pageId)})
           && query.next();
}

quint64 zSqliteManager::_now()
{
    return quint64(QDateTime::currentSecsSinceEpoch());
}

zSqliteManager *getSqliteMgr()
{
    // Never destroyed: the store's worker may still use it while the process ends.
    static zSqliteManager *const manager = new zSqliteManager;
    return manager;
}
