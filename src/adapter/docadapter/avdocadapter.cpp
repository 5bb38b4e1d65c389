#include "adapter/docadapter/avdocadapter.h"

#include "adapter/imsession/onlinedocsession.h"
#include "clientcontext.h"
#include "model/user.h"
#include "view/avplayer/audioplayerview.h"
#include "view/avplayer/videoplayerview.h"

#include <QFrame>

AVPlayerBaseView *AVDocAdapter::player()
{
    ensureView();
    return qobject_cast<AVPlayerBaseView *>(getView());
}

void AVDocAdapter::feedbackPlayProgress(const QString &requester)
{
    OnlineDocSession *session = OnlineDocSession::instance();
    const ClientContext *context = ClientContext::clientContext;
    if (!session || requester.isEmpty())
        return;
    const QString self = context && context->currentUser ? context->currentUser->id : QString();
    session->feedbackAVDocProgress(getDocID(), playPositionSeconds(), self, requester);
}

int AVDocAdapter::playPositionSeconds() const
{
    const auto *view = qobject_cast<const AVPlayerBaseView *>(getView());
    return view ? view->getPlayingPosition() : 0;
}

bool AVDocAdapter::openPresentation(const QString &url)
{
    if (!SlideAdapter::openPresentation(url))
        return false;
    AVPlayerBaseView *view = player();
    return view && view->open(url);
}

QWidget *AVDocAdapter::createView(QWidget *host)
{
    // A window of its own: the boards place it over the host frame, and it
    // stays inside that frame.
    AVPlayerBaseView *window = nullptr;
    if (getTypeId() == DocType::Video)
        window = new VideoPlayerView(nullptr, m_playerController);
    else
        window = new AudioPlayerView(nullptr, m_playerController);
    window->setupView();
    window->setContainerFrame(qobject_cast<QFrame *>(host));
    window->setWindowFlag(Qt::Tool);
    window->setObjectName(QStringLiteral("avDocWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    return window;
}
