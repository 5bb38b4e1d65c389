#include "view/chatviews/chatwindowpanel.h"

#include "view/common/uisettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ChatWindowPanel buildChatWindowPanel(QWidget *window, int width)
{
    ChatWindowPanel panel;
    auto *title
            = new QLabel(UISettings::soleInstance()->getString(QStringLiteral("smallclassChat")));
    title->setMargin(0);
    title->setStyleSheet(
            QStringLiteral("QLabel {margin-left:0px;margin-top:0px;padding:0px 0px 0px 0px;border: "
                           "0px;color:#ffffff;font-size:14px;}"));
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    title->setFixedSize(50, 30);
    panel.closeButton = new QPushButton;
    panel.closeButton->setFocusPolicy(Qt::NoFocus);
    panel.closeButton->setStyleSheet(QStringLiteral(
            "QPushButton{border-image:url(:/icon/images/icon_smallclass_chat_close.png);"
            "background: transparent;}"));
    panel.closeButton->setFixedSize(14, 14);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 10, 14, 10);
    header->setSpacing(0);
    header->addWidget(title, 0, Qt::AlignLeft | Qt::AlignHCenter);
    header->addWidget(panel.closeButton, 0, Qt::AlignRight | Qt::AlignHCenter);

    auto *separator = new QLabel;
    separator->setObjectName(QStringLiteral("classBoardSeparatorLine"));
    separator->setFixedSize(width, 1);
    separator->setStyleSheet(QStringLiteral("background-color:rgba(255,255,255,6%)"));

    panel.content = new QFrame(window);
    panel.content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    panel.content->setStyleSheet(
            QStringLiteral("QFrame {background-color: rgb(59,63,82);border-radius:10px;}"));
    panel.layout = new QVBoxLayout(panel.content);
    panel.layout->setContentsMargins(0, 0, 0, 0);
    panel.layout->setSpacing(0);
    panel.layout->addLayout(header, 1);
    panel.layout->addWidget(separator, 0, Qt::AlignHCenter);

    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(panel.content);
    return panel;
}
