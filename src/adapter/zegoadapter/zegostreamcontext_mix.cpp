// Mixed streams of the ZEGO engine: one output stream the kit's media service
// composes from several published streams.

#include "zegostreamcontext.h"

#include "adapter/mixstreamconfig.h"
#include "adapter/zegoadapter/zegoenginelog.h"
#include "report/modules/reportavkeyevent.h"
#include "report/reportvocabulary.h"
#include "utils/templatefill.h"
#include "utils/utility.h"

#include <zegoavapi.h>

#include <cstring>
#include <vector>

namespace {

// Copies text into one of the kit's fixed text fields, cut to fit with its
// terminator; a cut never splits a UTF-8 sequence.
template<size_t N>
void copyKitText(char (&field)[N], const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > int(N) - 1) {
        int cut = int(N) - 1;
        while (cut > 0 && (uchar(bytes.at(cut)) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
    field[bytes.size()] = '\0';
}

// The kit's mix result as the boards know it: 0 success, 1 a stream does not
// exist, 2 and 3 the service refused, 4 anything else.
int mapMixResult(int code)
{
    switch (code) {
    case 0:
        return 0;
    case 150:
        return 1;
    case 155:
        return 2;
    case 151:
        return 3;
    default:
        return 4;
    }
}

} // namespace

bool ZegoStreamContext::_mixStream(const MixStreamConfig &config)
{
    qCDebug(lcZego) << "ZegoStreamContext::_mixStream:";
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::_mixStream");

    ZEGO::MIXSTREAM::ZegoMixStreamOutput output{};
    output.isUrl = config.bOutputIsUrl;
    copyKitText(output.target, config.outputTarget);
    ZEGO::MIXSTREAM::ZegoMixStreamConfig kitConfig;
    kitConfig.pOutputList = &output;
    kitConfig.nOutputListCount = 1;

    // The target and the index together name the mix task.
    const QByteArray taskId
            = (config.outputTarget + QString::number(config.nMixStreamIndex)).toUtf8();
    const QMap<QString, QString> parameters = mixReportParameters(config);

    if (config.inputStreams.isEmpty()) {
        ReportAvEventWithParas(ReportKeyInfoCode::mixStreamStopped,
                               QStringLiteral("stop_mix_stream"),
                               parameters,
                               ReportSdk::zego,
                               QStringLiteral("stop_mix_stream_zego"));
        const int request = ZEGO::MIXSTREAM::MixStreamEx(taskId.constData(), kitConfig);
        qCDebug(lcZego) << "ZegoStreamContext::_mixStream end, ret=" << request;
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::MIXSTREAM::MixStreamEx, ret=%d", request);
        return request > 0;
    }

    ReportAvEventWithParas(ReportKeyInfoCode::mixStreamStarted,
                           QStringLiteral("start_mix_stream"),
                           parameters,
                           ReportSdk::zego,
                           QStringLiteral("start_mix_stream_zego"));
    kitConfig.nOutputWidth = config.nOutputWidth;
    kitConfig.nOutputHeight = config.nOutputHeight;
    kitConfig.nOutputBitrate = config.nOutputBitrate;
    kitConfig.nOutputFps = config.nOutputFps;
    kitConfig.nOutputAudioConfig = 1;
    kitConfig.nOutputBackgroundColor = config.nOutputBackgroundColor;
    const QByteArray backgroundImage = config.outputBackgroundImage.toUtf8();
    kitConfig.pOutputBackgroundImage
            = backgroundImage.isEmpty() ? nullptr : backgroundImage.constData();
    qCDebug(lcZego).noquote() << "TeacherClassBoard::mixStreams:Config:nOutputWidth:"
                                         + QString::number(kitConfig.nOutputWidth)
                                         + ",nOutputHeight:"
                                         + QString::number(kitConfig.nOutputHeight)
                                         + ",nOutputBitrate:"
                                         + QString::number(kitConfig.nOutputBitrate)
                                         + ",nOutputFps:" + QString::number(kitConfig.nOutputFps)
                                         + ",nOutputAudioConfig:"
                                         + QString::number(kitConfig.nOutputAudioConfig);

    std::vector<ZEGO::MIXSTREAM::ZegoMixStreamInput> inputs(size_t(config.inputStreams.size()));
    for (int i = 0; i < config.inputStreams.size(); ++i) {
        const MixStreamInput &input = config.inputStreams.at(i);
        ZEGO::MIXSTREAM::ZegoMixStreamInput &kitInput = inputs[size_t(i)];
        copyKitText(kitInput.szStreamID, input.streamID);
        kitInput.layout.top = input.layout.top;
        kitInput.layout.left = input.layout.left;
        kitInput.layout.bottom = input.layout.bottom;
        kitInput.layout.right = input.layout.right;
        kitInput.nContentControl = input.nContentControl;
        qCDebug(lcZego).noquote() << "TeacherClassBoard::mixStreams:_mixStream:id:"
                                             + QString::number(i) + ",streamId:" + input.streamID
                                             + ",layout.left:" + QString::number(input.layout.left)
                                             + ",layout.top:" + QString::number(input.layout.top)
                                             + ",layout.bottom:"
                                             + QString::number(input.layout.bottom)
                                             + ",layout.right:"
                                             + QString::number(input.layout.right)
                                             + ",layout.nContentControl:"
                                             + QString::number(input.nContentControl);
    }
    kitConfig.pInputStreamList = inputs.data();
    kitConfig.nInputStreamCount = int(inputs.size());

    const int request = ZEGO::MIXSTREAM::MixStreamEx(taskId.constData(), kitConfig);
    qCDebug(lcZego) << "ZegoStreamContext::_mixStream start, ret=" << request;
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::MIXSTREAM::MixStreamEx, ret=%d", request);
    return request > 0;
}

void ZegoStreamContext::onMixStreamResult(int code, const QStringList &streams)
{
    qCDebug(lcZego).noquote() << "ZegoStreamContext::onMixStreamResult: code="
                                         + QString::number(code)
                                         + ",streams=" + streams.join(QLatin1Char(','));
    const int mapped = mapMixResult(code);
    emit signalObject()->signal_mixStreamResult(mapped, streams);
    ReportAvEventRetWithParas(
            ReportKeyInfoCode::mixStreamResult,
            QStringLiteral("mix_stream_ret"),
            {{QStringLiteral("stream_id"), encodeUrl(streams.join(QLatin1Char('_')))}},
            mapped,
            ReportSdk::zego,
            ns_utils::fillTemplate(u"mix_stream_result_zego_%1", {QString::number(mapped)}));
}
