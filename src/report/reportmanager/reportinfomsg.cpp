#include "reportinfomsg.h"

#include <QDateTime>

namespace {

// The double spaces and the unquoted last value are the collector's format.
const char kCatonTemplate[]
        = "{\"caton_time_start\": \"%1\",  \"caton_time_end\": \"%2\",  \"caton_time\": \"%3\",  "
          "\"caton_start_ts\": \"%4\", \"caton_end_ts\": \"%5\", \"caton_type\": \"%6\", "
          "\"streamid\": \"%7\", \"streamupuid\": \"%8\", \"streamdownuid\": %9 }";

QString localTime(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch)
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss zzz"));
}

QString catonJson(const RemoteAVCaton &caton)
{
    return QString::fromLatin1(kCatonTemplate)
            .arg(localTime(caton.start),
                 localTime(caton.end),
                 QString::number(caton.end - caton.start),
                 QString::number(caton.start),
                 QString::number(caton.end),
                 caton.catonType,
                 caton.streamId,
                 caton.upUserId,
                 caton.downUserId);
}

} // namespace

QString AVQualityMsg::formatReqPara()
{
    QString query = ReportMsgBase::formatReqPara();
    addItem(query, "type", type);
    addItem(query, "sdk_type", sdkType);
    addItem(query, "streamid", streamId);
    addItem(query, "streamuid", streamUserId);
    addItem(query, "quality", quality);
    addItem(query, "bitrate", bitrate);
    addItem(query, "lostrate", lostRate);
    addItem(query, "delay", delay);
    addItem(query, "fps", fps);
    return query;
}

QString AVQualityMsgNew::formatReqPara()
{
    QString query = ReportMsgBase::formatReqPara();
    addItem(query, "type", type);
    addItem(query, "sdk_type", sdkType);
    addItem(query, "streamid", streamId);
    addItem(query, "streamuid", streamUserId);
    addItem(query, "quality", quality);
    addItem(query, "delay", delay);
    addItem(query, "lostrate", lostRate);
    addItem(query, "vkbps", videoKbps);
    addItem(query, "vfps", videoFps);
    addItem(query, "akbps", audioKbps);
    addItem(query, "afps", audioFps);
    addItem(query, "audio_state", audioState);
    addItem(query, "video_state", videoState);
    addItem(query, "resolution", resolution);
    return query;
}

QString RemoteAVCatonMsg::formatReqPara()
{
    QStringList records;
    records.reserve(catons.size());
    for (const RemoteAVCaton &caton : catons)
        records.append(catonJson(caton));
    QString query = ReportMsgBase::formatReqPara();
    addItem(query, "type", type);
    addItem(query, "sdk_type", sdkType);
    addItem(query,
            "catondata",
            QLatin1Char('[') + records.join(QLatin1Char(',')) + QLatin1Char(']'));
    return query;
}

QString DeviceInfoMsg::formatReqPara()
{
    QString query = ReportMsgBase::formatReqPara();
    addItem(query, "net", QString());
    addItem(query, "netdesc", QString());
    addItem(query, "cpu", m_cpu);
    addItem(query, "mem", m_memorySizeMiB);
    addItem(query, "res", m_resolution);
    addItem(query, "mv", m_mobileType);
    addItem(query, "type", 1);
    return query;
}

QString MediaDeviceInfoMsg::formatReqPara()
{
    QString query = ReportMsgBase::formatReqPara();
    addItem(query, "cam", m_camera);
    addItem(query, "mic", m_microphone);
    addItem(query, "ep", m_headset);
    addItem(query, "sk", m_speaker);
    addItem(query, "net", network);
    addItem(query, "sdk_type", sdkType);
    addItem(query, "cpu", cpu);
    addItem(query, "mem", memory);
    addItem(query, "type", 2);
    return query;
}

QString NetQualityMsg::formatReqPara()
{
    QString query = ReportMsgBase::formatReqPara();
    addItem(query, "channel_delay_avg", m_channelAvgDelay);
    addItem(query, "channel_delay_max", m_channelMaxDelay);
    addItem(query, "sdk_type", m_sdkType);
    addItem(query, "stream_quality", m_streamQuality);
    addItem(query, "cpu_usage", cpuUsage);
    addItem(query, "mem_usage", memUsage);
    addItem(query, "extra", extra);
    addItem(query, "mem_free", memFree);
    addItem(query, "memratio", memRatio);
    return query;
}
