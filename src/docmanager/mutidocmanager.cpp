#include "docmanager/mutidocmanager.h"

#include "adapter/docadapter/slideadapter.h"
#include "adapter/imsession/onlinedocsession.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "notificationcenter.h"
#include "utils/utility.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/framebase.h"
#include "view/pagecontrol/lupagecontrolbar.h"
#include "view/pagecontrol/pagesscrollbar.h"
#include "view/pagecontrol/scrollbarframe.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcDocManager, "classdesk.docs.manager")

bool isPaged(DocType::Type type)
{
    return type == DocType::PPT || type == DocType::WebPPT;
}

// The number of a whiteboard named "N.blank"; -1 for other paths.
int whiteBoardNumber(const QString &path)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.blank$"));
    const QRegularExpressionMatch match = pattern.match(path);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

MutiDocManager::MutiDocManager()
    : SafeSingleton(true)
{}

MutiDocManager::~MutiDocManager()
{
    qDeleteAll(std::exchange(m_containers, {}));
}

void MutiDocManager::pendingOpenProcessNext() {}

MutiDocManager *MutiDocManager::init(TeacherClassBoard *board)
{
    m_board = board;
    return this;
}

void MutiDocManager::unInit()
{
    if (m_current)
        detachFromClassBoard(m_current);
    m_current = nullptr;
    qDeleteAll(std::exchange(m_containers, {}));
    m_board = nullptr;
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

DocType::Type MutiDocManager::docTypeOf(const QString &path)
{
    const DocType::Type kind = getFileType(path);
    switch (kind) {
    case DocType::DocQS:
    case DocType::WebPPTVariant:
        return DocType::WebPPT;
    case DocType::WebImage:
        return DocType::None;
    default:
        return kind;
    }
}

bool MutiDocManager::openDoc(const QString &url, const QString &name, const QStringList &backups)
{
    Q_EMIT signal_notifyOpenDocType(int(getFileType(url)));
    Q_EMIT NotificationCenter::instance()->signal_docManagerOpenNewDoc();
    return innerOpenDoc(url, name, backups, QString());
}

bool MutiDocManager::openDoc(const QString &url, const QString &name)
{
    return openDoc(url, name, QStringList());
}

bool MutiDocManager::openDoc(const QString &url)
{
    return openDoc(url, QString(), QStringList());
}

bool MutiDocManager::openNewDoc(const QString &url, const QString &name, const QString &data)
{
    Q_EMIT signal_notifyOpenDocType(int(getFileType(url)));
    Q_EMIT NotificationCenter::instance()->signal_docManagerOpenNewDoc();
    return innerOpenDoc(url, name, QStringList(), data);
}

bool MutiDocManager::innerOpenDoc(const QString &url,
                                  const QString &name,
                                  const QStringList &backups,
                                  const QString &data)
{
    if (!m_board || url.isEmpty())
        return false;
    DocContainer *container = getDocContainerByPath(url);
    if (container && container->doc()->isIsolatedWindow()) {
        container->doc()->open();
        if (QWidget *window = container->doc()->getIsolatedWindow())
            window->activateWindow();
        return true;
    }
    // The document left behind keeps its last look.
    if (m_current && m_current != container)
        m_current->capture();
    if (!container)
        container = createDocContainer(url, name, backups, data);
    if (!container)
        return false;

    DocItem *item = container->doc();
    if (container->isOnline())
        item->remoteOpen(QString());
    if (item->isIsolatedWindow()) {
        container->capture();
    } else {
        attachToClassBoard(container);
    }
    m_board->onDocOpened(item);
    saveOpenDocs(item->isIsolatedWindow() ? nullptr : item);
    return true;
}

DocContainer *MutiDocManager::createDocContainer(const QString &url,
                                                 const QString &name,
                                                 const QStringList &backups,
                                                 const QString &data)
{
    const DocType::Type type = docTypeOf(url);
    if (type == DocType::None) {
        qCWarning(lcDocManager).noquote() << "no document kind for" << url;
        return nullptr;
    }

    DocItem *item
            = DocContainer::createDocItem(type, makeDocID(type, url), m_board->m_slideFrame, url);
    if (!item) {
        qCWarning(lcDocManager).noquote() << "no document item for" << url;
        return nullptr;
    }
    if (!name.isEmpty())
        item->setFileName(name);
    item->setBackupList(backups);
    item->setExtraData(data);
    PagesControlBar *bar = nullptr;
    if (isPaged(type)) {
        bar = new LuPageControlBar(item->getDocID(), m_board->m_slideControlBarContainer);
        bar->hide();
        bar->setup();
        bar->setCoursewarePreview(m_board->m_coursewarePreviewFrame);
        bar->setCoursewareNotes(m_board->m_coursewareNotesFrame);
    }
    auto *container = new DocContainer(item, bar, documentsOnline(), this);
    if (!item->open()) {
        qCWarning(lcDocManager).noquote() << "DocPT:the document could not be opened:" << url;
        delete container;
        return nullptr;
    }
    if (type == DocType::WebPage && m_board->m_scrollBarFrame) {
        auto *scroll = new PagesScrollBar(item->getDocID(), m_board->m_scrollBarFrame);
        scroll->hide();
        scroll->setup();
        scroll->setScrollBarFrame(m_board->m_scrollBarFrame);
        scroll->setSlideAdapter(item->getSlideAdapter());
        container->setScrollBar(SlideScrollBar::share(scroll));
    }
    m_containers.append(container);
    return container;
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

void MutiDocManager::removeDoc(const QString &filePath)
{
    DocContainer *container = getDocContainerByPath(filePath);
    if (!container)
        return;
    if (container->isOnline())
        if (OnlineDocSession *session = OnlineDocSession::instance())
            session->removeDoc(container->getDocID(), QString());
    const bool wasCurrent = container == m_current;
    if (wasCurrent)
        detachFromClassBoard(container);
    m_containers.removeOne(container);
    delete container;
    if (wasCurrent) {
        m_current = nullptr;
        // The last document that has a place in the slide frame takes over.
        for (auto it = m_containers.crbegin(); it != m_containers.crend(); ++it) {
            if (!(*it)->doc()->isIsolatedWindow()) {
                attachToClassBoard(*it);
                break;
            }
        }
    }
    saveOpenDocs(m_current ? m_current->doc() : nullptr);
}

QList<DocContainer *> MutiDocManager::getDocContainers() const
{
    return m_containers;
}

DocContainer *MutiDocManager::getCurrentDocContainer() const
{
    return m_current.data();
}

DocContainer *MutiDocManager::getDocContainerById(const QString &docId) const
{
    for (DocContainer *container : m_containers)
        if (container->getDocID() == docId)
            return container;
    return nullptr;
}

DocContainer *MutiDocManager::getDocContainerByPath(const QString &filePath) const
{
    for (DocContainer *container : m_containers)
        if (container->doc()->getFilePath() == filePath)
            return container;
    return nullptr;
}

bool MutiDocManager::documentsOnline() const
{
    ClassController *controller = m_board ? m_board->m_classController : nullptr;
    return controller && controller->useOnlineDocument() && !controller->publicDocumentByVideo();
}

void MutiDocManager::attachToClassBoard(DocContainer *container)
{
    if (!m_board || !container || container->doc()->isIsolatedWindow())
        return;
    if (m_current && m_current != container)
        detachFromClassBoard(m_current);
    m_current = container;

    TeacherClassBoard *board = m_board;
    DocItem *item = container->doc();
    SlideAdapter *adapter = item->getSlideAdapter();
    if (board->m_whiteBoardPanel)
        board->m_whiteBoardPanel->setCurrentDoc(item->getDocID(), item->getCurrentPageId());
    adapter->show();
    adapter->resize(nullptr);
    board->m_slideAdapter = adapter;
    board->m_slideControlBar = container->controlBar();

    if (PagesControlBar *bar = container->controlBar()) {
        bar->attach();
        QObject::connect(bar,
                         &PagesControlBar::signal_slidePageFlipped,
                         board,
                         &TeacherClassBoard::slidePageFlipped,
                         Qt::UniqueConnection);
    }
    const QSharedPointer<SlideScrollBar> scroll = container->scrollBar();
    if (ScrollBarFrame *frame = board->m_scrollBarFrame; frame && scroll) {
        frame->setScrollBar(scroll);
        scroll->attach();
        frame->adjustSingleStepLen();
        if (auto *pages = qobject_cast<PagesScrollBar *>(scroll.data()))
            QObject::connect(pages,
                             &PagesScrollBar::signal_slidePageScrolled,
                             board,
                             &TeacherClassBoard::slidePageScrolled,
                             Qt::UniqueConnection);
    }
    if (container->isOnline()) {
        QObject::connect(adapter,
                         &SlideAdapter::signal_mouseClickedEvent,
                         board,
                         &TeacherClassBoard::onSlideMouseMove,
                         Qt::UniqueConnection);
        QObject::connect(adapter,
                         &SlideAdapter::signal_jsPenetrateCmd,
                         board,
                         &TeacherClassBoard::slot_jspenetratecmd,
                         Qt::UniqueConnection);
    }
}

void MutiDocManager::detachFromClassBoard(DocContainer *container)
{
    SlideAdapter *adapter = container->doc()->getSlideAdapter();
    adapter->hide();
    if (PagesControlBar *bar = container->controlBar())
        bar->detach();
    const QSharedPointer<SlideScrollBar> scroll = container->scrollBar();
    if (scroll)
        scroll->detach();
    if (!m_board)
        return;
    adapter->disconnect(m_board);
    if (PagesControlBar *bar = container->controlBar())
        bar->disconnect(m_board);
    if (scroll) {
        scroll->disconnect(m_board);
        if (m_board->m_scrollBarFrame && m_board->m_scrollBarFrame->scrollBar() == scroll.data())
            m_board->m_scrollBarFrame->resetScrollBar();
    }
    if (m_board->m_slideAdapter == adapter) {
        m_board->m_slideAdapter = nullptr;
        m_board->m_slideControlBar = nullptr;
    }
}

void MutiDocManager::saveOpenDocs(const DocItem *shown)
{
    serializationCenter *store = getSerializationCenter();
    if (!store)
        return;
    QVector<DocNodeInfo> nodes;
    int highestWhiteBoard = -1;
    for (const DocContainer *container : qAsConst(m_containers)) {
        const DocItem *item = container->doc();
        const bool whiteBoard = item->getType() == DocType::WhiteBoard;
        nodes.append(DocNodeInfo(item->getFilePath(),
                                 whiteBoard ? QString() : item->getFileName(),
                                 item->getType()));
        highestWhiteBoard = qMax(highestWhiteBoard, whiteBoardNumber(item->getFilePath()));
    }
    store->setDocsList(nodes);
    if (highestWhiteBoard > store->getWhiteBoardStartIndex())
        store->setWhiteBoardStartIndex(highestWhiteBoard);
    if (shown)
        store->setCurrentDocInfo(shown->getFilePath(),
                                 shown->getFileName(),
                                 shown->getDocID(),
                                 shown->getBackupList().join(QStringLiteral(";;")));
}
