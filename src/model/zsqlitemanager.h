#pragma once

#include "model/docrecords.h"
#include "utils/config.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

/*
 * The SQLite files of the class-state store: "serialization.data" holds the
 * whiteboard page rows, "commonserializetion.data" every other table, and
 * "serialization_state.ini" the write state that detects an interrupted write.
 * All three lie in "<application data folder>/data/".
 *
 * Not thread-safe: used only by serializationCenter on its worker thread,
 * which opens the connections in initialize() and is the only thread to use
 * them. Every value reaches SQL as a bound parameter; statement texts hold
 * only the fixed table and column names.
 *
 * While the files are not open, the operations that test the opened flag do
 * nothing or return their empty result; the key/value readers and the
 * existence tests run their statement anyway, which then fails.
 */
class zSqliteManager : public QObject
{
public:
    explicit zSqliteManager(QObject *parent = nullptr);
    ~zSqliteManager() override;

    // Opens both files, empties the page file after an interrupted write,
    // creates the tables and removes overdue rows. A file SQLite refuses, or
    // whose quick check fails, is moved aside under a dated name (with a
    // warning naming it) and made afresh; a sound file is always kept. True
    // when both are open and every table is in place.
    bool initialize();
    bool uninitialize();
    bool isOpened() const { return m_opened; }
    // Records the write state; brackets every write of the store.
    void resetState(Config::SERIA_STATE state);

    // Key/value rows per user (t_common_ex) and per class (t_common_class_ex);
    // a set gives false when nothing was written (a failed write is warned of
    // with SQLite's error).
    bool getCommonData(QString userId, QMap<QString, QString> &values);
    bool setCommonData(QString userId, QString key, QString value, bool neverExpire);
    bool _exist_user_key(QString userId, QString key);
    bool getCommonDataForClass(QString classId, QMap<QString, QString> &values);
    bool setCommonDataForClass(QString classId, QString key, QString value, bool neverExpire);
    bool _exist_class_key(QString classId, QString key);

    // The class row and the document rows of a class.
    bool getDocListForClass(QString instId, QString classId, ClassDocListSqlData &record);
    bool getDocsInfoForClass(QString instId, QString classId, QVector<DocInfoSqlData> &records);
    bool _exist_class(QString instId, QString classId);
    bool _exist_doc(QString instId, QString classId, QString docUrl, QString docName);

    // Fields of the class row: the value, then class id, then institution id.
    void setDocsList(const QByteArray &docList, QString classId, QString instId);
    QByteArray getDocsList(QString classId, QString instId);
    void setWhiteBoardStartIndex(int index, QString classId, QString instId);
    int getWhiteBoardStartIndex(QString classId, QString instId);
    void setDefaultDocUrl(QString url, QString classId, QString instId);
    QString getDefaultDocUrl(QString classId, QString instId);
    void setDefaultDocName(QString name, QString classId, QString instId);
    QString getDefaultDocName(QString classId, QString instId);

    // Fields of a document row: the value, then document name and url, class
    // id, institution id. Rows are matched by url; the name is kept from the
    // first write.
    void setDocSnapShot(const QByteArray &snapshot,
                        QString docName,
                        QString docUrl,
                        QString classId,
                        QString instId);
    QByteArray getDocSnapShot(QString docName, QString docUrl, QString classId, QString instId);
    void setDocBackupUrl(const QString &backupUrl,
                         QString docName,
                         QString docUrl,
                         QString classId,
                         QString instId);
    QString getDocBackupUrl(QString docName, QString docUrl, QString classId, QString instId);
    void setDocLastPageId(
            QString pageId, QString docName, QString docUrl, QString classId, QString instId);
    QString getDocLastPageId(QString docName, QString docUrl, QString classId, QString instId);

    // Whiteboard page rows, keyed from the page (or document name) up to the
    // institution id.
    QByteArray getScribbleData(
            QString pageId, QString docName, QString docUrl, QString classId, QString instId);
    void setScribbleData(QByteArray data,
                         QString pageId,
                         QString docName,
                         QString docUrl,
                         QString classId,
                         QString instId);
    // Removes the document's page rows and its document row.
    void deleteDocScribbleData(QString docName, QString docUrl, QString classId, QString instId);
    // Page id -> page data of every page of the document, in page id text order.
    QMap<QString, QByteArray>
    getEntireDocScribbleData(QString docName, QString docUrl, QString classId, QString instId);

    // Single page rows, keyed in column order.
    int _getThePageCount(
            QString instId, QString classId, QString docUrl, QString docName, QString pageId);
    void _deleteThePage(
            QString instId, QString classId, QString docUrl, QString docName, QString pageId);
    bool _insertThePage(QString instId,
                        QString classId,
                        QString docUrl,
                        QString docName,
                        QString pageId,
                        const QByteArray &data);
    bool _updateThePage(QString instId,
                        QString classId,
                        QString docUrl,
                        QString docName,
                        QString pageId,
                        const QByteArray &data);

    // Time stamps and experience lessons are not stored: these do nothing.
    QString getTimeOfLastSerialize(QString, QString, QString, QString, QString) { return {}; }
    void setTimeOfLastSerialize(QString, QString, QString, QString, QString, QString) {}
    QString getTimeOfLastUnserialize(QString, QString, QString, QString, QString) { return {}; }
    void setTimeOfLastUnserialize(QString, QString, QString, QString, QString, QString) {}
    QString getTimeOfJoin(QString, QString) { return {}; }
    void setTimeOfJoin(QString, QString, QString) {}
    int getExperienceLessonByUserID(
            const QString &, QString &, QString &, QString &, int &, QDateTime &, QDateTime &)
    {
        return -1;
    }
    void setLastExperienceLessonScenario(const QString &, const QString &) {}
    QString getLastExperienceLessonScenario(const QString &) { return {}; }
    void insertExperienceLessonChatLogRecord(const QString &, const QString &, const QString &) {}
    QString getExperienceLessonChatLog(const QString &, const QString &, const QString &)
    {
        return {};
    }
    void removeExperienceLessonChatLog(const QString &, const QString &, const QString &) {}
    void
    saveExperienceLessonChatLog(const QString &, const QString &, const QString &, const QString &)
    {}
    void setPublishMessage(const QString &, const QString &, const QString &, const QString &) {}
    QString getPublishMessage(const QString &, const QString &, const QString &) { return {}; }
    bool isEnableAllSendMsessage(const QString &, const QString &, const QString &)
    {
        return false;
    }
    void enableAllSendMsessage(const QString &, const QString &, const QString &, bool) {}
    void startExperienceLesson(const QString &, const QString &, const QString &, const QString &)
    {}
    void endExperienceLesson(const QString &, const QString &, const QString &, const QString &) {}
    void insertExperienceLesson(const QString &, const QString &, const QString &, const QString &)
    {}

private:
    void initConfig(const QString &folder);
    // Every statement's result is looked at; false when one failed.
    bool checkTables();
    void deleteAllOverdueRecord();

    QByteArray _getThePageData(
            QString instId, QString classId, QString docUrl, QString docName, QString pageId);
    bool
    _exist_page(QString instId, QString classId, QString docUrl, QString docName, QString pageId);
    static quint64 _now();

    bool m_opened = false;
    Config m_config;
    QSqlDatabase m_dbScribble;
    QSqlDatabase m_dbCommon;
};

// The one manager of the process, created on the first call and never
// destroyed. Safe to call from several threads at once.
zSqliteManager *getSqliteMgr();
