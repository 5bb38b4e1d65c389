#pragma once

#include "businesstestbed.h"
#include "devicetestengine.h"

#include <QString>

#include <memory>

class ClientContext;
class DeviceController;
class MainWindow;
class User;

// The device-test engine, which can also play the speaker test when told and
// writes the application unmute into its journal.
class SettingsEngine : public DeviceTestEngine
{
public:
    bool playsSpeakerTest = true;

protected:
    bool _supportSpeakerPlayTest() override { return playsSpeakerTest; }
    void _setApplicationMute(bool mute) override
    {
        journal << QStringLiteral("setApplicationMute:%1").arg(mute ? "true" : "false");
    }
};

/*
 * What the settings dialog and its pages stand on: a context whose business
 * server is on the loopback, the user's real state store, a signed-in user,
 * a current class, the test engine as the running engine (under a chosen
 * engine name) with a class controller over it, the main window, and a
 * system output of the test's own.
 */
class SettingsFixture
{
public:
    SettingsFixture();
    ~SettingsFixture();

    bool start();
    void stop();
    // A fresh context for a user of the role in a class of the app mode.
    void
    reset(const QString &role, int appMode = 2, const QString &engineName = QStringLiteral("trtc"));
    void clear();

    ClientContext *context() const;
    DeviceController *devices() const;
    SettingsEngine *engine() const { return m_engine.get(); }
    BusinessTestBed &bed() { return m_bed; }

    // The system output the volume operations see.
    int systemVolume = 40;
    bool systemMuted = false;
    int systemVolumeWrites = 0;

private:
    BusinessTestBed m_bed;
    std::unique_ptr<User> m_user;
    std::unique_ptr<SettingsEngine> m_engine;
    std::unique_ptr<MainWindow> m_mainWindow;
};
