#include "adapter/docadapter/avdocadapter.h"

#include "adapter/imsession/onlinedocsession.h"
#include "clientcontext.h"
#include "model/user.h"

#include <QWidget>

void AVDocAdapter::feedbackPlayProgress(const QString &requester)
{
    OnlineDocSession *session = OnlineDocSession::instance();
    const ClientContext *context = ClientContext::clientContext;
    if (!session || requester.isEmpty())
        return;
    const QString self = context && context->currentUser ? context->currentUser->id : QString();
    session->feedbackAVDocProgress(getDocID(), playPositionSeconds(), self, requester);
}

QWidget *AVDocAdapter::createView(QWidget *host)
{
    Q_UNUSED(host)
    // A window of its own: the boards place it over the host frame.
    auto *window = new QWidget(nullptr, Qt::Tool);
    window->setObjectName(QStringLiteral("avDocWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    return window;
}
