#include "kitcore.h"

#include <roomlink.h>

#include <generatedmedia.h>
#include <machinedevices.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <cstring>

namespace ZegoKit {

void appendJournal(const QString &entry)
{
    Kit::instance().journal.append(entry);
}

Kit::Kit()
{
    resetLocked();
}

Kit &Kit::instance()
{
    // Never destroyed: its thread may outlive the application object.
    static Kit *kit = new Kit;
    return *kit;
}

QVariant Kit::scriptedReturn(const QString &function, const QVariant &fallback)
{
    std::lock_guard<std::mutex> lock(mutex);
    return returns.value(function, fallback);
}

bool Kit::answerCode(const QString &function, int *code)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = answerCodes.constFind(function);
    if (found == answerCodes.cend())
        return false;
    *code = *found;
    return true;
}

void Kit::resetLocked()
{
    journal.clear();
    returns.clear();
    answerCodes.clear();
    running = false;
    sign.clear();
    publishSeq = 0;
    mixSeq = 0;
    userId.clear();
    userName.clear();
    channelId.clear();
    loggedIn = false;
    published.clear();
    factories.clear();
    previewViews.clear();
    previewing.clear();
    capturedFrames.clear();
    sideInfoOn = false;
    mixRelays.clear();
    played.clear();
    playViews.clear();
    videoDevices = defaultDevices(2);
    audioInputs = defaultDevices(0);
    audioOutputs = defaultDevices(1);
    videoServer.clear();
    videoPin.clear();
    videoToken.clear();
    capture = MediaCore::CaptureSettings();
    capture.generatedColour = GeneratedMedia::pictureColour();
    capture.generatedToneHz = GeneratedMedia::toneHz();
    capture.stampTime = GeneratedMedia::stampsPictures();
    capture.cameraId = videoDevices.value(0).first;
    capture.microphoneId = audioInputs.value(0).first;
    speakerId = audioOutputs.value(0).first;
    playVolume = 100;
    publishQualityCycleMs = 3000;
    playQualityCycleMs = 3000;
    deviceVolumes.clear();
    deviceMutes.clear();
    simpleMutes.clear();
}

void copyText(char *target, const QString &value)
{
    const QByteArray bytes = value.toUtf8().left(ZEGO::AV::ZEGO_MAX_COMMON_LEN - 1);
    std::memcpy(target, bytes.constData(), size_t(bytes.size()));
    target[bytes.size()] = '\0';
}

ZegoKitTest::DeviceList defaultDevices(int kind)
{
    static const MediaCore::DeviceKind kinds[] = {MediaCore::DeviceKind::Microphone,
                                                  MediaCore::DeviceKind::Speaker,
                                                  MediaCore::DeviceKind::Camera};
    ZegoKitTest::DeviceList list;
    for (const MediaCore::Device &device : KitBase::machineDevices(kinds[qBound(0, kind, 2)]))
        list.append({device.id, device.name});
    return list;
}

} // namespace ZegoKit
