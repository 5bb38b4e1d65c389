#include "cefchatwebview.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "notificationcenter.h"

CefChatWebView::CefChatWebView(QObject *parent)
    : QObject(parent)
{
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_experienceLessonStatusChanged,
            this,
            [this](const ClassEntry *classEntry) {
                const ClientContext *context = ClientContext::clientContext;
                if (context && context->chatWebView == this)
                    experienceLessonStatusChanged(classEntry);
            });
}

void CefChatWebView::experienceLessonStatusChanged(const ClassEntry *) {}

void CefChatWebView::enterRoom(const QString &) {}
