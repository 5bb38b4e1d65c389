#include "docmanager/mutidocmanager.h"

#include "adapter/docadapter/slideadapter.h"
#include "adapter/imsession/onlinedocsession.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "model/classentry.h"
#include "model/docrecords.h"
#include "model/serializationcenter.h"
#include "notificationcenter.h"
#include "scribble/windows/scribbleroom.h"
#include "utils/utility.h"
#include "view/classboard/teacherclassboard.h"
#include "view/pagecontrol/pagescontrolbar.h"
#include "view/pagecontrol/pagesscrollbar.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcDocManager, "classdesk.docs.manager")

// The type pairs of which one active window is kept outside large classes.
bool replacesIsolated(int shownType, int newType)
{
    if (shownType == newType)
        return true;
    return (newType == DocType::Video && shownType == DocType::NewDoc)
           || (newType == DocType::NewDoc && shownType == DocType::Video);
}

// The number of a whiteboard page "N.blank"; 0 for other paths.
int whiteBoardNumber(const QString &path)
{
    QString number = path;
    number.remove(QStringLiteral(".blank"));
    bool ok = false;
    const int value = number.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

MutiDocManager::MutiDocManager()
    : SafeSingleton(true)
{}

// Containers go while the lists and the queue still exist: a web player
// ends its turn in the queue as it goes.
MutiDocManager::~MutiDocManager()
{
    m_isolatedWindows.clear();
    m_allContainers.clear();
    m_boardContainers.clear();
    const auto containers = std::exchange(m_containers, {});
    Q_UNUSED(containers)
}

MutiDocManager *MutiDocManager::init(TeacherClassBoard *board)
{
    m_board = board;
    recoverDocList();
    return this;
}

void MutiDocManager::unInit()
{
    if (m_current)
        detachToClassBoard(m_current);
    m_current = nullptr;
    m_isolatedWindows.clear();
    m_allContainers.clear();
    m_boardContainers.clear();
    std::exchange(m_containers, {}).clear();
    if (m_board) {
        m_board->m_slideAdapter = nullptr;
        m_board->m_slideControlBar = nullptr;
    }
    m_board = nullptr;
    m_pendingOpens.clear();
    ++m_queueGeneration;
}

QString MutiDocManager::makeDocID(DocType::Type type, const QString &path)
{
    Q_UNUSED(type)
    const ClientContext *context = ClientContext::clientContext;
    const QString classId
            = context && context->currentClass ? context->currentClass->getClassId() : QString();
    QString text = QStringLiteral("%1_%2").arg(path, classId);
    // The classic whiteboard service keeps a drawing context per container.
    if (!context || !context->useNewScribble())
        text += QLatin1Char('_') + QString::number(QRandomGenerator::global()->bounded(RAND_MAX));
    return QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString MutiDocManager::_combineBackupUrl(const QStringList &urls)
{
    QString combined;
    for (const QString &url : urls)
        combined += url + QStringLiteral(";;");
    return combined;
}

bool MutiDocManager::isLargeClass()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->appMode == AppModeLargeClass;
}

bool MutiDocManager::backupMixStreamOn()
{
    const ClientContext *context = ClientContext::clientContext;
    return context
           && context->getParameter(QStringLiteral("backupMixStream")) == QLatin1String("true");
}

// --- Opening: the queue ----------------------------------------------------------------

bool MutiDocManager::openDoc(const QString &path,
                             const QString &name,
                             const QStringList &backupUrls)
{
    Q_EMIT signal_notifyOpenDocType(int(getFileType(path)));
    Q_EMIT NotificationCenter::instance()->signal_docManagerOpenNewDoc();
    const bool idle = m_pendingOpens.isEmpty();
    pendingOpenPush(path, name, backupUrls);
    return idle ? innerOpenDoc(path, name, backupUrls) : true;
}

bool MutiDocManager::openDoc(const QString &path, const QString &name)
{
    return openDoc(path, name, QStringList());
}

bool MutiDocManager::openDoc(const QString &path)
{
    return openDoc(path, QString(), QStringList());
}

bool MutiDocManager::openNewDoc(const QString &path, const QString &name, const QString &extra)
{
    Q_EMIT NotificationCenter::instance()->signal_docManagerOpenNewDoc();
    const bool idle = m_pendingOpens.isEmpty();
    pendingOpenPush(path, name, QStringList());
    return idle ? innerOpenNewDoc(path, name, extra) : true;
}

void MutiDocManager::pendingOpenPush(const QString &path,
                                     const QString &name,
                                     const QStringList &backupUrls)
{
    qCInfo(lcDocManager).noquote() << "DocPT:MutiDocManager::pendingOpenPush:" << path;
    m_pendingOpens.append({path, name, backupUrls});
}

void MutiDocManager::pendingOpenPop()
{
    qCInfo(lcDocManager) << "DocPT:MutiDocManager::pendingOpenPop";
    if (m_pendingOpens.isEmpty())
        return;
    m_pendingOpens.removeFirst();
    qCInfo(lcDocManager).nospace()
            << "DocPT:MutiDocManager::pendingOpenPop excute,left:" << m_pendingOpens.size();
}

bool MutiDocManager::pendingOpenGetter(QString &path, QString &name, QStringList &backupUrls) const
{
    if (m_pendingOpens.isEmpty())
        return false;
    const PendingOpenEntry &head = m_pendingOpens.constFirst();
    path = head.path;
    name = head.name;
    backupUrls = head.backupUrls;
    return true;
}

void MutiDocManager::pendingOpenProcessNext()
{
    pendingOpenPop();
    QString path;
    QString name;
    QStringList backupUrls;
    if (!pendingOpenGetter(path, name, backupUrls))
        return;
    qCInfo(lcDocManager).noquote() << "DocPT:MutiDocManager::pendingOpenProcessNext:" << path;
    const int generation = m_queueGeneration;
    QTimer::singleShot(1, this, [this, generation, path, name, backupUrls] {
        if (generation == m_queueGeneration)
            innerOpenDoc(path, name, backupUrls);
    });
}

// --- Opening: the sequence -------------------------------------------------------------

bool MutiDocManager::innerOpenDoc(const QString &path,
                                  const QString &name,
                                  const QStringList &backupUrls)
{
    return openSequence(path, name, backupUrls, DocType::None, QString());
}

bool MutiDocManager::innerOpenNewDoc(const QString &path, const QString &name, const QString &extra)
{
    return openSequence(path, name, QStringList(), DocType::NewDoc, extra);
}

bool MutiDocManager::openSequence(const QString &path,
                                  const QString &name,
                                  const QStringList &backupUrls,
                                  DocType::Type type,
                                  const QString &extra)
{
    // An opening that cannot start still ends its turn, or every later
    // opening would wait behind it for good.
    if (!m_board || path.isEmpty()) {
        pendingOpenProcessNext();
        return false;
    }
    serializationCenter *store = getSerializationCenter();
    Q_EMIT NotificationCenter::instance()->signal_saveSerializedScribbleData(
            store->getDocId(), store->getDocUrl(), store->getDocPageId());
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass) {
        pendingOpenProcessNext();
        return false;
    }
    DocContainer *container = getOrCreateDocContainer(path, type, extra);
    DocItem *item = container ? container->doc() : nullptr;
    if (!item) {
        pendingOpenProcessNext();
        return false;
    }
    if (container->getType() == DocType::WhiteBoard || container->getType() == DocType::WebPPT)
        store->setCurrentDocInfo(path,
                                 name,
                                 container->getDocID(),
                                 type == DocType::NewDoc ? QString()
                                                         : _combineBackupUrl(backupUrls));
    if (auto *web = qobject_cast<WebPPTDocItem *>(item))
        connect(web,
                &DocItem::signal_openedFinished,
                this,
                &MutiDocManager::slot_serializeDocList,
                Qt::UniqueConnection);
    if (!backupUrls.isEmpty())
        item->setBackupList(backupUrls);
    const bool isolated = item->isIsolatedWindow();
    if (m_current)
        m_current->capture();
    if (isActiveIsolated(container)) {
        if (QWidget *window = item->getIsolatedWindow())
            window->activateWindow();
        pendingOpenProcessNext();
        return true;
    }
    const bool wasOpened = item->opened();
    if (isolated)
        replaceActivateIsolatedWindowDocContainer(container);
    if (!item->open()) {
        qCWarning(lcDocManager).noquote() << "DocPT:the document could not be opened:" << path;
        removeDocContainer(path);
        pendingOpenProcessNext();
        return false;
    }
    if (!name.isEmpty())
        item->setFileName(name);
    if (isolated)
        container->capture();
    if (container->isOnline())
        item->remoteOpen(QString());
    if (!isolated) {
        if (m_current && m_current != container)
            detachToClassBoard(m_current);
        attachToClassBoard(container);
        m_current = container;
        hideFullScreenIsolatedWindowDoc();
    }
    m_board->onDocOpened(item);
    saveDocList();

    if (container->getType() == DocType::WhiteBoard) {
        const int generation = m_queueGeneration;
        QTimer::singleShot(1, this, [this, generation] {
            if (generation == m_queueGeneration)
                pendingOpenProcessNext();
        });
    } else if (container->getType() != DocType::WebPPT || wasOpened) {
        pendingOpenProcessNext();
    }
    // A web courseware that loads ends its turn through its player.
    return true;
}

DocContainer *MutiDocManager::getOrCreateDocContainer(const QString &path,
                                                      DocType::Type type,
                                                      const QString &name)
{
    if (type == DocType::None)
        type = getFileType(path);
    if (type == DocType::None || int(type) >= 16) {
        qCDebug(lcDocManager).noquote()
                << "MutiDocManager::getOrCreateDocContainer: docType is none. file_name=" << path;
        return nullptr;
    }
    if (const QSharedPointer<DocContainer> existing = m_containers.value(path))
        return existing.data();
    TeacherClassBoard *board = m_board;
    QSharedPointer<DocContainer> container(
            new DocContainer(makeDocID(type, path),
                             board ? board->m_slideFrame : nullptr,
                             board ? board->m_slideControlBarContainer : nullptr,
                             board ? board->m_scrollBarFrame : nullptr,
                             path,
                             type,
                             name,
                             board ? board->m_coursewarePreviewFrame : nullptr,
                             board ? board->m_coursewareNotesFrame : nullptr));
    if (!container->doc()) {
        qCWarning(lcDocManager).noquote() << "no document item for" << path;
        return nullptr;
    }
    container->setSlideRefreshFrame(board ? board->m_refreshFrame : nullptr);
    container->setOnline(documentsOnline());
    m_containers.insert(path, container);
    m_allContainers.append(container.data());
    if (!container->doc()->isIsolatedWindow())
        m_boardContainers.append(container.data());

    // The class's whiteboard numbering continues above every page opened.
    serializationCenter *store = getSerializationCenter();
    if (type == DocType::WhiteBoard && store) {
        const int number = whiteBoardNumber(path);
        if (number > store->getWhiteBoardStartIndex())
            store->setWhiteBoardStartIndex(number);
    }
    return container.data();
}

bool MutiDocManager::openCurrentDoc()
{
    return m_current && openDoc(m_current->doc()->getFilePath());
}

void MutiDocManager::onSlideToolFrameHide()
{
    if (m_current)
        m_current->capture();
}

WhiteBoardPanel *MutiDocManager::getWhiteBoardPanel() const
{
    return m_board ? m_board->m_whiteBoardPanel : nullptr;
}

// --- Isolated windows ------------------------------------------------------------------

bool MutiDocManager::isActiveIsolated(const DocContainer *container) const
{
    for (const DocContainer *active : m_isolatedWindows)
        if (active == container)
            return true;
    return false;
}

void MutiDocManager::replaceActivateIsolatedWindowDocContainer(DocContainer *container)
{
    const int type = container->doc()->getType();
    const bool oneMediaWindow = DocType::isMedia(type) && isLargeClass();
    for (auto it = m_isolatedWindows.cbegin(); it != m_isolatedWindows.cend(); ++it) {
        const int shown = it.value()->doc()->getType();
        if (oneMediaWindow ? DocType::isMedia(shown) : replacesIsolated(shown, type)) {
            hideIsolatedWindow(it.key());
            break;
        }
    }
    m_isolatedWindows.insert(type, container);
}

void MutiDocManager::hideFullScreenIsolatedWindowDoc()
{
    for (auto it = m_isolatedWindows.cbegin(); it != m_isolatedWindows.cend(); ++it) {
        if (it.value()->doc()->isFullScreen()) {
            hideIsolatedWindow(it.key());
            return;
        }
    }
}

// Hiding a media window closes its document, which may destroy the
// container before hide() returns; a window that only hid is no longer
// active either.
void MutiDocManager::hideIsolatedWindow(int type)
{
    const QPointer<DocContainer> active = m_isolatedWindows.value(type);
    active->doc()->hide();
    if (active && m_isolatedWindows.value(type) == active)
        m_isolatedWindows.remove(type);
}

// --- Removal ---------------------------------------------------------------------------

void MutiDocManager::removeDoc(const QString &path)
{
    if (DocContainer *container = m_containers.value(path).data()) {
        const DocItem *item = container->doc();
        const QString name
                = item->getType() == DocType::WhiteBoard ? QString() : item->getFileName();
        const QString filePath = item->getFilePath();
        if (container == m_current) {
            if (m_board && m_board->m_scribbleRoom)
                m_board->m_scribbleRoom->closeContextByDocId(container->getDocID());
            const int index = m_boardContainers.indexOf(container);
            DocContainer *neighbour = nullptr;
            if (index < 0)
                neighbour = m_boardContainers.value(0);
            else if (index + 1 < m_boardContainers.size())
                neighbour = m_boardContainers.at(index + 1);
            else
                neighbour = m_boardContainers.value(index - 1);
            if (neighbour && neighbour->getType() == DocType::WebPPT) {
                openDoc(neighbour->doc()->getFilePath(), neighbour->doc()->getFileName());
            } else if (neighbour) {
                openDoc(neighbour->doc()->getFilePath());
            } else {
                detachToClassBoard(container);
                m_current = nullptr;
            }
        }
        removeDocContainer(path);
        if (serializationCenter *store = getSerializationCenter())
            store->removeDocRecord(name, filePath, store->getClassId(), store->getInstitutionId());
    }
    saveDocList();
}

void MutiDocManager::removeDocContainer(const QString &path)
{
    const auto hasPath = [&path](const DocContainer *container) {
        return container->doc() && container->doc()->getFilePath() == path;
    };
    const auto all = std::find_if(m_allContainers.begin(), m_allContainers.end(), hasPath);
    if (all != m_allContainers.end()) {
        DocContainer *container = *all;
        if (container->isOnline())
            if (OnlineDocSession *session = OnlineDocSession::instance())
                session->removeDoc(container->getDocID(), QString());
        if (WhiteBoardPanel *panel = getWhiteBoardPanel())
            panel->removeScribbleWithDocId(container->getDocID());
        m_allContainers.erase(all);
    }
    const auto onBoard = std::find_if(m_boardContainers.begin(), m_boardContainers.end(), hasPath);
    if (onBoard != m_boardContainers.end()) {
        if (*onBoard == m_current) {
            detachToClassBoard(m_current);
            m_current = nullptr;
        }
        m_boardContainers.erase(onBoard);
    }
    for (auto it = m_isolatedWindows.begin(); it != m_isolatedWindows.end(); ++it) {
        if (hasPath(it.value())) {
            m_isolatedWindows.erase(it);
            break;
        }
    }
    // The container goes last, with its item: nothing refers to it now.
    const QSharedPointer<DocContainer> removed = m_containers.take(path);
    Q_UNUSED(removed)
}

// --- Lookups ---------------------------------------------------------------------------

QList<DocContainer *> MutiDocManager::getActivateDocContainers() const
{
    QList<DocContainer *> containers;
    if (m_current)
        containers.append(m_current.data());
    containers.append(m_isolatedWindows.values());
    return containers;
}

DocContainer *MutiDocManager::getCurrentDocContainer() const
{
    return m_current.data();
}

DocContainer *MutiDocManager::getDocContainerById(const QString &docId) const
{
    for (DocContainer *container : m_allContainers)
        if (container->getDocID() == docId)
            return container;
    return nullptr;
}

DocContainer *MutiDocManager::getDocContainerByPath(const QString &path) const
{
    return m_containers.value(path).data();
}

bool MutiDocManager::documentsOnline() const
{
    ClassController *controller = m_board ? m_board->m_classController : nullptr;
    return controller && controller->useOnlineDocument() && !controller->publicDocumentByVideo();
}

// --- The board -------------------------------------------------------------------------

void MutiDocManager::attachToClassBoard(DocContainer *container)
{
    if (!container || !container->doc())
        return;
    container->attachToContainer();
    TeacherClassBoard *board = m_board;
    if (!board)
        return;
    DocItem *item = container->doc();
    SlideAdapter *adapter = item->getSlideAdapter();
    if (!adapter)
        return;
    if (board->m_whiteBoardPanel)
        board->m_whiteBoardPanel->setCurrentDoc(container->getDocID(), item->getCurrentPageId());
    board->m_slideAdapter = adapter;
    board->m_slideControlBar = container->controlBar();

    if (PagesControlBar *bar = container->controlBar())
        connect(bar,
                &PagesControlBar::signal_slidePageFlipped,
                board,
                &TeacherClassBoard::slidePageFlipped,
                Qt::UniqueConnection);
    if (auto *pages = qobject_cast<PagesScrollBar *>(container->scrollBar().data()))
        connect(pages,
                &PagesScrollBar::signal_slidePageScrolled,
                board,
                &TeacherClassBoard::slidePageScrolled,
                Qt::UniqueConnection);
    if (container->isOnline()) {
        connect(adapter,
                &SlideAdapter::signal_mouseClickedEvent,
                board,
                &TeacherClassBoard::onSlideMouseMove,
                Qt::UniqueConnection);
        connect(adapter,
                &SlideAdapter::signal_jsPenetrateCmd,
                board,
                &TeacherClassBoard::slot_jspenetratecmd,
                Qt::UniqueConnection);
    }
}

void MutiDocManager::detachToClassBoard(DocContainer *container)
{
    if (!container || !container->doc())
        return;
    container->detachToContainer();
    TeacherClassBoard *board = m_board;
    SlideAdapter *adapter = container->doc()->getSlideAdapter();
    if (!board || !adapter)
        return;
    adapter->disconnect(board);
    if (PagesControlBar *bar = container->controlBar())
        bar->disconnect(board);
    if (const QSharedPointer<SlideScrollBar> scroll = container->scrollBar())
        scroll->disconnect(board);
    if (board->m_slideAdapter == adapter) {
        board->m_slideAdapter = nullptr;
        board->m_slideControlBar = nullptr;
    }
}

// --- The stored list -------------------------------------------------------------------

void MutiDocManager::getDocList(QVector<DocNodeInfo> &docs) const
{
    docs.clear();
    for (const DocContainer *container : m_allContainers) {
        const DocItem *item = container->doc();
        const bool whiteBoard = item->getType() == DocType::WhiteBoard;
        int type = item->getType();
        // Web courseware is stored with the kind its page told.
        if (type == DocType::WebPPT && item->getSlideAdapter())
            type = item->getSlideAdapter()->getDocType();
        docs.append(DocNodeInfo(
                item->getFilePath(), whiteBoard ? QString() : item->getFileName(), type));
    }
}

void MutiDocManager::saveDocList()
{
    serializationCenter *store = getSerializationCenter();
    if (!store)
        return;
    QVector<DocNodeInfo> docs;
    getDocList(docs);
    store->setDocsList(docs);
}

void MutiDocManager::slot_serializeDocList(bool opened)
{
    Q_UNUSED(opened)
    saveDocList();
}

// The stored documents come back closed, with their thumbnails and names;
// the board decides what to open.
void MutiDocManager::recoverDocList()
{
    serializationCenter *store = getSerializationCenter();
    if (!store)
        return;
    QVector<DocNodeInfo> docs;
    store->getDocsList(docs);
    // The backup mixed stream of a large class carries only media the
    // students can fetch themselves.
    const bool onlyWebMedia = isLargeClass() && backupMixStreamOn();
    for (const DocNodeInfo &doc : qAsConst(docs)) {
        if (onlyWebMedia && DocType::isMedia(doc.docType)
            && !doc.docUrl.startsWith(QLatin1String("http")))
            continue;
        DocContainer *container
                = getOrCreateDocContainer(doc.docUrl, DocType::Type(doc.docType), QString());
        const QByteArray bytes = store->getDocSnapShot(
                doc.docName, doc.docUrl, store->getClassId(), store->getInstitutionId());
        QPixmap thumbnail;
        QDataStream stream(bytes);
        stream >> thumbnail;
        if (!container)
            continue;
        container->setThumbnail(thumbnail);
        container->doc()->setFileName(doc.docName);
    }
}
