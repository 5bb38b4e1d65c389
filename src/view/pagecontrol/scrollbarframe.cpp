#include "view/pagecontrol/scrollbarframe.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// The bar's range: fine enough for any page height.
constexpr int kRange = 10000;
} // namespace

ScrollBarFrame::ScrollBarFrame(QWidget *parent)
    : QFrame(parent)
    , m_bar(new QScrollBar(Qt::Vertical, this))
{
    setObjectName(QStringLiteral("scrollBarFrame"));
    m_bar->setRange(0, kRange);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    adjustSingleStepLen();
    connect(m_bar, &QScrollBar::actionTriggered, this, [this] {
        // The slider's value moves after the action: read it once it has.
        Q_EMIT signal_slidePageScrolled(m_docId, m_page, double(m_bar->sliderPosition()) / kRange);
    });
}

void ScrollBarFrame::setDocument(const QString &docId, int page)
{
    m_docId = docId;
    m_page = page;
    m_bar->setValue(0);
}

void ScrollBarFrame::followPage(const QString &docId, int page, int step)
{
    Q_UNUSED(step)
    if (docId == m_docId)
        setDocument(docId, page);
}

void ScrollBarFrame::adjustSingleStepLen()
{
    // About a tenth of the visible height per step.
    const int visible = qMax(1, height());
    m_bar->setSingleStep(qMax(1, kRange * visible / (10 * qMax(visible, 600))));
    m_bar->setPageStep(kRange / 10);
}

void ScrollBarFrame::scrollToRate(double rate)
{
    m_bar->setValue(int(qBound(0.0, rate, 1.0) * kRange));
    Q_EMIT signal_slidePageScrolled(m_docId, m_page, rate);
}

double ScrollBarFrame::rate() const
{
    return double(m_bar->value()) / kRange;
}

void ScrollBarFrame::scroll(int steps)
{
    const int before = m_bar->value();
    m_bar->setValue(before - steps * m_bar->singleStep());
    if (m_bar->value() != before)
        Q_EMIT signal_slidePageScrolled(m_docId, m_page, rate());
}
