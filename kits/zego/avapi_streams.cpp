// The streams' side information and the mixes of streams.

#include "avapi_p.h"
#include <roomlink.h>

#include <QtEndian>

using namespace ZegoKit;
using namespace ZegoKit::Api;
using namespace ZEGO::AV;

namespace {

// The stream id others play a mix's output under: a URL's last part, or the
// target itself; the task's own id without an output.
QString mixOutputStreamId(const QString &mixStreamId,
                          const ZEGO::MIXSTREAM::ZegoMixStreamConfig &config)
{
    if (!config.pOutputList || config.nOutputListCount < 1)
        return mixStreamId;
    const ZEGO::MIXSTREAM::ZegoMixStreamOutput &output = config.pOutputList[0];
    const QString target = QString::fromUtf8(output.target);
    return output.isUrl ? target.section(QLatin1Char('/'), -1) : target;
}

RoomLink *mixRoom()
{
    Lock lock(kit().mutex);
    return kit().room.get();
}

bool sameRelay(const MixRelay &a, const MixRelay &b)
{
    return a.streamId == b.streamId && a.channel == b.channel;
}

// Under the kit's lock.
MixRelay relayOfLocked(const QString &mixStreamId)
{
    return kit().mixRelays.value(mixStreamId, MixRelay{QString(), -1, nullptr});
}

bool stillRelayed(const QString &mixStreamId, const MixRelay &relay)
{
    Lock lock(kit().mutex);
    return sameRelay(relayOfLocked(mixStreamId), relay);
}

// Kit thread: the room hears of the relay's stream once the room server
// has it, unless the mix changed meanwhile.
void announceRelay(const QString &mixStreamId, const MixRelay &relay, int code)
{
    RoomLink *room = mixRoom();
    if (code == 0 && room && stillRelayed(mixStreamId, relay))
        room->publishStream(relay.streamId, relay.channel);
}

// Kit thread: the mix's output carries what its first own input carries,
// published as the own streams are; other members' streams are not
// composed, the stand-in relays its own input only. A channel below 0
// stops the relay.
void relayMix(const QString &mixStreamId, MixRelay relay)
{
    MixRelay before;
    {
        Lock lock(kit().mutex);
        before = relayOfLocked(mixStreamId);
        if (sameRelay(before, relay))
            return;
        if (relay.channel < 0) {
            kit().mixRelays.remove(mixStreamId);
        } else {
            relay.pictures = std::make_shared<MediaCore::PictureFeed>();
            kit().mixRelays.insert(mixStreamId, relay);
        }
    }
    if (before.channel >= 0) {
        unpublishMedia(before.streamId);
        if (RoomLink *room = mixRoom())
            room->unpublishStream(before.streamId);
    }
    if (relay.channel < 0 || !mediaInUse())
        return;
    publishMixMedia(relay,
                    [mixStreamId, relay](int code) { announceRelay(mixStreamId, relay, code); });
}

void mixOnKitThread(const QString &mixStreamId,
                    const QString &outputStreamId,
                    const QStringList &inputs,
                    int seq)
{
    Kit &k = kit();
    int code = 0;
    QList<QByteArray> missing;
    MixRelay relay{outputStreamId, -1, nullptr};
    {
        Lock lock(k.mutex);
        for (const QString &input : inputs) {
            int ownChannel = -1;
            for (auto it = k.published.cbegin(); it != k.published.cend(); ++it) {
                if (it->streamId == input)
                    ownChannel = it.key();
            }
            if (relay.channel < 0)
                relay.channel = ownChannel;
            if (ownChannel < 0 && !(k.room && k.room->hasStream(input)))
                missing.append(input.toUtf8());
        }
    }
    if (!k.answerCode(QStringLiteral("MixStreamEx"), &code) && !missing.isEmpty())
        code = ZegoKitTest::ErrorMixStreamNotExist;
    if (code != 0)
        relay.channel = -1;
    relayMix(mixStreamId, relay);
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

void relayMixesAgain()
{
    QHash<QString, MixRelay> relays;
    {
        Lock lock(kit().mutex);
        relays = kit().mixRelays;
    }
    for (auto it = relays.cbegin(); it != relays.cend(); ++it) {
        const QString mixStreamId = it.key();
        const MixRelay relay = it.value();
        askAgainWhileRefused(
                [relay](std::function<void(int)> answered) {
                    publishMixMedia(relay, std::move(answered));
                },
                [mixStreamId, relay] { return stillRelayed(mixStreamId, relay); },
                [mixStreamId, relay](int code) { announceRelay(mixStreamId, relay, code); });
    }
}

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
    const QString output = mixOutputStreamId(id, config);
    k.thread.post([id, output, inputs, seq] { mixOnKitThread(id, output, inputs, seq); });
    return seq;
}

} // namespace MIXSTREAM
} // namespace ZEGO
