#include "serializationcenter.h"

#include "model/zsqlitemanager.h"

#include <QDataStream>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QThread>

Q_LOGGING_CATEGORY(lcStore, "classdesk.store")

namespace {

// How long destory() waits for the worker to close the files, then for the
// worker thread to end.
const int kCloseWaitMs = 3000;
const int kThreadWaitMs = 500;

// Brackets one database write with the write state, so that a start after an
// interrupted write finds the state "writing" and drops the page file.
class WriteBracket
{
public:
    explicit WriteBracket(zSqliteManager *manager)
        : m_manager(manager)
    {
        m_manager->resetState(Config::SERIA_WRITING);
    }
    ~WriteBracket() { m_manager->resetState(Config::SERIA_DONE); }
    WriteBracket(const WriteBracket &) = delete;
    WriteBracket &operator=(const WriteBracket &) = delete;

private:
    zSqliteManager *m_manager;
};

} // namespace

serializationCenter *getSerializationCenter()
{
    // Never destroyed: its worker may still run while the process ends.
    static serializationCenter *const center = new serializationCenter;
    return center;
}

serializationCenter::serializationCenter() = default;

// --- service -------------------------------------------------------------------

bool serializationCenter::initialize()
{
    if (!m_workerThread) {
        // Not a child of the store: the store moves to this thread, and the
        // thread object must stay where its owner can stop it.
        m_workerThread = new QThread;
        m_workerThread->setObjectName(QStringLiteral("serializationCenter"));
        connect(m_workerThread, &QThread::finished, m_workerThread, &QObject::deleteLater);
    }
    connectSignals();
    if (thread() != m_workerThread) {
        m_homeThread = thread();
        moveToThread(m_workerThread);
    }
    m_workerThread->start(QThread::InheritPriority);
    setInit(true);
    m_recoverDocDone = false;
    emit signal_inner_init();
    return true;
}

void serializationCenter::uninitialize()
{
    if (!m_workerThread || !isInit())
        return;
    disconnectSignals();
    // What is released from now on tells of this close, none before.
    m_closed.tryAcquire(m_closed.available());
    emit signal_inner_uninit();
}

void serializationCenter::destory()
{
    if (!m_workerThread)
        return;
    // Bounded: a worker stuck in SQLite must not hold up the exit.
    if (isInit())
        m_closed.tryAcquire(1, kCloseWaitMs);
    m_workerThread->quit();
    if (!m_workerThread->wait(kThreadWaitMs))
        qCWarning(lcStore, "serializationCenter::destory:worker thread still running");
    // A thread that has not ended deletes itself once it does.
    m_workerThread = nullptr;
}

void serializationCenter::setInit(bool init)
{
    QMutexLocker locker(&m_lock);
    m_init = init;
}

bool serializationCenter::isInit() const
{
    QMutexLocker locker(&m_lock);
    return m_init;
}

void serializationCenter::setIsTeacher(bool teacher)
{
    QMutexLocker locker(&m_lock);
    m_isTeacher = teacher;
}

bool serializationCenter::isTeacher() const
{
    QMutexLocker locker(&m_lock);
    return m_isTeacher;
}

void serializationCenter::connectSignals()
{
    const auto type = Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection);
    using S = serializationCenter;
    connect(this, &S::signal_inner_init, this, &S::slot_inner_init, type);
    connect(this, &S::signal_inner_uninit, this, &S::slot_inner_uninit, type);
    connect(this, &S::signal_inner_initcommondata, this, &S::slot_inner_initCommonData, type);
    connect(this, &S::signal_inner_initclassdata, this, &S::slot_inner_initClassData, type);
    connect(this, &S::signal_inner_initdocinfo, this, &S::slot_inner_initDocInfo, type);
    connect(this,
            &S::signal_inner_saveCurrentDocInfo,
            this,
            &S::slot_inner_saveCurrentDocInfo,
            type);
    connect(this, &S::signal_inner_savePageId, this, &S::slot_inner_savePageId, type);
    connect(this, &S::signal_inner_removeDoc, this, &S::slot_inner_removeDoc, type);
    connect(this, &S::signal_inner_saveScribbleData, this, &S::slot_inner_saveScribbleData, type);
    connect(this, &S::signal_inner_setDocSnapShot, this, &S::slot_inner_setDocSnapShot, type);
    connect(this, &S::signal_inner_setDocsList, this, &S::slot_inner_setDocsList, type);
    connect(this,
            &S::signal_inner_setWhiteBoardStartIndex,
            this,
            &S::slot_inner_setWhiteBoardStartIndex,
            type);
    connect(this,
            &S::signal_inner_saveCommonDataForUser,
            this,
            &S::slot_inner_saveCommonDataForUser,
            type);
    connect(this,
            &S::signal_inner_saveCommonDataForClass,
            this,
            &S::slot_inner_saveCommonDataForClass,
            type);
    connect(this, &S::signal_inner_readScribbleData, this, &S::slot_inner_readScribbleData, type);
}

// All but the close request, which still has to reach the worker.
void serializationCenter::disconnectSignals()
{
    using S = serializationCenter;
    disconnect(this, &S::signal_inner_init, this, &S::slot_inner_init);
    disconnect(this, &S::signal_inner_initcommondata, this, &S::slot_inner_initCommonData);
    disconnect(this, &S::signal_inner_initclassdata, this, &S::slot_inner_initClassData);
    disconnect(this, &S::signal_inner_initdocinfo, this, &S::slot_inner_initDocInfo);
    disconnect(this, &S::signal_inner_saveCurrentDocInfo, this, &S::slot_inner_saveCurrentDocInfo);
    disconnect(this, &S::signal_inner_savePageId, this, &S::slot_inner_savePageId);
    disconnect(this, &S::signal_inner_removeDoc, this, &S::slot_inner_removeDoc);
    disconnect(this, &S::signal_inner_saveScribbleData, this, &S::slot_inner_saveScribbleData);
    disconnect(this, &S::signal_inner_setDocSnapShot, this, &S::slot_inner_setDocSnapShot);
    disconnect(this, &S::signal_inner_setDocsList, this, &S::slot_inner_setDocsList);
    disconnect(this,
               &S::signal_inner_setWhiteBoardStartIndex,
               this,
               &S::slot_inner_setWhiteBoardStartIndex);
    disconnect(this,
               &S::signal_inner_saveCommonDataForUser,
               this,
               &S::slot_inner_saveCommonDataForUser);
    disconnect(this,
               &S::signal_inner_saveCommonDataForClass,
               this,
               &S::slot_inner_saveCommonDataForClass);
    disconnect(this, &S::signal_inner_readScribbleData, this, &S::slot_inner_readScribbleData);
}

void serializationCenter::slot_inner_init()
{
    // Without the lock: GUI calls made meanwhile only touch memory and queue
    // behind this request, so they need not wait for the files.
    const bool opened = getSqliteMgr()->initialize();
    qCDebug(lcStore, "serializationCenter::getSqliteMgr initialize:%s", opened ? "true" : "false");
}

void serializationCenter::slot_inner_uninit()
{
    getSqliteMgr()->uninitialize();
    // Back home before the worker thread ends, so the store stays usable.
    if (m_homeThread)
        moveToThread(m_homeThread);
    setInit(false);
    m_closed.release();
}

// --- class and current document ----------------------------------------------------

bool serializationCenter::isGateOpen() const
{
    QMutexLocker locker(&m_lock);
    return m_isTeacher && !m_classId.isEmpty();
}

DocInfoSqlData *serializationCenter::firstDocWithUrl(const QString &docUrl)
{
    for (DocInfoSqlData &doc : m_docs) {
        if (doc.docUrl == docUrl)
            return &doc;
    }
    return nullptr;
}

const DocInfoSqlData *serializationCenter::firstDocWithUrl(const QString &docUrl) const
{
    return const_cast<serializationCenter *>(this)->firstDocWithUrl(docUrl);
}

const DocInfoSqlData *serializationCenter::firstDocOfClass(const QString &docUrl,
                                                           const QString &classId,
                                                           const QString &instId) const
{
    for (const DocInfoSqlData &doc : m_docs) {
        if (doc.docUrl == docUrl && doc.classId == classId && doc.institutionId == instId)
            return &doc;
    }
    return nullptr;
}

void serializationCenter::setClassId(const QString &instId, const QString &classId)
{
    QMutexLocker locker(&m_lock);
    m_institutionId = instId;
    m_classId = classId;
}

QString serializationCenter::getInstitutionId() const
{
    QMutexLocker locker(&m_lock);
    return m_institutionId;
}

QString serializationCenter::getClassId() const
{
    QMutexLocker locker(&m_lock);
    return m_classId;
}

QString serializationCenter::getDocUrl() const
{
    QMutexLocker locker(&m_lock);
    return m_curDocUrl;
}

QString serializationCenter::getDocName() const
{
    QMutexLocker locker(&m_lock);
    return m_curDocName;
}

QString serializationCenter::getDocPageId() const
{
    QMutexLocker locker(&m_lock);
    return m_curPageId;
}

QString serializationCenter::getDocId() const
{
    QMutexLocker locker(&m_lock);
    return m_curDocId;
}

QString serializationCenter::getDocBackupUrl() const
{
    QMutexLocker locker(&m_lock);
    return m_curBackupUrl;
}

QString serializationCenter::getDocUrlByDocId(const QString &docId) const
{
    if (docId.isEmpty())
        return {};
    QMutexLocker locker(&m_lock);
    return m_docIdToUrl.value(docId);
}

void serializationCenter::setCurrentDocInfo(const QString &docUrl,
                                            const QString &docName,
                                            const QString &docId,
                                            const QString &backupUrl)
{
    if (!isGateOpen())
        return;
    {
        QMutexLocker locker(&m_lock);
        m_curDocUrl = docUrl;
        m_curDocName = docName;
        m_curDocId = docId;
        m_curBackupUrl = backupUrl;
        if (!docId.isEmpty())
            m_docIdToUrl.insert(docId, docUrl);
        addDocToListIfNeeded(docUrl, docName, QString(), backupUrl);
    }
    emit signal_inner_saveCurrentDocInfo();
}

void serializationCenter::addDocToListIfNeeded(const QString &docUrl,
                                               const QString &docName,
                                               const QString &,
                                               const QString &backupUrl)
{
    if (firstDocWithUrl(docUrl))
        return;
    DocInfoSqlData doc;
    doc.institutionId = m_institutionId;
    doc.classId = m_classId;
    doc.docUrl = docUrl;
    doc.docName = docName;
    doc.lastPageId = QStringLiteral("1");
    doc.backupUrl = backupUrl;
    m_docs.append(doc);
}

void serializationCenter::slot_inner_saveCurrentDocInfo()
{
    QString classId, instId, docUrl, docName, backupUrl;
    {
        QMutexLocker locker(&m_lock);
        classId = m_classId;
        instId = m_institutionId;
        docUrl = m_curDocUrl;
        docName = m_curDocName;
        backupUrl = m_curBackupUrl;
    }
    zSqliteManager *manager = getSqliteMgr();
    {
        WriteBracket bracket(manager);
        manager->setDefaultDocUrl(docUrl, classId, instId);
    }
    {
        WriteBracket bracket(manager);
        manager->setDefaultDocName(docName, classId, instId);
    }
    WriteBracket bracket(manager);
    manager->setDocBackupUrl(backupUrl, docName, docUrl, classId, instId);
}

void serializationCenter::setDocPageId(const QString &docUrl, const QString &pageId)
{
    if (!isGateOpen())
        return;
    {
        QMutexLocker locker(&m_lock);
        m_curPageId = pageId;
        if (DocInfoSqlData *doc = firstDocWithUrl(docUrl))
            doc->lastPageId = pageId;
    }
    emit signal_inner_savePageId(docUrl, pageId);
}

void serializationCenter::slot_inner_savePageId(QString docUrl, QString pageId)
{
    QString classId, instId, docName;
    {
        QMutexLocker locker(&m_lock);
        classId = m_classId;
        instId = m_institutionId;
        docName = getDocNameByDocUrl(docUrl);
    }
    if (pageId.isEmpty())
        return;
    zSqliteManager *manager = getSqliteMgr();
    WriteBracket bracket(manager);
    manager->setDocLastPageId(pageId, docName, docUrl, classId, instId);
}

QString serializationCenter::getDocLastPageId(const QString &docUrl) const
{
    if (!isGateOpen())
        return {};
    QMutexLocker locker(&m_lock);
    const DocInfoSqlData *doc = firstDocWithUrl(docUrl);
    return doc ? doc->lastPageId : QString();
}

QString serializationCenter::getDocBackupUrl(const QString &,
                                             const QString &docUrl,
                                             const QString &classId,
                                             const QString &instId) const
{
    if (!isGateOpen())
        return {};
    QMutexLocker locker(&m_lock);
    const DocInfoSqlData *doc = firstDocOfClass(docUrl, classId, instId);
    return doc ? doc->backupUrl : QString();
}

QString serializationCenter::getDefaultDocName(const QString &classId, const QString &instId) const
{
    if (!isGateOpen())
        return {};
    QMutexLocker locker(&m_lock);
    if (m_classDocList.classId == classId && m_classDocList.institutionId == instId)
        return m_classDocList.defaultDocName;
    return {};
}

void serializationCenter::getLastOpenDoc(QString &docUrl,
                                         QString &docName,
                                         QString &pageId,
                                         QString &backupUrl) const
{
    QMutexLocker locker(&m_lock);
    docUrl = m_classDocList.defaultDocUrl;
    docName = m_classDocList.defaultDocName;
    pageId = QStringLiteral("0");
    getDocInfoByDocUrl(docUrl, pageId, backupUrl);
}

void serializationCenter::getDocInfoByDocUrl(const QString &docUrl,
                                             QString &pageId,
                                             QString &backupUrl) const
{
    if (const DocInfoSqlData *doc = firstDocWithUrl(docUrl)) {
        pageId = doc->lastPageId;
        backupUrl = doc->backupUrl;
    }
}

QString serializationCenter::getDocNameByDocUrl(const QString &docUrl) const
{
    const DocInfoSqlData *doc = firstDocWithUrl(docUrl);
    return doc ? doc->docName : QString();
}

// --- documents ---------------------------------------------------------------------

void serializationCenter::removeDocRecord(const QString &docName,
                                          const QString &docUrl,
                                          const QString &classId,
                                          const QString &instId)
{
    if (!isGateOpen())
        return;
    {
        QMutexLocker locker(&m_lock);
        for (int i = 0; i < m_docs.size(); ++i) {
            if (m_docs.at(i).docUrl == docUrl) {
                m_docs.remove(i);
                break;
            }
        }
    }
    emit signal_inner_removeDoc(docName, docUrl, classId, instId);
}

void serializationCenter::slot_inner_removeDoc(QString doc_name,
                                               QString doc_url,
                                               QString cls_id,
                                               QString insti_id)
{
    getSqliteMgr()->deleteDocScribbleData(doc_name, doc_url, cls_id, insti_id);
}

void serializationCenter::setDocSnapShot(const QByteArray &snapshot,
                                         const QString &docName,
                                         const QString &docUrl,
                                         const QString &classId,
                                         const QString &instId)
{
    if (!isGateOpen())
        return;
    {
        QMutexLocker locker(&m_lock);
        for (DocInfoSqlData &doc : m_docs) {
            if (doc.docUrl == docUrl && doc.classId == classId && doc.institutionId == instId)
                doc.snapshot = snapshot;
        }
    }
    emit signal_inner_setDocSnapShot(snapshot, docName, docUrl, classId, instId);
}

void serializationCenter::slot_inner_setDocSnapShot(
        QByteArray raw, QString doc_name, QString doc_url, QString cls_id, QString insti_id)
{
    zSqliteManager *manager = getSqliteMgr();
    WriteBracket bracket(manager);
    manager->setDocSnapShot(raw, doc_name, doc_url, cls_id, insti_id);
}

QByteArray serializationCenter::getDocSnapShot(const QString &,
                                               const QString &docUrl,
                                               const QString &classId,
                                               const QString &instId) const
{
    if (!isGateOpen())
        return {};
    QMutexLocker locker(&m_lock);
    const DocInfoSqlData *doc = firstDocOfClass(docUrl, classId, instId);
    return doc ? doc->snapshot : QByteArray();
}

// --- document list -------------------------------------------------------------------

void serializationCenter::setDocsList(const QVector<DocNodeInfo> &docs)
{
    if (!isGateOpen())
        return;
    QByteArray bytes;
    QString classId, instId;
    {
        QMutexLocker locker(&m_lock);
        m_classDocList.docNodes = docs;
        docListserialize(docs, m_classDocList.docList);
        bytes = m_classDocList.docList;
        classId = m_classId;
        instId = m_institutionId;
    }
    emit signal_inner_setDocsList(bytes, classId, instId);
}

void serializationCenter::slot_inner_setDocsList(QByteArray ba, QString cls_id, QString insti_id)
{
    zSqliteManager *manager = getSqliteMgr();
    WriteBracket bracket(manager);
    manager->setDocsList(ba, cls_id, insti_id);
}

void serializationCenter::getDocsList(QVector<DocNodeInfo> &docs) const
{
    docs.clear();
    if (!isGateOpen())
        return;
    QMutexLocker locker(&m_lock);
    docs = m_classDocList.docNodes;
}

// Stored form: a big-endian Qt data stream of the entry count (qint32) and per
// entry the url, the name (QString) and the type (qint32); no header.
void serializationCenter::docListserialize(const QVector<DocNodeInfo> &docs, QByteArray &bytes)
{
    bytes.clear();
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(docs.size());
    for (const DocNodeInfo &doc : docs)
        stream << doc.docUrl << doc.docName << doc.docType;
}

void serializationCenter::docListUnserialize(const QByteArray &bytes, QVector<DocNodeInfo> &docs)
{
    docs.clear();
    if (bytes.isEmpty())
        return;
    QDataStream stream(bytes);
    qint32 count = 0;
    stream >> count;
    // A damaged count must not run the reader past the end of the bytes: stop
    // at the first entry that does not read whole.
    for (qint32 i = 0; i < count && !stream.atEnd(); ++i) {
        DocNodeInfo doc;
        stream >> doc.docUrl >> doc.docName >> doc.docType;
        if (stream.status() != QDataStream::Ok)
            break;
        docs.append(doc);
    }
}

// --- whiteboard -----------------------------------------------------------------------

void serializationCenter::setWhiteBoardStartIndex(int index)
{
    if (!isGateOpen())
        return;
    QString classId, instId;
    {
        QMutexLocker locker(&m_lock);
        m_classDocList.whiteboardStartIndex = index;
        // The store's own ids, as for every other write: a later load of the
        // class finds the index under them.
        classId = m_classId;
        instId = m_institutionId;
    }
    emit signal_inner_setWhiteBoardStartIndex(index, classId, instId);
}

void serializationCenter::slot_inner_setWhiteBoardStartIndex(int idx,
                                                             QString cls_id,
                                                             QString insti_id)
{
    zSqliteManager *manager = getSqliteMgr();
    WriteBracket bracket(manager);
    manager->setWhiteBoardStartIndex(idx, cls_id, insti_id);
}

int serializationCenter::getWhiteBoardStartIndex() const
{
    if (!isGateOpen())
        return 0;
    QMutexLocker locker(&m_lock);
    return m_classDocList.whiteboardStartIndex;
}

void serializationCenter::saveScribbleData(const QByteArray &data,
                                           const QString &pageId,
                                           const QString &docUrl)
{
    if (!isGateOpen() || data.size() < 5)
        return;
    // A later replay must never use older data than the database holds.
    clearSavedScribbleData(pageId, docUrl);
    QString docName, classId, instId;
    {
        QMutexLocker locker(&m_lock);
        docName = getDocNameByDocUrl(docUrl);
        classId = m_classId;
        instId = m_institutionId;
    }
    emit signal_inner_saveScribbleData(data, pageId, docName, docUrl, classId, instId);
}

void serializationCenter::slot_inner_saveScribbleData(QByteArray raw,
                                                      QString page_id,
                                                      QString doc_name,
                                                      QString doc_url,
                                                      QString cls_id,
                                                      QString insti_id)
{
    zSqliteManager *manager = getSqliteMgr();
    WriteBracket bracket(manager);
    manager->setScribbleData(raw, page_id, doc_name, doc_url, cls_id, insti_id);
}

QByteArray serializationCenter::getSsvedScribbleData(const QString &pageId,
                                                     const QString &docUrl) const
{
    if (!isGateOpen() || pageId.isEmpty() || docUrl.isEmpty())
        return {};
    QMutexLocker locker(&m_lock);
    const DocInfoSqlData *doc = firstDocWithUrl(docUrl);
    return doc ? doc->pageData.value(pageId) : QByteArray();
}

void serializationCenter::clearSavedScribbleData(const QString &pageId, const QString &docUrl)
{
    if (!isGateOpen() || pageId.isEmpty() || docUrl.isEmpty())
        return;
    QMutexLocker locker(&m_lock);
    DocInfoSqlData *doc = firstDocWithUrl(docUrl);
    if (doc && doc->pageData.contains(pageId))
        doc->pageData[pageId] = QByteArray();
}

void serializationCenter::getScribbleDataWithCompleteNotify(const QString &pageId,
                                                            const QString &docUrl)
{
    if (docUrl.isEmpty() || pageId.isEmpty() || getClassId().isEmpty())
        return;
    emit signal_inner_readScribbleData(docUrl, pageId);
}

void serializationCenter::slot_inner_readScribbleData(QString docUrl, QString pageId)
{
    QString classId, instId;
    {
        QMutexLocker locker(&m_lock);
        classId = m_classId;
        instId = m_institutionId;
    }
    const QByteArray data
            = getSqliteMgr()->getScribbleData(pageId, QString(), docUrl, classId, instId);
    emit signal_read_scribbledata_finished(pageId, docUrl, data);
}

// --- loading a class's documents -----------------------------------------------------------

void serializationCenter::initDocInfoForClass(const QString &instId, const QString &classId)
{
    if (!isInit())
        return;
    emit signal_inner_initdocinfo(instId, classId);
}

void serializationCenter::slot_inner_initDocInfo(QString instId, QString classId)
{
    zSqliteManager *manager = getSqliteMgr();
    ClassDocListSqlData classRecord;
    manager->getDocListForClass(instId, classId, classRecord);
    docListUnserialize(classRecord.docList, classRecord.docNodes);

    QVector<DocInfoSqlData> docs;
    manager->getDocsInfoForClass(instId, classId, docs);
    // Only the default document's pages come back: it is the one reopened.
    for (DocInfoSqlData &doc : docs) {
        if (doc.docUrl == classRecord.defaultDocUrl) {
            doc.pageData = manager->getEntireDocScribbleData(
                    classRecord.defaultDocName, classRecord.defaultDocUrl, classId, instId);
            break;
        }
    }
    qCDebug(lcStore,
            "initClassSaveData:slot_inner_initDocInfo:recover doc size:%d",
            int(classRecord.docNodes.size()));
    {
        QMutexLocker locker(&m_lock);
        m_classDocList = classRecord;
        m_docs = docs;
    }
    emit signal_docinfo_read_finished();
}

void serializationCenter::resetDocInfoForCLass()
{
    QMutexLocker locker(&m_lock);
    m_classDocList = ClassDocListSqlData();
    m_docs.clear();
    m_classId.clear();
    m_institutionId.clear();
    m_docIdToUrl.clear();
    m_curDocUrl.clear();
    m_curDocName.clear();
    m_curPageId.clear();
    m_curBackupUrl.clear();
    m_curDocId.clear();
    m_recoverDocDone = false;
}

void serializationCenter::recoverDocDone(bool done, bool)
{
    m_recoverDocDone = done;
}

// --- key/value data ---------------------------------------------------------------------------

// Names the owner whose data is being loaded. Another owner's values leave
// memory at once, so they are never read as the new owner's.
void serializationCenter::requestCommonLoad(CommonData &data, const QString &ownerId)
{
    QMutexLocker locker(&m_lock);
    if (data.ownerId != ownerId) {
        data.values.clear();
        data.savedDuringLoad.clear();
    }
    data.ownerId = ownerId;
    ++data.loadsPending;
}

bool serializationCenter::saveCommon(CommonData &data,
                                     const QString &ownerId,
                                     const QString &key,
                                     const QString &value)
{
    if (key.isEmpty() || ownerId.isEmpty())
        return false;
    QMutexLocker locker(&m_lock);
    if (ownerId != data.ownerId)
        return false;
    data.values.insert(key, value);
    if (data.loadsPending > 0)
        data.savedDuringLoad.insert(key, value);
    return true;
}

QString serializationCenter::commonValue(const CommonData &data,
                                         const QString &ownerId,
                                         const QString &key) const
{
    if (key.isEmpty() || ownerId.isEmpty())
        return {};
    QMutexLocker locker(&m_lock);
    if (ownerId != data.ownerId)
        return {};
    return data.values.value(key);
}

// The loaded rows replace memory; saves made since the load was asked for are
// not in them (their writes queue behind the load) and are applied again. A
// load of an owner that is no longer in memory is dropped.
void serializationCenter::finishCommonLoad(CommonData &data,
                                           const QString &ownerId,
                                           const QMap<QString, QString> &loaded)
{
    QMutexLocker locker(&m_lock);
    if (data.loadsPending > 0)
        --data.loadsPending;
    if (ownerId == data.ownerId) {
        data.values = loaded;
        for (auto it = data.savedDuringLoad.cbegin(); it != data.savedDuringLoad.cend(); ++it)
            data.values.insert(it.key(), it.value());
    }
    if (data.loadsPending == 0)
        data.savedDuringLoad.clear();
}

void serializationCenter::resetCommon(CommonData &data)
{
    data.ownerId.clear();
    data.values.clear();
    data.savedDuringLoad.clear();
}

void serializationCenter::initCommonData(const QString &userId)
{
    if (!isInit())
        return;
    requestCommonLoad(m_userData, userId);
    emit signal_inner_initcommondata(userId);
}

void serializationCenter::resetCommonData()
{
    if (!isInit())
        return;
    QMutexLocker locker(&m_lock);
    resetCommon(m_userData);
    m_isTeacher = false;
}

void serializationCenter::initCommonDataForClass(const QString &classId)
{
    if (!isInit()) {
        qCDebug(lcStore, "initClassSaveData:initClassSaveData:not init serializationCenter yet");
        return;
    }
    requestCommonLoad(m_classData, classId);
    emit signal_inner_initclassdata(classId);
}

void serializationCenter::resetCommonDataForClass()
{
    QMutexLocker locker(&m_lock);
    resetCommon(m_classData);
}

void serializationCenter::saveCommonDataForUser(const QString &userId,
                                                const QString &key,
                                                const QString &value,
                                                bool neverExpire)
{
    if (saveCommon(m_userData, userId, key, value))
        emit signal_inner_saveCommonDataForUser(userId, key, value, neverExpire);
}

QString serializationCenter::getCommonDataForUser(const QString &userId, const QString &key) const
{
    return commonValue(m_userData, userId, key);
}

void serializationCenter::saveCommonDataForClass(const QString &classId,
                                                 const QString &key,
                                                 const QString &value,
                                                 bool neverExpire)
{
    if (saveCommon(m_classData, classId, key, value))
        emit signal_inner_saveCommonDataForClass(classId, key, value, neverExpire);
}

QString serializationCenter::getCommonDataForClass(const QString &classId, const QString &key) const
{
    return commonValue(m_classData, classId, key);
}

void serializationCenter::slot_inner_initCommonData(QString userId)
{
    QMap<QString, QString> loaded;
    getSqliteMgr()->getCommonData(userId, loaded);
    finishCommonLoad(m_userData, userId, loaded);
    emit signal_commondata_read_finished();
}

void serializationCenter::slot_inner_initClassData(QString classId)
{
    QMap<QString, QString> loaded;
    getSqliteMgr()->getCommonDataForClass(classId, loaded);
    finishCommonLoad(m_classData, classId, loaded);
    qCDebug(lcStore,
            "initClassSaveData:serializationCenter:slot_inner_initClassData:current thread:%llu",
            static_cast<unsigned long long>(
                    reinterpret_cast<quintptr>(QThread::currentThreadId())));
    emit signal_classdata_read_finished();
}

void serializationCenter::slot_inner_saveCommonDataForUser(QString userid,
                                                           QString key,
                                                           QString value,
                                                           bool neverExpire)
{
    zSqliteManager *manager = getSqliteMgr();
    WriteBracket bracket(manager);
    manager->setCommonData(userid, key, value, neverExpire);
}

void serializationCenter::slot_inner_saveCommonDataForClass(QString classid,
                                                            QString key,
                                                            QString value,
                                                            bool neverExpire)
{
    zSqliteManager *manager = getSqliteMgr();
    WriteBracket bracket(manager);
    manager->setCommonDataForClass(classid, key, value, neverExpire);
}
