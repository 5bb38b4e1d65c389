#pragma once

#include "model/docrecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QRecursiveMutex>
#include <QSemaphore>
#include <QString>
#include <QVector>

class QThread;

/*
 * The class-state store: what a teacher's class looked like (documents, pages,
 * snapshots, whiteboard drawings) and small key/value data of the user and of
 * the class, kept across restarts in the SQLite files of zSqliteManager.
 *
 * Every public operation is called on the GUI thread and answers from an
 * in-memory copy under the store's lock; a write also hands the database work
 * to the store's worker thread, and a load runs there and announces itself with
 * a read-finished signal, emitted on the worker. The GUI thread never waits for
 * SQLite; only destory() waits, bounded, for the worker to close the files.
 *
 * The store lives on its worker thread between initialize() and the close, and
 * on the thread that called initialize() otherwise.
 */
class serializationCenter : public QObject
{
    Q_OBJECT

public:
    serializationCenter();

    // Starts the worker, which opens the files; always true.
    bool initialize();
    // Asks the worker to close the files once the queued writes are done.
    void uninitialize();
    // Waits (bounded) for the close and stops the worker thread.
    void destory();
    void setInit(bool init);
    bool isInit() const;
    void setIsTeacher(bool teacher);
    bool isTeacher() const;

    // --- Class and current document. Only a teacher's state is kept: the
    // operations marked "gated" do nothing (getters give their empty value)
    // unless the teacher flag is set and a class id was given.
    void setClassId(const QString &instId, const QString &classId);
    QString getInstitutionId() const;
    QString getClassId() const;
    QString getDocUrl() const;
    QString getDocName() const;
    QString getDocPageId() const;
    QString getDocId() const;
    QString getDocBackupUrl() const;
    QString getDocUrlByDocId(const QString &docId) const;
    // Gated: the document shown now; also the class's default document.
    void setCurrentDocInfo(const QString &docUrl,
                           const QString &docName,
                           const QString &docId,
                           const QString &backupUrl);
    // Gated.
    void setDocPageId(const QString &docUrl, const QString &pageId);
    QString getDocLastPageId(const QString &docUrl) const;
    QString getDocBackupUrl(const QString &docName,
                            const QString &docUrl,
                            const QString &classId,
                            const QString &instId) const;
    QString getDefaultDocName(const QString &classId, const QString &instId) const;
    // Not gated: the document to reopen first; page id "0" when unknown.
    void
    getLastOpenDoc(QString &docUrl, QString &docName, QString &pageId, QString &backupUrl) const;
    // Without lock; backupUrl is left as given when no row has the url.
    void getDocInfoByDocUrl(const QString &docUrl, QString &pageId, QString &backupUrl) const;
    // Without lock.
    QString getDocNameByDocUrl(const QString &docUrl) const;
    // Without lock.
    void addDocToListIfNeeded(const QString &docUrl,
                              const QString &docName,
                              const QString &unused,
                              const QString &backupUrl);

    // --- Documents (gated).
    void removeDocRecord(const QString &docName,
                         const QString &docUrl,
                         const QString &classId,
                         const QString &instId);
    void setDocSnapShot(const QByteArray &snapshot,
                        const QString &docName,
                        const QString &docUrl,
                        const QString &classId,
                        const QString &instId);
    QByteArray getDocSnapShot(const QString &docName,
                              const QString &docUrl,
                              const QString &classId,
                              const QString &instId) const;

    // --- Document list (gated) and its stored form.
    void setDocsList(const QVector<DocNodeInfo> &docs);
    void getDocsList(QVector<DocNodeInfo> &docs) const;
    static void docListserialize(const QVector<DocNodeInfo> &docs, QByteArray &bytes);
    static void docListUnserialize(const QByteArray &bytes, QVector<DocNodeInfo> &docs);

    // --- Whiteboard (gated).
    void setWhiteBoardStartIndex(int index);
    int getWhiteBoardStartIndex() const;
    // Data shorter than 5 bytes is ignored.
    void saveScribbleData(const QByteArray &data, const QString &pageId, const QString &docUrl);
    // The page's data from the last load, until cleared or saved anew.
    QByteArray getSsvedScribbleData(const QString &pageId, const QString &docUrl) const;
    void clearSavedScribbleData(const QString &pageId, const QString &docUrl);
    // Not teacher-gated: reads the page from the database and answers with
    // signal_read_scribbledata_finished.
    void getScribbleDataWithCompleteNotify(const QString &pageId, const QString &docUrl);

    // --- Loading a class's documents; recovery flag (GUI thread only).
    void initDocInfoForClass(const QString &instId, const QString &classId);
    void resetDocInfoForCLass();
    bool isRecoverDocDone() const { return m_recoverDocDone; }
    void recoverDocDone(bool done, bool unused = false);

    // --- Key/value data of the user and of the class.
    void initCommonData(const QString &userId);
    void resetCommonData();
    void initCommonDataForClass(const QString &classId);
    void resetCommonDataForClass();
    void saveCommonDataForUser(const QString &userId,
                               const QString &key,
                               const QString &value,
                               bool neverExpire);
    QString getCommonDataForUser(const QString &userId, const QString &key) const;
    void saveCommonDataForClass(const QString &classId,
                                const QString &key,
                                const QString &value,
                                bool neverExpire);
    QString getCommonDataForClass(const QString &classId, const QString &key) const;

    // --- Experience lessons, notices, message permissions and time stamps are
    // not kept: these do nothing and give their defaults.
    void startExperienceLesson(const QString &, const QString &, const QString &, const QString &)
    {}
    void endExperienceLesson(const QString &, const QString &, const QString &, const QString &) {}
    void insertExperienceLesson(const QString &, const QString &, const QString &, const QString &)
    {}
    bool getExperienceLessonByUserID(
            const QString &, QString &, QString &, QString &, int &, QDateTime &, QDateTime &)
    {
        return false;
    }
    QString getLastExperienceLessonScenario(const QString &) { return {}; }
    void setLastExperienceLessonScenario(const QString &, const QString &) {}
    void
    saveExperienceLessonChatLog(const QString &, const QString &, const QString &, const QString &)
    {}
    QString getExperienceLessonChatLog(const QString &, const QString &, const QString &)
    {
        return {};
    }
    void setPublishMessage(const QString &, const QString &, const QString &, const QString &) {}
    QString getPublishMessage(const QString &, const QString &, const QString &) { return {}; }
    bool isEnableAllSendMsessage(const QString &, const QString &, const QString &)
    {
        return false;
    }
    void enableAllSendMsessage(const QString &, const QString &, const QString &, bool) {}
    QString getTimeOfJoin(const QString &, const QString &) { return {}; }
    void setTimeOfJoin(const QString &, const QString &, const QString &) {}
    QString getTimeOfLastUnserialize(
            const QString &, const QString &, const QString &, const QString &, const QString &)
    {
        return {};
    }
    void setTimeOfLastUnserialize(const QString &,
                                  const QString &,
                                  const QString &,
                                  const QString &,
                                  const QString &,
                                  const QString &)
    {}

signals:
    // Emitted on the worker thread.
    void signal_read_scribbledata_finished(QString page_id, QString doc_url, QByteArray data);
    void signal_commondata_read_finished();
    void signal_classdata_read_finished();
    void signal_docinfo_read_finished();

    // Requests to the worker thread; private in use.
    void signal_inner_init();
    void signal_inner_uninit();
    void signal_inner_initcommondata(QString userId);
    void signal_inner_initclassdata(QString classId);
    void signal_inner_initdocinfo(QString instId, QString classId);
    void signal_inner_saveCurrentDocInfo();
    void signal_inner_savePageId(QString docUrl, QString pageId);
    void
    signal_inner_removeDoc(QString doc_name, QString doc_url, QString cls_id, QString insti_id);
    void signal_inner_saveScribbleData(QByteArray raw,
                                       QString page_id,
                                       QString doc_name,
                                       QString doc_url,
                                       QString cls_id,
                                       QString insti_id);
    void signal_inner_setDocSnapShot(
            QByteArray raw, QString doc_name, QString doc_url, QString cls_id, QString insti_id);
    void signal_inner_setDocsList(QByteArray ba, QString cls_id, QString insti_id);
    void signal_inner_setWhiteBoardStartIndex(int idx, QString cls_id, QString insti_id);
    void signal_inner_saveCommonDataForUser(QString userid,
                                            QString key,
                                            QString value,
                                            bool neverExpire);
    void signal_inner_saveCommonDataForClass(QString classid,
                                             QString key,
                                             QString value,
                                             bool neverExpire);
    void signal_inner_readScribbleData(QString docUrl, QString pageId);

private slots:
    // All run on the worker thread.
    void slot_inner_init();
    void slot_inner_uninit();
    void slot_inner_initCommonData(QString userId);
    void slot_inner_initClassData(QString classId);
    void slot_inner_initDocInfo(QString instId, QString classId);
    void slot_inner_saveCurrentDocInfo();
    void slot_inner_savePageId(QString docUrl, QString pageId);
    void slot_inner_removeDoc(QString doc_name, QString doc_url, QString cls_id, QString insti_id);
    void slot_inner_saveScribbleData(QByteArray raw,
                                     QString page_id,
                                     QString doc_name,
                                     QString doc_url,
                                     QString cls_id,
                                     QString insti_id);
    void slot_inner_setDocSnapShot(
            QByteArray raw, QString doc_name, QString doc_url, QString cls_id, QString insti_id);
    void slot_inner_setDocsList(QByteArray ba, QString cls_id, QString insti_id);
    void slot_inner_setWhiteBoardStartIndex(int idx, QString cls_id, QString insti_id);
    void
    slot_inner_saveCommonDataForUser(QString userid, QString key, QString value, bool neverExpire);
    void slot_inner_saveCommonDataForClass(QString classid,
                                           QString key,
                                           QString value,
                                           bool neverExpire);
    void slot_inner_readScribbleData(QString docUrl, QString pageId);

private:
    // The in-memory copy of one owner's key/value data.
    struct CommonData
    {
        QString ownerId;
        QMap<QString, QString> values;
        // Saves made while loads were on their way: a load must not undo them.
        QMap<QString, QString> savedDuringLoad;
        // Loads asked for and not yet finished, of any owner.
        int loadsPending = 0;
    };

    void connectSignals();
    void disconnectSignals();
    bool isGateOpen() const;
    DocInfoSqlData *firstDocWithUrl(const QString &docUrl);
    const DocInfoSqlData *firstDocWithUrl(const QString &docUrl) const;
    const DocInfoSqlData *
    firstDocOfClass(const QString &docUrl, const QString &classId, const QString &instId) const;

    void requestCommonLoad(CommonData &data, const QString &ownerId);
    bool
    saveCommon(CommonData &data, const QString &ownerId, const QString &key, const QString &value);
    QString commonValue(const CommonData &data, const QString &ownerId, const QString &key) const;
    void finishCommonLoad(CommonData &data,
                          const QString &ownerId,
                          const QMap<QString, QString> &loaded);
    void resetCommon(CommonData &data);

    CommonData m_userData;
    CommonData m_classData;
    ClassDocListSqlData m_classDocList;
    QVector<DocInfoSqlData> m_docs;
    QMap<QString, QString> m_docIdToUrl;
    QString m_classId;
    QString m_institutionId;
    QString m_curDocUrl;
    QString m_curDocName;
    QString m_curPageId;
    QString m_curBackupUrl;
    QString m_curDocId;
    bool m_isTeacher = true;
    bool m_recoverDocDone = false;
    bool m_init = false;
    // Where the store lives while it is not on its worker thread.
    QThread *m_homeThread = nullptr;
    QThread *m_workerThread = nullptr;
    mutable QRecursiveMutex m_lock;
    // Released by the worker once it has closed the files of this run.
    QSemaphore m_closed;
};

// The one store of the process, created on the first call and never destroyed.
serializationCenter *getSerializationCenter();
