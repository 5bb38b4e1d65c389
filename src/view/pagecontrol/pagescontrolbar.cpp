#include "view/pagecontrol/pagescontrolbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

PagesControlBar::PagesControlBar(const QString &docId, QWidget *parent)
    : QWidget(parent)
    , m_docId(docId)
    , m_label(new QLabel(this))
    , m_previous(new QToolButton(this))
    , m_next(new QToolButton(this))
{
    setObjectName(QStringLiteral("pagesControlBar"));
    m_previous->setObjectName(QStringLiteral("previousPageButton"));
    m_next->setObjectName(QStringLiteral("nextPageButton"));
    m_previous->setArrowType(Qt::LeftArrow);
    m_next->setArrowType(Qt::RightArrow);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_previous);
    layout->addWidget(m_label, 1, Qt::AlignCenter);
    layout->addWidget(m_next);
    connect(m_previous, &QToolButton::clicked, this, [this] { gotoPage(m_page - 1, 0); });
    connect(m_next, &QToolButton::clicked, this, [this] { gotoPage(m_page + 1, 0); });
    updateLabel();
}

void PagesControlBar::setPageCount(int count)
{
    m_pageCount = qMax(1, count);
    updateLabel();
}

void PagesControlBar::gotoPage(int page, int step)
{
    if (page < 1 || page > m_pageCount)
        return;
    ChangeSlidePageIndexByOther(page, step, true);
}

void PagesControlBar::ChangeSlidePageIndexByOther(int page, int step, bool notify)
{
    m_page = page;
    m_step = step;
    updateLabel();
    if (notify)
        Q_EMIT signal_slidePageFlipped(m_docId, page, step);
}

void PagesControlBar::updateLabel()
{
    m_label->setText(QStringLiteral("%1 / %2").arg(m_page).arg(m_pageCount));
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < m_pageCount);
}
