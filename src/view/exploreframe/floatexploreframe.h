#pragma once

#include "view/classboard/leavereason.h"

#include <QFrame>

class CefChatWebView;
class ClassEntry;

/*
 * The class room's tool bar: a floating column of tool buttons the class room
 * page docks to the right edge of the board's content. The page builds it and
 * drives it through the virtual operations and slots below.
 */
class FloatExploreFrame : public QFrame
{
    Q_OBJECT

public:
    // A frameless tool window over its parent, placed in screen coordinates.
    explicit FloatExploreFrame(QWidget *parent = nullptr)
        : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint)
    {}

    virtual void setup() {}
    virtual void setupWithoutCreate() {}
    virtual void reset() {}
    // The same-city teacher's main stream moved to or from the core video.
    virtual void RespondToSwitchStream(bool switched) { Q_UNUSED(switched) }

    // The bar's chat view; null while the bar has none.
    CefChatWebView *chatWebView() const { return m_chatWebView; }

public Q_SLOTS:
    virtual void slot_UnfinishedClassJoin(const ClassEntry *entry) { Q_UNUSED(entry) }
    virtual void slot_ClassLeave(const ClassEntry *entry, eLeaveFrom reason)
    {
        Q_UNUSED(entry)
        Q_UNUSED(reason)
    }
    virtual void slot_ClassboardReady() {}
    virtual void onUnShareScreen() {}
    virtual void onRevokeAuthorizeAllUsers() {}

Q_SIGNALS:
    // The teacher asked to share the screen.
    void signal_shareScreen();

protected:
    CefChatWebView *m_chatWebView = nullptr;
};
