#pragma once

#include <QObject>

class CefChatWebAdapter;
class ClassEntry;

/*
 * The chat page of the class room. Only the hooks the class room page calls
 * and the hub signals it follows exist so far; the page itself comes with the
 * chat panel. The context's chat view (ClientContext::chatWebView) follows
 * the class's experience-lesson status from the hub.
 */
class CefChatWebView : public QObject
{
    Q_OBJECT

public:
    explicit CefChatWebView(QObject *parent = nullptr);

    // Loads the chat page at pageUrl and joins the class's chat room.
    virtual void enterRoom(const QString &pageUrl);
    // The chat page's bridge; none until the chat page comes.
    CefChatWebAdapter *getChatChannel() const { return nullptr; }

public Q_SLOTS:
    // An experience lesson started or ended: the page shows it.
    virtual void experienceLessonStatusChanged(const ClassEntry *classEntry);
};
