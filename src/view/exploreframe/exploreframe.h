#pragma once

#include <QFrame>

class ActorsPreviewFrame;
class CefChatWebView;
class ClassEntry;
class ImFrame;

/*
 * The docked side panel at the right of the class room: the seats of the
 * class types whose seats live in the panel, above the chat. The class room
 * page builds it, hands it the seats, and drives it through the virtual
 * operations below; the large-class panels override them. The panel follows
 * the width of its seat strip and tells the page with signal_widthChanged.
 */
class ExploreFrame : public QFrame
{
    Q_OBJECT

public:
    explicit ExploreFrame(QWidget *parent = nullptr);

    // Builds the panel once; later calls do nothing.
    virtual void setup();
    virtual void setupWithoutCreate() {}
    // The class room was left: the chat logs out; the panel stays built.
    virtual void reset();
    // Puts the seat frame at the top of the panel; null is ignored.
    virtual void attachActorsPreviewFrame(ActorsPreviewFrame *frame);
    virtual void showFullScreen();
    virtual void showNormal();
    // Screen share: the large-class panel rearranges its tabs and chat while
    // the teacher shares through the share tools, and back; the base panel
    // has nothing to rearrange.
    virtual void shareScreen() {}
    virtual void unshareScreen() {}
    virtual void cancelLargeClassHandsUp() {}
    // The default chat title bar; the caller owns it.
    virtual QFrame *createImTitleBar();

    // The web dialogs' modality; the panel has nothing to change.
    void enableModeless(bool enable) { Q_UNUSED(enable) }

    // The panel's chat view; null before setup().
    CefChatWebView *chatWebView() const { return m_imController; }

public Q_SLOTS:
    virtual void classStarted(const ClassEntry *classEntry);
    virtual void classEnd(const ClassEntry *classEntry);
    // The class board is ready: the panel fills its class views.
    virtual void classBoardReady();
    virtual void classStatusUpdated(const ClassEntry *classEntry) { Q_UNUSED(classEntry) }
    void actorsPreviewFrameWidthChanged(int width);

Q_SIGNALS:
    // The panel's width changed; the page lays itself out again.
    void signal_widthChanged();

protected:
    virtual void classBoardReadyInner() {}
    // A new chat frame of the panel, set up; its chat view becomes the
    // panel's and the context's.
    ImFrame *createImFrame();

    bool m_setupDone = false;
    ImFrame *m_imFrame = nullptr;
    CefChatWebView *m_imController = nullptr;
};
