// The large class's mix on the TRTC kit: the kit's room composes the inputs
// and gives the others the output as a user of its own (the output's stream
// id without its number), whose main stream it is. The kit keeps one mix
// per user: the class's main mix.

#include "trtcstreamcontext.h"

#include "adapter/classmediaaccess.h"
#include "adapter/mixstreamconfig.h"
#include "report/modules/reportavkeyevent.h"
#include "report/reportvocabulary.h"
#include "trtcenginelog.h"
#include "trtcplayeradapter.h"

#include <vector>

namespace {

constexpr int kMainMixIndex = 1;

// The result as the boards know it: 0 success, 4 anything else (the kit
// mixes nothing without an input of this user's).
int mapMixResult(int code)
{
    return code == TXLiteAVError::ERR_NULL ? 0 : 4;
}

// The last part of an address, or the target itself.
QString outputStreamId(const MixStreamConfig &config)
{
    return config.bOutputIsUrl ? config.outputTarget.section(QLatin1Char('/'), -1)
                               : config.outputTarget;
}

// The kit's user (empty for this user's own streams) and stream of an
// input: this user's large-class camera and screen ids, else another
// user's stream id.
struct KitInput
{
    QByteArray userId;
    trtc::TRTCVideoStreamType streamType;
};

KitInput kitInputOf(const QString &streamId)
{
    if (streamId == classmedia::largeClassCameraStreamId())
        return {QByteArray(), trtc::TRTCVideoStreamTypeBig};
    if (streamId == classmedia::largeClassScreenStreamId())
        return {QByteArray(), trtc::TRTCVideoStreamTypeSub};
    return {TRtcPlayerAdapter::userOf(streamId).toUtf8(),
            TRtcPlayerAdapter::isSubStream(streamId) ? trtc::TRTCVideoStreamTypeSub
                                                     : trtc::TRTCVideoStreamTypeBig};
}

uint32_t positive(int value)
{
    return value > 0 ? uint32_t(value) : 0;
}

} // namespace

bool TRtcStreamContext::_mixStream(const MixStreamConfig &config)
{
    if (config.nMixStreamIndex != kMainMixIndex || !mTrtcEngine) {
        TRTC_ENGINE_LOG("TRTC TRtcStreamContext::_mixStream, not mixed: index=%d",
                        config.nMixStreamIndex);
        return false;
    }
    const bool ending = config.inputStreams.isEmpty();
    ReportAvEventWithParas(
            ending ? ReportKeyInfoCode::mixStreamStopped : ReportKeyInfoCode::mixStreamStarted,
            ending ? QStringLiteral("stop_mix_stream") : QStringLiteral("start_mix_stream"),
            mixReportParameters(config),
            ReportSdk::trtc,
            ending ? QStringLiteral("stop_mix_stream_trtc")
                   : QStringLiteral("start_mix_stream_trtc"));
    std::vector<KitInput> users;
    for (const MixStreamInput &input : config.inputStreams)
        users.push_back(kitInputOf(input.streamID));
    std::vector<trtc::TRTCMixInput> inputs(users.size());
    for (size_t i = 0; i < users.size(); ++i) {
        const MixStreamInput &input = config.inputStreams.at(int(i));
        inputs[i].userId = users[i].userId.constData();
        inputs[i].streamType = users[i].streamType;
        inputs[i].rect.left = input.layout.left;
        inputs[i].rect.top = input.layout.top;
        inputs[i].rect.right = input.layout.right;
        inputs[i].rect.bottom = input.layout.bottom;
    }
    const QByteArray mixUser = TRtcPlayerAdapter::userOf(outputStreamId(config)).toUtf8();
    trtc::TRTCMixConfig kitConfig;
    kitConfig.userId = mixUser.constData();
    kitConfig.width = positive(config.nOutputWidth);
    kitConfig.height = positive(config.nOutputHeight);
    kitConfig.bitrateKbps = positive(config.nOutputBitrate / 1000);
    kitConfig.fps = positive(config.nOutputFps);
    kitConfig.inputs = inputs.data();
    kitConfig.inputCount = uint32_t(inputs.size());
    mTrtcEngine->setMixConfig(kitConfig);
    TRTC_ENGINE_LOG(
            "TRTC set setMixConfig, userId=%s, inputs=%d", mixUser.constData(), int(inputs.size()));
    return true;
}

void TRtcStreamContext::onMixConfigResult(int code, const QString &mixUser)
{
    qCDebug(lcTRtc).noquote() << "TRtcStreamContext::onMixConfigResult: code=" << code
                              << ", userId=" << mixUser;
    const int mapped = mapMixResult(code);
    emit signalObject()->signal_mixStreamResult(mapped,
                                                mapped == 0 ? QStringList() : QStringList{mixUser});
    ReportAvEventRetWithParas(ReportKeyInfoCode::mixStreamResult,
                              QStringLiteral("mix_stream_ret"),
                              {{QStringLiteral("stream_id"), mixUser}},
                              mapped,
                              ReportSdk::trtc,
                              QStringLiteral("mix_stream_result_trtc_%1").arg(mapped));
}
