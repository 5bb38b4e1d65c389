#pragma once

#include "view/moveablewindow/moveableframe.h"

class ImFrame;

/*
 * The small-class chat panel: a title row with a close button over the
 * class's chat frame. The floating tool bar creates it, places, shows and
 * hides it, and takes the chat page view out of its chat frame. The panel
 * also follows the hub's request to show or hide the small chat window
 * (snapshots without the chat). The user drags it with the left button,
 * within the main window. GUI thread.
 */
class SmallClassChatView : public MoveableFrame
{
    Q_OBJECT

public:
    explicit SmallClassChatView(QWidget *parent = nullptr);
    ~SmallClassChatView() override;

    ImFrame *getImFrame() const { return m_imFrame; }
    void toggleView();
    // Lays the panel out at its own size.
    void adjustSize();
    // The class room was left: the chat frame resets.
    void reset();

    // The one live panel, or null.
    static SmallClassChatView *s_soleChatDialog;

Q_SIGNALS:
    // The user closed the panel.
    void signal_hide();

public Q_SLOTS:
    void slot_hideFrame();
    void slot_showSmallClassChatView(bool bshow);

private:
    ImFrame *m_imFrame = nullptr;
};
