#include "view/smallclasschatview/smallclasschatview.h"

#include "notificationcenter.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/imframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcSmallClassChat, "classdesk.view.smallclasschat")

const int kPanelWidth = 340;
const int kPanelHeight = 592;

} // namespace

SmallClassChatView *SmallClassChatView::s_soleChatDialog = nullptr;

SmallClassChatView::SmallClassChatView(QWidget *parent)
    : FrameBase(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    SetTrackVisible(true, false);
    setObjectName(QStringLiteral("chatDialog"));

    auto *title
            = new QLabel(UISettings::soleInstance()->getString(QStringLiteral("smallclassChat")));
    title->setMargin(0);
    title->setStyleSheet(
            QStringLiteral("QLabel {margin-left:0px;margin-top:0px;padding:0px 0px 0px 0px;border: "
                           "0px;color:#ffffff;font-size:14px;}"));
    title->setFixedSize(50, 30);
    auto *close = new QPushButton;
    close->setFocusPolicy(Qt::NoFocus);
    close->setStyleSheet(QStringLiteral(
            "QPushButton{border-image:url(:/icon/images/icon_smallclass_chat_close.png);"
            "background: transparent;}"));
    close->setFixedSize(14, 14);
    connect(close, &QPushButton::clicked, this, &SmallClassChatView::slot_hideFrame);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 10, 14, 10);
    header->setSpacing(0);
    header->addWidget(title, 0, Qt::AlignLeft | Qt::AlignHCenter);
    header->addWidget(close, 0, Qt::AlignRight | Qt::AlignHCenter);

    auto *separator = new QLabel;
    separator->setObjectName(QStringLiteral("classBoardSeparatorLine"));
    separator->setFixedSize(kPanelWidth, 1);
    separator->setStyleSheet(QStringLiteral("background-color:rgba(255,255,255,6%)"));

    auto *content = new QFrame(this);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    content->setStyleSheet(
            QStringLiteral("QFrame {background-color: rgb(59,63,82);border-radius:10px;}"));
    m_imFrame = new ImFrame(content);
    m_imFrame->setup();
    m_imFrame->setFixedWidth(kPanelWidth);
    m_imFrame->setObjectName(QStringLiteral("imFrame"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addLayout(header, 1);
    contentLayout->addWidget(separator, 0, Qt::AlignHCenter);
    contentLayout->addWidget(m_imFrame, 0, Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);

    hide();
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_showSmallClassChatView,
            this,
            &SmallClassChatView::slot_showSmallClassChatView);
    s_soleChatDialog = this;
    SetWindowLevel(4);
}

SmallClassChatView::~SmallClassChatView()
{
    if (s_soleChatDialog == this)
        s_soleChatDialog = nullptr;
    qCDebug(lcSmallClassChat) << "life-cycle:SmallClassChatView::~SmallClassChatView";
}

void SmallClassChatView::toggleView()
{
    setVisible(isHidden());
}

void SmallClassChatView::adjustSize()
{
    resize(kPanelWidth, kPanelHeight);
}

void SmallClassChatView::reset()
{
    if (m_imFrame)
        m_imFrame->reset();
}

void SmallClassChatView::slot_hideFrame()
{
    hide();
    Q_EMIT signal_hide();
}

void SmallClassChatView::slot_showSmallClassChatView(bool bshow)
{
    setVisible(bshow);
}
