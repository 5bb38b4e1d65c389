#pragma once

#include "utils/safesingleton.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

/*
 * The virtual sound device that lets recordings and a shared screen carry
 * the computer's sound: on this system one null sink of the user's sound
 * server ("classdesk_sound"), whose monitor source holds what is played into
 * it. One device serves where other systems need two drivers, so the two
 * "installed" questions have one answer: the sound server can load the
 * module (it answers), and "loaded" means the sink exists.
 *
 * The install operations ask the user in the program's confirm dialogs, run
 * the matching script of the Resources folder "Soundflower" as the user (no
 * administrator is needed), wait for the device and, when it does not come
 * up, show the guide. GUI thread.
 */
class SoundFLowerLoader : public ns_utils::SafeSingleton<SoundFLowerLoader>
{
public:
    // A script run's status: 0, or why it did not start.
    enum LoadStatus { LoadSucceeded = 0, LoadCancelled = -60006, LoadFailed = -60031 };
    using ScriptRunner = std::function<int(const QString &path)>;

    static const char kSinkName[];

    SoundFLowerLoader();

    // The window that owns the installer's questions; held guarded.
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    bool isSoundFlowerInstall() const;
    bool isTrtcAudioDeviceInstalled() const;
    static bool isSoundflowerLoaded();
    // The device's monitor source, for capturing the computer's sound.
    static QString monitorSourceName();

    int runScriptFile(const QString &path);
    int loadModule(const QString &path) { return runScriptFile(path); }
    int unloadModule(const QString &path) { return runScriptFile(path); }

    bool installAll();
    bool installSoundFlower();
    bool installTrtcAudioDevice();
    bool startSoundFlower();

    // How a script is started; the default runs "/bin/sh" on it. For tests
    // of the paths a cancelled or failed start takes.
    void setScriptRunner(ScriptRunner runner);
    // The waiting state's length (3000 ms); tests shorten it.
    static int waitingMs;

    // One install operation's texts, script and check.
    struct Member;

private:
    bool install(const Member &member);
    // The question's answer: 1 OK, 0 declined, -1 not shown.
    int ask(class ConfirmDialog *question, const Member &member);
    bool waitForDevice(class ConfirmDialog *question, const Member &member);
    bool guideThenCheck(const std::function<bool()> &check);

    QPointer<QWidget> m_parent;
    ScriptRunner m_runner;
};
