#include "workbenchstyledragbar.h"

#include "setup/qssloader.h"

#include <QHBoxLayout>
#include <QToolButton>

WorkbenchStyleDragBar::WorkbenchStyleDragBar(QWidget *parent)
    : GlobalDragBar(parent)
{}

void WorkbenchStyleDragBar::createButtons()
{
    createCloseBtn();
    createMinBtn();
    createMaxBtn();
    createResetBtn();
    createRefreshBtn();
    setStyleSheet(
            QSSLoader::instance()->loadQss(QStringLiteral(":/qss/scripts/nimboworkbench.qss")));
}

void WorkbenchStyleDragBar::addButtonsTo(QHBoxLayout *row)
{
    row->addStretch();
    for (QToolButton *button : {m_refreshBtn, m_minBtn, m_maxBtn, m_resetBtn, m_closeBtn})
        row->addWidget(button);
    row->addSpacing(10);
}

void WorkbenchStyleDragBar::createCloseBtn()
{
    m_closeBtn = createBtn(QStringLiteral("NimboWorkbenchCloseButton"), QStringLiteral("close"));
    connect(m_closeBtn, &QToolButton::clicked, this, &GlobalDragBar::signal_closeClicked);
}

void WorkbenchStyleDragBar::createMinBtn()
{
    m_minBtn
            = createBtn(QStringLiteral("nimboWorkbenchMinimizeButton"), QStringLiteral("minimize"));
    connect(m_minBtn, &QToolButton::clicked, this, &GlobalDragBar::signal_minClicked);
}

void WorkbenchStyleDragBar::createMaxBtn()
{
    m_maxBtn = createBtn(QStringLiteral("nimboWorkbenchMaxButton"), QStringLiteral("maximize"));
    connect(m_maxBtn, &QToolButton::clicked, this, &GlobalDragBar::slot_maxClicked);
}

void WorkbenchStyleDragBar::createResetBtn()
{
    m_resetBtn = createBtn(QStringLiteral("nimboWorkbenchResetButton"), QStringLiteral("restore"));
    m_resetBtn->hide();
    connect(m_resetBtn, &QToolButton::clicked, this, &GlobalDragBar::slot_resetClicked);
}

void WorkbenchStyleDragBar::createRefreshBtn()
{
    m_refreshBtn
            = createBtn(QStringLiteral("nimboWorkbenchRefreshButton"), QStringLiteral("refresh"));
    connect(m_refreshBtn, &QToolButton::clicked, this, &GlobalDragBar::signal_refreshClicked);
}
