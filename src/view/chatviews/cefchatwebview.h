#pragma once

#include <QObject>

class CefChatWebAdapter;
class ClassEntry;

/*
 * The chat page of the class room. Only the hook the class record calls
 * exists so far; the page itself comes with the chat panel.
 */
class CefChatWebView : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The chat page's bridge; none until the chat page comes.
    CefChatWebAdapter *getChatChannel() const { return nullptr; }

public Q_SLOTS:
    // An experience lesson started or ended: the page shows it.
    virtual void experienceLessonStatusChanged(const ClassEntry *classEntry);
};
