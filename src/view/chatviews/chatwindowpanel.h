#pragma once

class QFrame;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The dark rounded panel of the floating chat windows: a title row (the chat
// title and a close button) over a separator line; the chat goes under them,
// added to layout. The panel fills window, whose own layout holds only it.
struct ChatWindowPanel
{
    QFrame *content = nullptr;
    QVBoxLayout *layout = nullptr;
    QPushButton *closeButton = nullptr;
};

ChatWindowPanel buildChatWindowPanel(QWidget *window, int width);
