#include "view/classboard/classboard.h"

#include "view/classboard/classboard_p.h"
#include "view/classboard/playerentry.h"
#include "view/classboard/streamtalktracker.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/videoholder.h"

PlayerEntry *ClassBoard::findPlayerEntry(const PlayerAdapter *player) const
{
    Q_UNUSED(player)
    return nullptr;
}

PlayerEntry *ClassBoard::findPlayerEntry(const QString &streamUrl) const
{
    Q_UNUSED(streamUrl)
    return nullptr;
}

bool ClassBoard::isCorevideoRuning() const
{
    return false;
}

bool ClassBoard::isActorCorevideoRuning(const QString &userId) const
{
    Q_UNUSED(userId)
    return false;
}

CoreVideoFrame *ClassBoard::getCoreVideoFrameByID(const QString &userId) const
{
    Q_UNUSED(userId)
    return nullptr;
}

void ClassBoard::doAddStream(const QString &,
                             const QString &,
                             const QString &,
                             const QString &,
                             const QString &,
                             StreamType,
                             StreamPlayMode,
                             const QString &,
                             int)
{}

void ClassBoard::doRemoveStream(const QString &) {}
void ClassBoard::doChangeStream(const QString &, StreamType, StreamPlayMode) {}
void ClassBoard::publishSelfStream(StreamPlayMode) {}
bool ClassBoard::shouldPublishScreen() const
{
    return false;
}
void ClassBoard::adjustCapture() {}
void ClassBoard::adjustCameraCapture() {}
void ClassBoard::adjustScreenCapture() {}
void ClassBoard::changePreviewToCoreVideo(const PreviewVideoHolder *) {}
void ClassBoard::changeCoreVideoToPreview(PreviewVideoHolder *) {}

PreviewVideoHolder *
ClassBoard::addLianMaiPreview(const User *, QObject *, VideoSourceType, StreamType)
{
    return nullptr;
}

void ClassBoard::destroyLianMaiPreview() {}
void ClassBoard::layoutLianMaiPreview() {}
QWidget *ClassBoard::getLianMaiContainerWidget()
{
    return nullptr;
}
QWidget *ClassBoard::getLianMaiParentWidget()
{
    return nullptr;
}
void ClassBoard::startStreamTalkTracker(const QString &, int) {}
void ClassBoard::stopStreamTalkTracker(const QString &) {}
void ClassBoard::switchMainstreamToCoreVideo(bool) {}
void ClassBoard::resetMainPlayerStatus(bool) {}
void ClassBoard::doReplay(const QStringList &) {}
void ClassBoard::doChangeStreamSdk(const QString &, const QString &, bool) {}
void ClassBoard::playClassRewards(QHash<QString, int>, QList<QString>, int, const QString &) {}
void ClassBoard::streamAdded(const QString &) {}
void ClassBoard::streamRemoved(const QString &) {}
void ClassBoard::streamChanged(const QString &) {}
void ClassBoard::streamContextInitialized() {}
void ClassBoard::onStreamDeviceStatusChanged(const QString &, StreamType, StreamDeviceStatus) {}
void ClassBoard::requestStreamGeometry(const QString &,
                                       StreamType,
                                       const QString &,
                                       const QString &)
{}
void ClassBoard::onScreenCaptureError(int, const QString &) {}
void ClassBoard::onMainPlayerTimeout() {}
void ClassBoard::playbackChannelChanged(const QString &) {}
void ClassBoard::onChangeStreamSdk(const QString &, const QString &) {}
void ClassBoard::onChangeStreamSdkAPISuccessed(const QString &) {}
void ClassBoard::onChangeStreamSdkAPIFailed(int, const QString &) {}
void ClassBoard::onStreamServiceChanged(const QString &, const QString &) {}
void ClassBoard::postStreamAdded(PlayerEntry *) {}
void ClassBoard::postStreamRemoved(PlayerEntry *) {}
void ClassBoard::postStreamChanged(PlayerEntry *) {}
void ClassBoard::prepareChangeStreamSdk(const QString &, bool) {}
void ClassBoard::changeStreamSdk(const QString &) {}
void ClassBoard::initMainStreamPlayer() {}
void ClassBoard::clearPlayerEntries() {}
void ClassBoard::setupStreams() {}
void ClassBoard::resetStreams() {}
void ClassBoard::showScreenShare(PlayerEntry *) {}
void ClassBoard::placeStream(PlayerEntry *) {}
