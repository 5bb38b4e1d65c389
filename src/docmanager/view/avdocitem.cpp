#include "docmanager/view/avdocitem.h"

#include "adapter/docadapter/audiodocadapter.h"
#include "adapter/docadapter/videodocadapter.h"
#include "adapter/imsession/onlinedocsession.h"
#include "clientcontext.h"
#include "model/user.h"
#include "view/avplayer/avplayerbaseview.h"

AVDocItem::AVDocItem(const QString &id,
                     QWidget *containerFrame,
                     const QString &path,
                     DocType::Type type)
    : DocItem(id, containerFrame, path)
{
    setType(type);
    AVDocAdapter *adapter
            = type == DocType::Video
                      ? static_cast<AVDocAdapter *>(new VideoDocAdapter(id, containerFrame))
                      : new AudioDocAdapter(id, containerFrame);
    // The teacher's player is the one that drives the others.
    adapter->setPlayerController(true);
    setSlideAdapter(adapter);
}

AudioDocItem::AudioDocItem(const QString &id, QWidget *containerFrame, const QString &path)
    : AVDocItem(id, containerFrame, path, DocType::Audio)
{}

VideoDocItem::VideoDocItem(const QString &id, QWidget *containerFrame, const QString &path)
    : AVDocItem(id, containerFrame, path, DocType::Video)
{}

AVDocAdapter *AVDocItem::mediaAdapter() const
{
    return static_cast<AVDocAdapter *>(getSlideAdapter());
}

AVPlayerBaseView *AVDocItem::player() const
{
    return qobject_cast<AVPlayerBaseView *>(mediaAdapter()->getView());
}

bool AVDocItem::open()
{
    AVDocAdapter *adapter = mediaAdapter();
    if (!wasOpened()) {
        if (!openOnce(true))
            return false;
        adapter->setMediaName(getFileName());
        bindPlayer(adapter->player());
    }
    adapter->show();
    return true;
}

void AVDocItem::setFileName(const QString &name)
{
    DocItem::setFileName(name);
    mediaAdapter()->setMediaName(getFileName());
}

void AVDocItem::hide()
{
    mediaAdapter()->hide();
}

bool AVDocItem::canSyncControl(const QString &to) const
{
    Q_UNUSED(to)
    return false;
}

QWidget *AVDocItem::getIsolatedWindow() const
{
    return mediaAdapter()->getView();
}

bool AVDocItem::isFullScreen() const
{
    const QWidget *window = getIsolatedWindow();
    return window && window->isFullScreen();
}

QRect AVDocItem::getGeometry() const
{
    const QWidget *window = getIsolatedWindow();
    return window ? window->geometry() : QRect(0, 0, 0, 0);
}

void AVDocItem::synchronizeControl(const QString &to)
{
    DocItem::synchronizeControl(to);
    OnlineDocSession *session = OnlineDocSession::instance();
    const AVPlayerBaseView *view = player();
    if (session && view && !view->isPreloading())
        session->updateAVDocControl(getDocID(),
                                    view->getPlayerState(),
                                    view->getPlayingPosition(),
                                    to,
                                    view->getCurrentPlaybackRate());
}

void AVDocItem::bindPlayer(AVPlayerBaseView *player)
{
    if (!player)
        return;
    connect(player,
            &AVPlayerBaseView::signal_controlUpdated,
            this,
            [this, player](int state, int position) {
                if (OnlineDocSession *session = OnlineDocSession::instance())
                    session->updateAVDocControl(getDocID(),
                                                state,
                                                position,
                                                QString(),
                                                player->getCurrentPlaybackRate());
            });
    connect(player, &AVPlayerBaseView::signal_geometryUpdated, this, [this] {
        synchronizeGeometry(QString());
    });
    connect(player, &AVPlayerBaseView::signal_activated, this, [this] {
        if (OnlineDocSession *session = OnlineDocSession::instance())
            session->activateDoc(getDocID(), QString());
    });
    connect(player, &AVPlayerBaseView::signal_requestProgress, this, [this] {
        OnlineDocSession *session = OnlineDocSession::instance();
        const ClientContext *context = ClientContext::clientContext;
        if (session && context && context->currentUser)
            session->requestAVDocProgress(getDocID(), context->currentUser->id, QString());
    });
}
