#include "soundflowerpilotdialog.h"

#include "dialogitem.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/uisettings.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

SoundFlowerPilotDialog::SoundFlowerPilotDialog(QWidget *parent)
    : DialogBase(parent)
    , m_scrollArea(new QScrollArea(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SoundFlowerPilotDialog"));
    setWindowTitle(QStringLiteral("Dialog"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setWidgetResizable(true);
    grid->addWidget(m_scrollArea, 0, 0);

    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    translucency::makeTranslucent(this);
    setFixedSize(760, 800);
    setStyleSheet(QStringLiteral("background-color: rgba(250, 250, 250, 0.95)"));

    m_page = new DialogItem(this);
    m_page->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    m_scrollArea->setWidget(m_page);
    UiHelper::centerWindow(this);
    m_scrollArea->verticalScrollBar()->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical {width:12px; background-color: rgba(250, 250, 250, 0.95); "
            "margin:0px,0px,0px,0px; padding-top:5px; padding-bottom:5px;padding-left:3px; "
            "padding-right:3px;}QScrollBar::handle:vertical { width:6px; "
            "background:rgba(0,0,0,0.29);border-radius:3px; min-height:10; "
            "}QScrollBar::add-line:vertical "
            "{border:none;background:none;}QScrollBar::sub-line:vertical "
            "{border:none;background:none;}QScrollBar::add-page:vertical, "
            "QScrollBar::sub-page:vertical "
            "{background:none;}"));

    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("soundflowerclosetbtn"));
    m_closeButton->setToolTip(UISettings::soleInstance()->getString(QStringLiteral("close")));
    m_closeButton->setStyleSheet(QStringLiteral(
            "QToolButton "
            "{border:none;image:url(':/icon/images/icon_close_black.png');width:20px;}"));
    m_closeButton->setFixedSize(20, 20);
    connect(m_closeButton,
            &QToolButton::clicked,
            this,
            &SoundFlowerPilotDialog::slot_onCloseBtnClicked);
}

SoundFlowerPilotDialog::~SoundFlowerPilotDialog()
{
    accept();
}

void SoundFlowerPilotDialog::ok()
{
    accept();
}

void SoundFlowerPilotDialog::slot_onCloseBtnClicked(bool)
{
    accept();
}

void SoundFlowerPilotDialog::adjustbtnPos()
{
    m_closeButton->move(width() - m_closeButton->width() - 20, 14);
    m_closeButton->show();
    m_closeButton->raise();
}

void SoundFlowerPilotDialog::keyPressEvent(QKeyEvent *event)
{
    // The guide is left through its buttons only.
    if (event->key() == Qt::Key_Escape)
        return;
    DialogBase::keyPressEvent(event);
}

void SoundFlowerPilotDialog::showEvent(QShowEvent *event)
{
    DialogBase::showEvent(event);
    adjustbtnPos();
}

void SoundFlowerPilotDialog::resizeEvent(QResizeEvent *event)
{
    DialogBase::resizeEvent(event);
    adjustbtnPos();
}

void SoundFlowerPilotDialog::moveEvent(QMoveEvent *event)
{
    DialogBase::moveEvent(event);
    adjustbtnPos();
}

void SoundFlowerPilotDialog::paintEvent(QPaintEvent *event)
{
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), 10, 10);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    DialogBase::paintEvent(event);
}
