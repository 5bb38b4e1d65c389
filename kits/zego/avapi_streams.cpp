// The streams' side information and the mixes of streams.

#include "avapi_p.h"
#include <roomlink.h>

#include <QtEndian>

using namespace ZegoKit;
using namespace ZegoKit::Api;
using namespace ZEGO::AV;

namespace {

void mixOnKitThread(const QString &mixStreamId, const QStringList &inputs, int seq)
{
    Kit &k = kit();
    int code = 0;
    QList<QByteArray> missing;
    {
        Lock lock(k.mutex);
        QStringList own;
        for (const PublishedStream &stream : qAsConst(k.published))
            own.append(stream.streamId);
        for (const QString &input : inputs) {
            if (!own.contains(input) && !(k.room && k.room->hasStream(input)))
                missing.append(input.toUtf8());
        }
    }
    if (!k.answerCode(QStringLiteral("MixStreamEx"), &code) && !missing.isEmpty())
        code = ZegoKitTest::ErrorMixStreamNotExist;
    ZegoMixStreamResultEx result{};
    result.uiErrorCode = unsigned(code);
    const int listed = qMin(missing.size(),
                            int(sizeof result.ppNonExistsStreamIDList / sizeof(const char *)));
    for (int i = 0; i < listed; ++i)
        result.ppNonExistsStreamIDList[i] = missing.at(i).constData();
    result.nNonExistsStreamCount = listed;
    const QByteArray id = mixStreamId.toUtf8();
    if (ZEGO::MIXSTREAM::IZegoMixStreamExCallback *callback = k.mixStream.load())
        callback->OnMixStreamEx(result, id.constData(), seq);
}

} // namespace

namespace ZegoKit {
namespace Api {

void deliverSideInfo(const QString &streamId, const QByteArray &packet)
{
    bool playing = false;
    {
        Lock lock(kit().mutex);
        for (const PlayedStream &stream : qAsConst(kit().played))
            playing = playing || stream.streamId == streamId;
    }
    if (!playing)
        return;
    if (ZEGO::MEDIASIDEINFO::IZegoMediaSideCallback *callback = kit().mediaSide.load())
        callback->onRecvMediaSideInfo(streamId.toUtf8().constData(),
                                      reinterpret_cast<const unsigned char *>(packet.constData()),
                                      packet.size());
}

} // namespace Api
} // namespace ZegoKit

namespace ZEGO {

namespace MEDIASIDEINFO {

void SetMediaSideFlags(
        bool bStart, bool bOnlyAudioPublish, int mediaInfoType, int seiSendType, int nChannel)
{
    record("SetMediaSideFlags", bStart, bOnlyAudioPublish, mediaInfoType, seiSendType, nChannel);
    if (nChannel != PUBLISH_CHN_MAIN)
        return;
    Lock lock(kit().mutex);
    kit().sideInfoOn = bStart;
}

void SetMediaSideCallback(IZegoMediaSideCallback *pCB)
{
    record("SetMediaSideCallback", Role{"callback", pCB});
    kit().mediaSide = pCB;
}

void SendMediaSideInfo(const unsigned char *inData, int dataLen, bool bPacket, int nChannel)
{
    const QByteArray data = inData && dataLen > 0
                                    ? QByteArray(reinterpret_cast<const char *>(inData), dataLen)
                                    : QByteArray();
    record("SendMediaSideInfo", data.constData(), dataLen, bPacket, nChannel);
    Kit &k = kit();
    QString streamId;
    {
        Lock lock(k.mutex);
        if (!k.sideInfoOn || !k.published.contains(nChannel) || data.isEmpty())
            return;
        streamId = k.published.value(nChannel).streamId;
    }
    QByteArray packet = data;
    if (!bPacket) {
        char header[4];
        qToBigEndian<quint32>(quint32(data.size()), header);
        packet.prepend(header, 4);
    }
    k.thread.post([streamId, packet] {
        RoomLink *room = nullptr;
        {
            Lock lock(kit().mutex);
            room = kit().room.get();
        }
        if (room)
            room->sendSideInfo(streamId, packet);
    });
}

} // namespace MEDIASIDEINFO

namespace MIXSTREAM {

bool SetMixStreamExCallback(IZegoMixStreamExCallback *pCB)
{
    record("SetMixStreamExCallback", Role{"callback", pCB});
    kit().mixStream = pCB;
    return true;
}

int MixStreamEx(const char *mixStreamID, const ZegoMixStreamConfig &config)
{
    QStringList inputs;
    for (int i = 0; config.pInputStreamList && i < config.nInputStreamCount; ++i)
        inputs.append(QString::fromUtf8(config.pInputStreamList[i].szStreamID));
    QStringList quoted;
    for (const QString &input : qAsConst(inputs))
        quoted.append(QLatin1Char('"') + input + QLatin1Char('"'));
    record("MixStreamEx",
           mixStreamID,
           Raw{QStringLiteral("config{inputs=[%1]}").arg(quoted.join(QLatin1Char(',')))});
    Kit &k = kit();
    int seq = 0;
    {
        Lock lock(k.mutex);
        if (!k.running || text(mixStreamID).isEmpty())
            return 0;
        seq = ++k.mixSeq;
    }
    seq = k.scriptedReturn(QStringLiteral("MixStreamEx"), seq).toInt();
    if (seq <= 0)
        return seq;
    const QString id = text(mixStreamID);
    k.thread.post([id, inputs, seq] { mixOnKitThread(id, inputs, seq); });
    return seq;
}

} // namespace MIXSTREAM
} // namespace ZEGO
