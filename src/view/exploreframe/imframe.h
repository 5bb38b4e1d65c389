#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

class CefChatWebView;
class ChatInputFrame;
class SnapImageViewer;

/*
 * The chat of the class room: the chat page, a thin separator and the native
 * chat input, wired together, to the own user's chat mute and to the picture
 * uploads of the business server. The side panels and the small-class chat
 * view each host one. It opens at most one picture viewer at a time. GUI
 * thread.
 */
class ImFrame : public QFrame
{
    Q_OBJECT

public:
    explicit ImFrame(QWidget *parent = nullptr);

    // Builds the chat once and restarts the in-class session for it.
    virtual void setup();
    // The class room was left: the chat logs out, the input waits again and
    // the picture viewer closes; the chat stays built.
    void reset();
    void connectSendpicSignals();

    // Null before setup().
    CefChatWebView *chatContent() const { return m_imContent; }
    ChatInputFrame *chatInputFrame() const { return m_chatInputFrame; }

public Q_SLOTS:
    void onChatLogInSuccess();
    void onChatDisconnect();
    // The own user was muted (true) or unmuted in chat.
    void slotUnspeakNotify(bool prohibit);
    // A picture of the chat was clicked: shown in a new viewer.
    void
    slot_imImageViewerClick(const QString &url, const QString &filename, int width, int height);

private:
    void restartImSession();
    void connectChatInput();
    void closeImageViewer();

    CefChatWebView *m_imContent = nullptr;
    ChatInputFrame *m_chatInputFrame = nullptr;
    QPointer<SnapImageViewer> m_imageViewer;
};
