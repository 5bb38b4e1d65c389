#pragma once

#include <cefwebviewosr.h>

#include <QPointer>

class CefChatWebAdapter;
class ClassEntry;

/*
 * The chat page of the class room, a browser view with its bridge
 * (CefChatWebAdapter, page object "chatobj") made at construction. The chat
 * panel that creates it stores it as the context's chat view
 * (ClientContext::chatWebView), which follows the class's experience-lesson
 * status from the hub; the view takes itself out of the context when it
 * goes. Loading the page and the chat login come with the chat page: until
 * then enterRoom, reset and appendText do nothing. GUI thread.
 */
class CefChatWebView : public CefWebViewOsr
{
    Q_OBJECT

public:
    explicit CefChatWebView(QWidget *parent = nullptr);
    ~CefChatWebView() override;

    // Loads the chat page at pageUrl and joins the class's chat room.
    virtual void enterRoom(const QString &pageUrl);
    // Logs out of the chat page when the class room is left.
    void reset();
    // The chat page's bridge; null once it is gone.
    CefChatWebAdapter *getChatChannel() const;

public Q_SLOTS:
    // An experience lesson started or ended: the page shows it.
    virtual void experienceLessonStatusChanged(const ClassEntry *classEntry);
    // Experience lessons: the user's own message, echoed in the page.
    void appendText(const QString &msg);

private:
    QPointer<CefChatWebAdapter> m_webAdapter;
};
