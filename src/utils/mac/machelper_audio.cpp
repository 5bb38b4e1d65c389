// machelper's audio devices: the sound server's output sinks.

#include "audiodevices.h"
#include "machelper.h"
#include "machelperevents.h"
#include "pulseaudioclient.h"
#include "utils/repeatedfailure.h"

#include <QLoggingCategory>

#include <cstring>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcMacHelper)

namespace {

// Name look-ups consider this many devices at most.
const int kMaxDevices = 64;
const int kDeviceNameBytes = 256;
// The rates a device is asked for when it cannot run at the requested one,
// best first.
const int kPreferredSampleRates[] = {48000, 44100, 32000, 96000, 88200, 16000, 8000};

// Device ids are sink indexes moved up by one, keeping 0 for "no device".
unsigned int deviceIdOf(quint32 sinkIndex)
{
    return sinkIndex + 1;
}

std::optional<PulseAudioClient::Sink> sinkOf(unsigned int device)
{
    if (device == 0)
        return std::nullopt;
    return PulseAudioClient::instance().sinkByIndex(device - 1);
}

QString hexId(unsigned int device)
{
    return QStringLiteral("0x%1").arg(device, 0, 16);
}

bool holds(const machelper::SampleRateRange &range, int rate)
{
    return int(range.minimum) <= rate && rate <= int(range.maximum);
}

} // namespace

namespace ns_audiodevices {

unsigned int defaultOutputDeviceID(const QLoggingCategory &log)
{
    PulseAudioClient &server = PulseAudioClient::instance();
    const std::optional<QByteArray> name = server.defaultSinkName();
    const std::optional<PulseAudioClient::Sink> sink
            = name && !name->isEmpty() ? server.sinkByName(*name) : std::nullopt;
    // Polled by the volume watch: a missing device is said when it goes
    // and when it is back, not at every poll.
    static RepeatedFailure missing;
    if (!sink) {
        if (missing.failed())
            qCDebug(log) << "Cannot find default output device!";
        return 0;
    }
    if (missing.succeeded())
        qCDebug(log).noquote() << "default output device found:" << sink->name;
    return deviceIdOf(sink->index);
}

void setVolume(unsigned int device, int volume, const QLoggingCategory &log, bool idInLines)
{
    const float value = float(volume / 100.0);
    if (device == 0) {
        qCDebug(log) << "Unknown device";
        return;
    }
    const QString failure
            = idInLines ? QStringLiteral("Unable to set volume for device %1").arg(hexId(device))
                        : QStringLiteral("Unable to set volume for device");
    PulseAudioClient &server = PulseAudioClient::instance();
    // Silence is the mute switch alone, so that unmuting brings the earlier
    // volume back.
    if (value < 0.001f) {
        if (!server.setSinkMute(device - 1, true))
            qCDebug(log).noquote() << failure;
        return;
    }
    if (!server.setSinkVolume(device - 1, value))
        qCDebug(log).noquote() << failure;
    if (!server.setSinkMute(device - 1, false))
        qCDebug(log).noquote() << failure;
}

int getVolume(unsigned int device, const QLoggingCategory &log)
{
    // Polled like the default device, and said like it.
    static RepeatedFailure unknown;
    static RepeatedFailure unreadable;
    if (device == 0) {
        if (unknown.failed())
            qCDebug(log) << "Unknown device";
        return 0;
    }
    unknown.succeeded();
    const std::optional<PulseAudioClient::Sink> sink = sinkOf(device);
    if (!sink) {
        if (unreadable.failed())
            qCDebug(log).noquote() << "No Volume returned for device" << hexId(device);
        return 0;
    }
    unreadable.succeeded();
    const float value = float(sink->volume);
    if (value < 0.0f || value > 1.0f)
        return 0;
    return int(value * 100);
}

} // namespace ns_audiodevices

unsigned int machelper::defaultOutputDeviceID()
{
    return ns_audiodevices::defaultOutputDeviceID(lcMacHelper());
}

void machelper::setVolumeOnMac(int volume)
{
    ns_audiodevices::setVolume(defaultOutputDeviceID(), volume, lcMacHelper(), true);
}

int machelper::getVolumeOnMac()
{
    return ns_audiodevices::getVolume(defaultOutputDeviceID(), lcMacHelper());
}

void machelper::setVolumeMute(bool mute)
{
    const unsigned int device = defaultOutputDeviceID();
    if (device != 0)
        PulseAudioClient::instance().setSinkMute(device - 1, mute);
}

bool machelper::isVolumeMute()
{
    const std::optional<PulseAudioClient::Sink> sink = sinkOf(defaultOutputDeviceID());
    return sink && sink->mute;
}

unsigned int machelper::getDeviceID(const QString &name)
{
    // Sinks are the output devices; a name of an input alone matches none.
    const std::optional<QVector<PulseAudioClient::Sink>> sinks
            = PulseAudioClient::instance().sinks();
    if (!sinks)
        return 0;
    const int considered = qMin(int(sinks->size()), kMaxDevices);
    for (int i = 0; i < considered; ++i) {
        if (sinks->at(i).description == name)
            return deviceIdOf(sinks->at(i).index);
    }
    return 0;
}

bool machelper::isOutputDevice(unsigned int device)
{
    return sinkOf(device).has_value();
}

void machelper::getDeviceName(unsigned int device, char *buffer)
{
    if (!buffer)
        return;
    buffer[0] = '\0';
    const std::optional<PulseAudioClient::Sink> sink = sinkOf(device);
    if (!sink)
        return;
    QByteArray name = sink->description.toUtf8();
    // Cut to the buffer without splitting a character.
    int length = qMin(int(name.size()), kDeviceNameBytes - 1);
    while (length > 0 && length < name.size() && (quint8(name.at(length)) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer, name.constData(), size_t(length));
    buffer[length] = '\0';
}

void machelper::setSpeakerVolume(const QString &name, int volume)
{
    qCDebug(lcMacHelper) << "setSpeakerVolume" << name << volume;
    ns_audiodevices::setVolume(getDeviceID(name), volume, lcMacHelper(), false);
}

int machelper::getSpeakerVolume(const QString &name)
{
    qCDebug(lcMacHelper) << "getSpeakerVolume" << name;
    const unsigned int device = getDeviceID(name);
    const int volume = ns_audiodevices::getVolume(device, lcMacHelper());
    if (sinkOf(device))
        qCDebug(lcMacHelper) << "getSpeakerVolume" << name << volume;
    return volume;
}

int machelper::chooseSampleRate(const QVector<SampleRateRange> &ranges, int rate)
{
    if (ranges.isEmpty())
        return -1;
    int lowest = int(ranges.first().minimum);
    int highest = int(ranges.first().maximum);
    for (const SampleRateRange &range : ranges) {
        lowest = qMin(lowest, int(range.minimum));
        highest = qMax(highest, int(range.maximum));
    }
    const auto offered = [&](int candidate) {
        return lowest <= candidate && candidate <= highest
               && std::any_of(
                       ranges.cbegin(), ranges.cend(), [candidate](const SampleRateRange &range) {
                           return holds(range, candidate);
                       });
    };
    if (rate >= 0 && offered(rate))
        return rate;
    for (int preferred : kPreferredSampleRates) {
        if (offered(preferred))
            return preferred;
    }
    return lowest;
}

int machelper::setAudioSampleRate(const QString &name, int rate)
{
    qCDebug(lcMacHelper) << "setAudioSampleRate" << name << rate;
    const std::optional<PulseAudioClient::Sink> sink = sinkOf(getDeviceID(name));
    if (!sink) {
        qCDebug(lcMacHelper) << "get device available nominal sampleRates failed";
        return -1;
    }
    // The sound server tells its clients only the rate a sink runs at, and
    // lets none of them change it: that rate is the one range offered.
    const QVector<SampleRateRange> ranges{{double(sink->sampleRate), double(sink->sampleRate)}};
    for (const SampleRateRange &range : ranges)
        qCDebug(lcMacHelper).noquote()
                << QStringLiteral("Available Sample Rate value : min(%1) -> max(%2)")
                           .arg(QString::number(range.minimum), QString::number(range.maximum));
    const int choice = chooseSampleRate(ranges, rate);
    if (choice < 0) {
        qCDebug(lcMacHelper) << "get device available nominal sampleRates data failed";
        return -1;
    }
    if (quint32(choice) != sink->sampleRate) {
        qCDebug(lcMacHelper).noquote()
                << QStringLiteral("set device nominal sampleRates(%1) failed").arg(choice);
        return -1;
    }
    qCDebug(lcMacHelper).noquote()
            << QStringLiteral("set device nominal sampleRates(%1) success").arg(choice);
    return choice;
}

bool machelper::listenSystemSpeaker(bool listen)
{
    qCDebug(lcMacHelper).noquote()
            << "listenSystemSpeaker isListen=" << (listen ? "true" : "false");
    PulseAudioClient &server = PulseAudioClient::instance();
    int status = 0;
    if (listen) {
        // Made here, on the caller's thread, never first on the sound
        // server's, so that the announcer lives where its receivers do.
        MacHelperEvents::instance();
        status = server.watchDefaultSink([] {
            const quint32 changed = kDefaultOutputDevice;
            AOPropertyListenerProc(kSystemObject, 1, &changed, nullptr);
        });
        qCDebug(lcMacHelper).noquote()
                << "listenSystemSpeaker AudioObjectAddPropertyListener status=" << status;
    } else {
        status = server.stopWatchingDefaultSink();
        qCDebug(lcMacHelper).noquote()
                << "listenSystemSpeaker AudioObjectRemovePropertyListener status=" << status;
    }
    return status == 0;
}

int machelper::AOPropertyListenerProc(quint32 objectId,
                                      quint32 count,
                                      const quint32 *selectors,
                                      void *clientData)
{
    Q_UNUSED(objectId)
    Q_UNUSED(clientData)
    qCDebug(lcMacHelper) << "AOPropertyListenerProc";
    for (quint32 i = 0; selectors && i < count; ++i) {
        switch (selectors[i]) {
        case kDefaultSystemOutputDevice:
            qCDebug(lcMacHelper) << "AOPropertyListenerProc: default system output device changed";
            break;
        case kDefaultOutputDevice:
            qCDebug(lcMacHelper) << "AOPropertyListenerProc: default output device changed";
            emit MacHelperEvents::instance()->systemSpeakerChanged();
            break;
        case kDefaultInputDevice:
            qCDebug(lcMacHelper) << "AOPropertyListenerProc: default input device changed";
            break;
        default:
            qCDebug(lcMacHelper) << "AOPropertyListenerProc: unknown message";
            break;
        }
    }
    return 0;
}
