#include "view/exploreframe/largeclasspanelparts.h"

#include "view/chatviews/cefchatwebadapter.h"
#include "view/chatviews/noticeboardframe.h"
#include "view/previewcontainer/actorspreviewframe.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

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

NoticeBoardFrame *newNoticeBoard(CefChatWebAdapter *channel, bool editable)
{
    auto *board = new NoticeBoardFrame;
    board->setup();
    board->setCanEdit(editable);
    if (channel)
        QObject::connect(
                channel, &CefChatWebAdapter::recivedNotice, board, &NoticeBoardFrame::onRecvNotice);
    return board;
}

QFrame *newSeatContainer(QWidget *parent, Qt::Orientation orientation)
{
    auto *frame = new QFrame(parent);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight
                                                                : QBoxLayout::TopToBottom,
                                  frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    frame->setObjectName(QStringLiteral("containerFrame"));
    return frame;
}

void holdSeats(QFrame *container, ActorsPreviewFrame *seats)
{
    seats->hide();
    container->layout()->addWidget(seats);
}

void fitSeatContainer(QFrame *container, int panelWidth)
{
    if (container)
        container->setFixedHeight(int(panelWidth * 0.75));
}

} // namespace largeclasspanel
