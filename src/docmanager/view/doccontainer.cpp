#include "docmanager/view/doccontainer.h"

#include "adapter/docadapter/slideadapter.h"
#include "docmanager/mutidocmanager.h"
#include "docmanager/view/audiodocitem.h"
#include "docmanager/view/docitem.h"
#include "docmanager/view/videodocitem.h"
#include "model/serializationcenter.h"
#include "view/pagecontrol/lupagecontrolbar.h"
#include "view/pagecontrol/pagesscrollbar.h"
#include "view/pagecontrol/scrollbarframe.h"
#include "view/pagecontrol/slidetopcontrolbar.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

Q_LOGGING_CATEGORY(lcDocContainer, "classdesk.docs.container")

const QSize kThumbnailSize(160, 90);
// What a thumbnail of web courseware shows: the page's 16:9 middle.
const QSize kWebPageShot(800, 450);
// The whiteboard's tool column on the left is not part of the picture.
const int kToolColumnWidth = 45;

bool isWebKind(DocType::Type type)
{
    switch (type) {
    case DocType::PDF:
    case DocType::WebPPT:
    case DocType::ICourse:
    case DocType::Word:
    case DocType::WebPPTVariant:
    case DocType::DocQS:
        return true;
    default:
        return false;
    }
}

// A bare layout holding widget becomes frame's layout.
void layOut(QWidget *frame, QWidget *widget)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(widget);
    frame->setLayout(layout);
}

void takeOut(QWidget *frame, QWidget *widget)
{
    if (QLayout *layout = frame ? frame->layout() : nullptr) {
        layout->removeWidget(widget);
        delete layout;
    }
}

} // namespace

DocContainer::DocContainer(const QString &id,
                           QWidget *slideFrame,
                           QWidget *controlBarContainer,
                           ScrollBarFrame *scrollBarFrame,
                           const QString &path,
                           DocType::Type type,
                           const QString &name,
                           CefCoursewarePreviewFrame *preview,
                           CoursewareNotesFrame *notes)
    : m_item(createDocItem(type, id, slideFrame, path))
    , m_id(id)
    , m_slideFrame(slideFrame)
    , m_controlBarContainer(controlBarContainer)
    , m_scrollBarFrame(scrollBarFrame)
    , m_type(isWebKind(type) ? DocType::WebPPT : type)
{
    Q_UNUSED(name)
    SlideAdapter *adapter = m_item ? m_item->getSlideAdapter() : nullptr;
    if (!adapter)
        return;
    if (m_type == DocType::WebPPT) {
        // First, so that the page bar's page changes scroll it to the top.
        m_scrollBar = createSlideScrollBar(id);
        m_scrollBar->hide();
        m_scrollBar->setScrollBarFrame(scrollBarFrame);
        m_scrollBar->setSlideAdapter(adapter);
    }
    if (m_type == DocType::PPT || m_type == DocType::WebPPT) {
        m_controlBar = createSlideControlBar(id);
        m_controlBar->hide();
        m_controlBar->setSlideAdapter(adapter);
        // Documents that tell their page count without an open signal.
        connect(adapter,
                &SlideAdapter::signal_updatePageCount,
                m_controlBar.data(),
                &PagesControlBar::setPageCount);
    }
    if (m_type != DocType::WebPPT)
        return;
    m_controlBar->setCoursewarePreview(preview);
    m_controlBar->setCoursewareNotes(notes);
    m_topControlBar = createSlideTopControlBar(QString());
    m_topControlBar->hide();
    m_topControlBar->setSlideAdapter(adapter);
    connect(adapter, &SlideAdapter::signal_subTypeUpdate, this, &DocContainer::docSubtypeUpdate);
}

DocContainer::~DocContainer()
{
    delete m_controlBar.data();
    delete m_topControlBar.data();
    m_scrollBar.reset();
    m_item.reset();
}

DocItem *DocContainer::createDocItem(DocType::Type type,
                                     const QString &id,
                                     QWidget *slideFrame,
                                     const QString &path)
{
    if (isWebKind(type))
        return new WebPPTDocItem(id, slideFrame, path, type);
    switch (type) {
    case DocType::PPT:
        return new PPTDocItem(id, slideFrame, path);
    case DocType::Image:
        return new ImageDocItem(id, slideFrame, path);
    case DocType::WhiteBoard:
        return new WhiteBoardDocItem(id, slideFrame, path);
    case DocType::Video:
        return new VideoDocItem(id, slideFrame, path);
    case DocType::Audio:
        return new AudioDocItem(id, slideFrame, path);
    default:
        return nullptr;
    }
}

PagesControlBar *DocContainer::createSlideControlBar(const QString &name)
{
    auto *bar = new LuPageControlBar(name, m_controlBarContainer);
    bar->setup();
    if (m_scrollBar)
        connect(bar,
                &PagesControlBar::signal_slidePageChange,
                m_scrollBar.data(),
                &SlideScrollBar::scrollToTop);
    return bar;
}

QSharedPointer<SlideScrollBar> DocContainer::createSlideScrollBar(const QString &name)
{
    auto *bar = new PagesScrollBar(name, m_scrollBarFrame);
    bar->setup();
    return SlideScrollBar::share(bar);
}

SlideTopControlBar *DocContainer::createSlideTopControlBar(const QString &name)
{
    return new SlideTopControlBar(name, nullptr);
}

PagesControlBar *DocContainer::controlBar() const
{
    return m_controlBar.data();
}

SlideTopControlBar *DocContainer::topControlBar() const
{
    return m_topControlBar.data();
}

void DocContainer::setSlideRefreshFrame(QWidget *frame)
{
    m_slideRefreshFrame = frame;
}

void DocContainer::attachToContainer()
{
    qCDebug(lcDocContainer).noquote() << "DocContainer::attachToContainer, filepath:"
                                      << (m_item ? m_item->getFilePath() : QString());
    SlideAdapter *adapter = m_item ? m_item->getSlideAdapter() : nullptr;
    if (!adapter)
        return;
    if (m_controlBar) {
        qCDebug(lcDocContainer) << "DocContainer::attachToContainer, attach controlbar";
        m_controlBar->attach();
        if (m_controlBarContainer)
            m_controlBarContainer->repaint();
    }
    if (m_topControlBar && m_slideRefreshFrame && !m_slideRefreshFrame->layout()) {
        layOut(m_slideRefreshFrame, m_topControlBar);
        qCDebug(lcDocContainer) << "DocContainer::attachToContainer, attach topcontrolbar";
        m_topControlBar->attach();
    }
    if (m_scrollBar && m_scrollBarFrame) {
        m_scrollBarFrame->setScrollBar(m_scrollBar);
        m_scrollBar->attach();
        m_scrollBarFrame->adjustSingleStepLen();
    }
    adapter->enableSimulatedMouseEvent(true);
    adapter->show();
    adapter->resize(nullptr);
}

void DocContainer::detachToContainer()
{
    qCDebug(lcDocContainer).noquote() << "DocContainer::detachToContainer, filepath:"
                                      << (m_item ? m_item->getFilePath() : QString());
    SlideAdapter *adapter = m_item ? m_item->getSlideAdapter() : nullptr;
    if (!adapter)
        return;
    adapter->enableSimulatedMouseEvent(false);
    adapter->hide();
    if (m_controlBar) {
        m_controlBar->detach();
        qCDebug(lcDocContainer) << "DocContainer::attachToContainer, detach controlbar";
    }
    if (m_topControlBar) {
        m_topControlBar->detach();
        qCDebug(lcDocContainer) << "DocContainer::attachToContainer, detach topcontrolbar";
        if (m_slideRefreshFrame && m_topControlBar->parentWidget() == m_slideRefreshFrame
            && m_slideRefreshFrame->layout()) {
            qCDebug(lcDocContainer) << "DocContainer::attachToContainer, remove topcontrolbar";
            takeOut(m_slideRefreshFrame, m_topControlBar);
        }
    }
    if (m_scrollBar) {
        m_scrollBar->detach();
        // The frame may show another document's bar by now.
        if (m_scrollBarFrame && m_scrollBarFrame->scrollBar() == m_scrollBar.data())
            m_scrollBarFrame->resetScrollBar();
    }
}

void DocContainer::docSubtypeUpdate()
{
    const SlideAdapter *adapter = m_item ? m_item->getSlideAdapter() : nullptr;
    if (!adapter || !m_scrollBar || !m_scrollBarFrame)
        return;
    if (DocType::isScrollingKind(adapter->getDocType())) {
        m_scrollBarFrame->show();
        m_scrollBarFrame->setScrollBar(m_scrollBar);
        if (!m_scrollBar->isAttached())
            m_scrollBar->attach();
        m_scrollBar->adjustSingleStepLen();
    } else {
        m_scrollBarFrame->hide();
        if (m_scrollBarFrame->scrollBar() == m_scrollBar.data())
            m_scrollBarFrame->resetScrollBar();
        if (m_scrollBar->isAttached())
            m_scrollBar->detach();
    }
}

// The slide frame with the drawing laid over it, as the board shows them.
QPixmap DocContainer::grabBoard() const
{
    WhiteBoardPanel *panel = MutiDocManager::instance()->getWhiteBoardPanel();
    if (m_type == DocType::PPT) {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QPoint topLeft = m_slideFrame->mapToGlobal(QPoint(0, 0));
        return screen ? screen->grabWindow(
                       0, topLeft.x(), topLeft.y(), m_slideFrame->width(), m_slideFrame->height())
                      : QPixmap();
    }
    QPixmap picture;
    QPixmap drawing;
    if (m_type == DocType::WebPPT) {
        QRect shot(QPoint(0, 0), kWebPageShot);
        shot.moveCenter(QPoint((m_slideFrame->width() - 1) / 2, (m_slideFrame->height() - 1) / 2));
        picture = m_slideFrame->grab(shot);
        if (panel) {
            const QRect region = panel->getPaintRegion();
            const QPoint centre((region.left() + region.right()) / 2,
                                (region.top() + region.bottom()) / 2);
            drawing = panel->grab(
                    QRect(centre - QPoint(kWebPageShot.width() / 2, kWebPageShot.height() / 2),
                          kWebPageShot));
        }
    } else {
        picture = m_slideFrame->grab();
        if (panel)
            drawing = panel->grab(panel->getPaintRegion().adjusted(kToolColumnWidth, 0, 0, 0));
    }
    if (!drawing.isNull() && !picture.isNull()) {
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, drawing);
    }
    return picture;
}

void DocContainer::capture()
{
    if (!m_item)
        return;
    // A hidden frame leaves the last picture in place.
    if (m_slideFrame && m_slideFrame->isVisible())
        m_thumbnail = grabBoard();
    if (m_type == DocType::Video)
        m_thumbnail = QPixmap(QStringLiteral(":/icon/images/class_mangaer_video.png"));
    else if (m_type == DocType::Audio)
        m_thumbnail = QPixmap(QStringLiteral(":/icon/images/class_mangaer_audio.png"));
    if (!m_thumbnail.isNull())
        m_thumbnail = m_thumbnail.scaled(
                kThumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    serializationCenter *store = getSerializationCenter();
    if (!store)
        return;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << m_thumbnail;
    const bool whiteBoard = m_item->getType() == DocType::WhiteBoard;
    store->setDocSnapShot(bytes,
                          whiteBoard ? QString() : m_item->getFileName(),
                          m_item->getFilePath(),
                          store->getClassId(),
                          store->getInstitutionId());
}
