#pragma once

class QFrame;
class QLabel;
class QWidget;

// Pieces both large-class side panels are built of.
namespace largeclasspanel {

// The 1-px line under the panel's title bar.
QLabel *newTitleLine(QWidget *parent);
// The message frame: the notice board over the chat frame.
QFrame *newMessageFrame(QWidget *parent, QWidget *noticeBoard, QWidget *chatFrame);

} // namespace largeclasspanel
