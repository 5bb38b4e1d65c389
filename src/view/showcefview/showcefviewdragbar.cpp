#include "showcefviewdragbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>

Q_DECLARE_LOGGING_CATEGORY(lcShowCefView)

ShowCefViewDragBar::ShowCefViewDragBar(QWidget *parent)
    : WorkbenchStyleDragBar(parent)
{}

void ShowCefViewDragBar::iniUi()
{
    createTitleLable();
    createButtons();
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(16);
    row->addWidget(m_titleLabel, 0, Qt::AlignLeft);
    addButtonsTo(row);
}

void ShowCefViewDragBar::createTitleLable()
{
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("ShowCefViewTitleLabel"));
}

void ShowCefViewDragBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        qCDebug(lcShowCefView) << "mousePressEvent";
    WorkbenchStyleDragBar::mousePressEvent(event);
}
