#pragma once

#include <Qt>

class ActorsPreviewFrame;
class CefChatWebAdapter;
class NoticeBoardFrame;
class QFrame;
class QLabel;
class QWidget;

// Pieces both large-class side panels are built of.
namespace largeclasspanel {

// The 1-px line under the panel's title bar.
QLabel *newTitleLine(QWidget *parent);
// The message frame: the notice board over the chat frame.
QFrame *newMessageFrame(QWidget *parent, QWidget *noticeBoard, QWidget *chatFrame);
// The notice board, editable or not, showing the notices the chat channel
// (if any) receives.
NoticeBoardFrame *newNoticeBoard(CefChatWebAdapter *channel, bool editable);
// The frame at the panel's top that holds the seats ("containerFrame" to the
// style sheets), its parts laid out in `orientation` without margins.
QFrame *newSeatContainer(QWidget *parent, Qt::Orientation orientation);
// The seat container holds the seats, hidden until a seat is on stage.
void holdSeats(QFrame *container, ActorsPreviewFrame *seats);
// The seat container keeps 4:3 of the panel's width.
void fitSeatContainer(QFrame *container, int panelWidth);

} // namespace largeclasspanel
