#include "zegostreamcontext.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcZego, "classdesk.stream.zego")

void ZegoStreamContext::initialize(const QString &)
{
    qCWarning(lcZego) << "ZegoStreamContext::initialize: the ZEGO engine is not available";
    emit signalObject()->signal_initializeFailed();
}

ZegoExternalCaptureFactory *ZegoStreamContext::getExternalCaptureFactory()
{
    // No ZEGO engine starts in this build.
    return nullptr;
}

StreamQuality ZegoStreamContext::mapPublishQuality(const ZEGO::AV::PublishQuality &quality)
{
    switch (quality.quality) {
    case 1:
        return StreamQuality_Medium;
    case 2:
        return StreamQuality_Poor;
    case 3:
        return StreamQuality_Bad;
    default:
        return StreamQuality_Good;
    }
}

StreamQuality ZegoStreamContext::mapPlayQuality(const ZEGO::AV::PlayQuality &quality)
{
    // Rows by loss (the kit's raw value), columns by round trip: the worse of
    // the two decides, with small losses forgiven on short round trips.
    const int rtt = quality.rtt;
    const int loss = quality.pktLostRate;
    const int rttColumn = rtt < 31 ? 0 : rtt < 61 ? 1 : rtt < 200 ? 2 : 3;
    const int lossRow = loss <= 0 ? 0 : loss <= 3 ? 1 : loss <= 9 ? 2 : 3;
    static constexpr StreamQuality table[4][4] = {
            {StreamQuality_Excellent, StreamQuality_Good, StreamQuality_Medium, StreamQuality_Poor},
            {StreamQuality_Good, StreamQuality_Good, StreamQuality_Medium, StreamQuality_Poor},
            {StreamQuality_Medium, StreamQuality_Medium, StreamQuality_Medium, StreamQuality_Poor},
            {StreamQuality_Poor, StreamQuality_Poor, StreamQuality_Poor, StreamQuality_Poor},
    };
    return table[lossRow][rttColumn];
}
