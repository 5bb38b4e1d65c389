#include "view/pagecontrol/slidescrollbar.h"

#include "adapter/docadapter/slideadapter.h"
#include "view/pagecontrol/adaptersignals.h"
#include "view/pagecontrol/scrollbarframe.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPageBar)

SlideScrollBar::SlideScrollBar(const QString &docId, QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
    , m_docId(docId)
{
    connectValueToScroll();
    SlideScrollBar::setup();
}

QSharedPointer<SlideScrollBar> SlideScrollBar::share(SlideScrollBar *bar)
{
    const QPointer<SlideScrollBar> guard(bar);
    return QSharedPointer<SlideScrollBar>(bar, [guard](SlideScrollBar *) { delete guard.data(); });
}

void SlideScrollBar::connectValueToScroll()
{
    connect(this, &QScrollBar::valueChanged, this, &SlideScrollBar::scrollTo, Qt::UniqueConnection);
}

bool SlideScrollBar::attachedFor(const char *operation) const
{
    if (!m_attached)
        qCWarning(lcPageBar).noquote()
                << QStringLiteral("waring unattached scroll bar received message. %1")
                           .arg(QLatin1String(operation));
    return m_attached;
}

void SlideScrollBar::setSlideAdapter(SlideAdapter *adapter)
{
    if (m_slideAdapter && m_slideAdapter == adapter)
        return;
    m_slideAdapter = adapter;
    if (!adapter)
        return;
    connect(adapter, &SlideAdapter::signal_slideOpened, this, &SlideScrollBar::slideOpened);
    connect(adapter, &SlideAdapter::signal_slideWillEnd, this, &SlideScrollBar::slideWillEnd);
    // Declared by the web courseware players only.
    connectDeclaredSignal(
            adapter, "signal_updateScrollOffset(int)", this, "updateScrollOffset(int)");
    connectDeclaredSignal(adapter,
                          "signal_updateScribbleCanvasArea(int)",
                          this,
                          "updateScribbleCanvasArea(int)",
                          Qt::DirectConnection);
}

void SlideScrollBar::setScrollBarFrame(ScrollBarFrame *frame)
{
    if (m_frame && m_frame == frame)
        return;
    m_frame = frame;
}

void SlideScrollBar::adjustSingleStepLen()
{
    if (!attachedFor("adjustSingleStepLen") || !m_frame || !m_slideAdapter)
        return;
    // Changing the range must not scroll the page.
    disconnect(this, &QScrollBar::valueChanged, this, &SlideScrollBar::scrollTo);
    const int frameHeight = m_frame->height();
    setMinimum(0);
    setPageStep(frameHeight);
    setSingleStep(frameHeight / 10);
    const int contentHeight = m_slideAdapter->getContentHeight();
    if (contentHeight == 0) {
        connectValueToScroll();
        return;
    }
    const int hidden = contentHeight - frameHeight;
    if (hidden >= 0)
        setMaximum(hidden);
    connectValueToScroll();
    if (!DocType::isScrolledSlideKind(m_slideAdapter->getDocType()))
        m_frame->hide();
    else if (hidden > 0)
        m_frame->show();
    else if (hidden == 0)
        m_frame->hide();
}

void SlideScrollBar::updateScrollOffset(int offset)
{
    Q_UNUSED(offset)
}

void SlideScrollBar::updateScribbleCanvasArea(int height)
{
    if (height == -1 && m_slideAdapter)
        height = m_slideAdapter->getContentHeight();
    if (m_frame)
        Q_EMIT m_frame->signal_updateScribbleCanvasArea(m_docId, 0, height);
}
