#include "docmanager/view/audiodocitem.h"

#include "docmanager/mutidocmanager.h"
#include "view/avplayer/audioplayerview.h"
#include "view/common/roomaccess.h"
#include "view/common/transparentlayer.h"

AudioDocItem::AudioDocItem(const QString &id, QWidget *containerFrame, const QString &path)
    : AVDocItem(id, containerFrame, path)
{
    setType(DocType::Audio);
    createPlayer();
}

void AudioDocItem::createPlayer()
{
    if (view())
        return;
    QWidget *window = roomaccess::mainWindow();
    // In a large class without the backup mixed stream the audio bar sits
    // on the main window itself, out of the layer the mixed picture copies.
    QWidget *parent = window;
    if (window && !(MutiDocManager::isLargeClass() && !MutiDocManager::backupMixStreamOn()))
        parent = roomaccess::transparentLayer();
    adoptView(new AudioPlayerView(parent, true));
    view()->setMediaName(explicitFileName());
}

bool AudioDocItem::open()
{
    if (showAgain())
        return true;
    createPlayer();
    if (!openInView())
        return false;
    view()->show();
    finishOpen("AudioDocItem::open:");
    return true;
}

void AudioDocItem::onLoadedNotify()
{
    reportLoaded();
}

void AudioDocItem::onLoadErrorNotify(int code, const QString &message)
{
    reportLoadError(code, message);
}
