#pragma once

#include <QFrame>

class ActorsPreviewFrame;
class CefChatWebView;

/*
 * The docked side panel beside the class board. The class room page builds
 * it, hands it the seats of the class types whose seats live in the panel,
 * and drives it through the virtual operations below.
 */
class ExploreFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    virtual void setup() {}
    virtual void setupWithoutCreate() {}
    virtual void reset() {}
    virtual void attachActorsPreviewFrame(ActorsPreviewFrame *frame) { Q_UNUSED(frame) }
    virtual void showFullScreen() {}
    virtual void showNormal() {}
    // The class board is ready: the panel fills its class views.
    virtual void classBoardReady() {}
    virtual void enableModeless(bool enable) { Q_UNUSED(enable) }
    // Screen share: the large-class panel rearranges its tabs and chat while
    // the teacher shares through the share tools, and back; the base panel
    // has nothing to rearrange.
    virtual void shareScreen() {}
    virtual void unshareScreen() {}

    // The panel's chat view; null while the panel has none.
    CefChatWebView *chatWebView() const { return m_chatWebView; }

Q_SIGNALS:
    // The panel's width changed; the page lays itself out again.
    void signal_widthChanged();

protected:
    CefChatWebView *m_chatWebView = nullptr;
};
