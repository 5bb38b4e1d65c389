#pragma once

#include "testengine.h"

#include <QFrame>

// The test engine, keeping the device-test calls in its journal
// ("input:<microphone>,<camera>,<preview or ->", "speaker:<id>,<sound or
// nothing>", "setSpeaker:<id>", "stopDeviceTest"), with a capture volume and
// a following of the system volume that a test sets.
class DeviceTestEngine : public TestEngine
{
public:
    int captureVolume = 0;
    bool followsSystemVolume = true;

protected:
    void
    _testInputDevices(const QString &microphone, const QString &camera, QFrame *preview) override
    {
        journal << QStringLiteral("input:%1,%2,%3")
                           .arg(microphone, camera, preview ? QStringLiteral("preview") : "-");
    }
    void _testSpeaker(const QString &speaker, const QString &file) override
    {
        journal << QStringLiteral("speaker:%1,%2")
                           .arg(speaker, file.isEmpty() ? QString() : QStringLiteral("sound"));
    }
    bool _setCurrentSpeaker(const QString &id) override
    {
        journal << QStringLiteral("setSpeaker:") + id;
        return true;
    }
    int _getCaptureVolume() override { return captureVolume; }
    bool _syncSpeakerVolumeWithSystem() override { return followsSystemVolume; }
    void _stopDeviceTest() override { journal << QStringLiteral("stopDeviceTest"); }
};
