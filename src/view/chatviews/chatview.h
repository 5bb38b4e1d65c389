#pragma once

#include "view/moveablewindow/moveableframe.h"

#include <QPointer>

class QFrame;

/*
 * The movable chat window of a screen-sharing class: while the share runs
 * the side panel's chat frame moves in under the window's title row and goes
 * back afterwards. It also follows the application-wide request to show or
 * hide the small chat window, but shows only while the main window shares
 * its screen. GUI thread.
 */
class ChatView : public MoveableFrame
{
    Q_OBJECT

public:
    explicit ChatView(QWidget *parent = nullptr);

    // The frame goes under the separator; its owner takes it back with
    // detachImFrame(), the window never deletes it.
    void attachImFrame(QFrame *frame);
    void detachImFrame();
    QFrame *imFrame() const { return m_attachedFrame; }

public Q_SLOTS:
    void slot_showChatView(bool visible);
    void slot_close();

private:
    QPointer<QFrame> m_attachedFrame;
    QFrame *m_contentFrame = nullptr;
};
