#include "view/exploreframe/largeclasspanelparts.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace largeclasspanel {

QLabel *newTitleLine(QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:rgba(59,63,82,255);"));
    return line;
}

QFrame *newMessageFrame(QWidget *parent, QWidget *noticeBoard, QWidget *chatFrame)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("messageFrame"));
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frame->setStyleSheet(QStringLiteral("#messageFrame {background-color: rgba(59,63,82,255);}"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(noticeBoard);
    layout->addWidget(chatFrame);
    return frame;
}

} // namespace largeclasspanel
