#include "cefchatwebview.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "view/chatviews/cefchatwebadapter.h"

CefChatWebView::CefChatWebView(QWidget *parent)
    : CefWebViewOsr(parent)
    , m_webAdapter(new CefChatWebAdapter(this, QStringLiteral("chatobj"))) // binds itself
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

CefChatWebView::~CefChatWebView()
{
    // The context keeps a plain pointer that the board and the web dialogs
    // read later: it must not outlive the view.
    if (ClientContext *context = ClientContext::clientContext;
        context && context->chatWebView == this)
        context->chatWebView = nullptr;
}

CefChatWebAdapter *CefChatWebView::getChatChannel() const
{
    return m_webAdapter;
}

void CefChatWebView::experienceLessonStatusChanged(const ClassEntry *) {}

void CefChatWebView::enterRoom(const QString &) {}

void CefChatWebView::reset() {}

void CefChatWebView::appendText(const QString &) {}
