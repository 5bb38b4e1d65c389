#include "docmanager/view/videodocitem.h"

#include "view/avplayer/videoplayerview.h"
#include "view/common/roomaccess.h"
#include "view/common/transparentlayer.h"

namespace {

const QSize kVideoViewSize(640, 360);

} // namespace

VideoDocItem::VideoDocItem(const QString &id, QWidget *containerFrame, const QString &path)
    : AVDocItem(id, containerFrame, path)
{
    setType(DocType::Video);
    createPlayer();
}

void VideoDocItem::createPlayer()
{
    if (view())
        return;
    QWidget *window = roomaccess::mainWindow();
    adoptView(new VideoPlayerView(window ? roomaccess::transparentLayer() : nullptr, true));
}

bool VideoDocItem::open()
{
    if (showAgain())
        return true;
    createPlayer();
    if (!openInView())
        return false;
    view()->resize(kVideoViewSize);
    view()->show();
    view()->setMediaName(explicitFileName());
    finishOpen("VideoDocItem::open:");
    return true;
}

bool VideoDocItem::isFullScreen() const
{
    return view() && view()->isFullScreen();
}

void VideoDocItem::onLoadedNotify()
{
    reportLoaded();
}

void VideoDocItem::onLoadErrorNotify(int code, const QString &message)
{
    reportLoadError(code, message);
}
