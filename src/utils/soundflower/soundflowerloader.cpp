#include "soundflowerloader.h"

#include "utils/detachedprocess.h"
#include "utils/mac/pulseaudioclient.h"
#include "utils/standardpath/standardpath.h"
#include "view/common/uisettings.h"
#include "view/devicetest/soundflowerpilotdialog.h"
#include "view/dialog/confirmdialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSoundFlower, "classdesk.soundflower")

const char SoundFLowerLoader::kSinkName[] = "classdesk_sound";
int SoundFLowerLoader::waitingMs = 3000;

// One install operation's texts, script and check.
struct SoundFLowerLoader::Member
{
    const char *question;
    const char *action;
    const char *script;
    const char *waiting;
    const char *success;
    const char *failure;
    // A script that did not start goes to the guide, except for this one.
    bool guideAfterFailedStart;
};

namespace {

QString soundFLowerLoaderText(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

bool soundServerAnswers()
{
    return PulseAudioClient::instance().sinks().has_value();
}

// What keeps the device down and what to do, in our own words, said under
// the question or the failure: the questions and failures alone do not tell
// a user without a sound server where to start.
QString whatToDo()
{
    if (!soundServerAnswers())
        return soundFLowerLoaderText("soundservernotrunning");
    if (!SoundFLowerLoader::isSoundflowerLoaded())
        return soundFLowerLoaderText("soundflowernotloaded");
    return QString();
}

// A text of the conversation with what to do under it, when there is any.
QString withWhatToDo(const QString &text)
{
    const QString advice = whatToDo();
    return advice.isEmpty() ? text : text + QLatin1String("\n\n") + advice;
}

int runWithShell(const QString &path)
{
    // A missing script would have the shell fail after we stopped looking.
    qint64 pid = 0;
    if (!QFileInfo(path).isFile()
        || !DetachedProcess::start(QStringLiteral("/bin/sh"), {path}, &pid))
        return SoundFLowerLoader::LoadFailed;
    // The script runs on its own; whoever asked is not held up by it.
    DetachedProcess::reapWhenEnded(pid, QCoreApplication::instance());
    return SoundFLowerLoader::LoadSucceeded;
}

} // namespace

SoundFLowerLoader::SoundFLowerLoader()
    : SafeSingleton(false)
    , m_runner(&runWithShell)
{}

void SoundFLowerLoader::setScriptRunner(ScriptRunner runner)
{
    m_runner = runner ? std::move(runner) : ScriptRunner(&runWithShell);
}

bool SoundFLowerLoader::isSoundFlowerInstall() const
{
    return soundServerAnswers();
}

bool SoundFLowerLoader::isTrtcAudioDeviceInstalled() const
{
    return soundServerAnswers();
}

bool SoundFLowerLoader::isSoundflowerLoaded()
{
    const auto sink = PulseAudioClient::instance().sinkByName(QByteArray(kSinkName));
    if (sink)
        return true;
    if (soundServerAnswers())
        qCInfo(lcSoundFlower) << "driver is installed, but does not appear to be running";
    else
        qCInfo(lcSoundFlower) << "driver does not appear to be installed";
    return false;
}

QString SoundFLowerLoader::monitorSourceName()
{
    return QLatin1String(kSinkName) + QLatin1String(".monitor");
}

int SoundFLowerLoader::runScriptFile(const QString &path)
{
    const int status = m_runner(path);
    if (status != LoadSucceeded)
        qCWarning(lcSoundFlower).noquote()
                << QStringLiteral("@Execute shell script failed: %1").arg(status);
    return status;
}

namespace {

const SoundFLowerLoader::Member kInstallSoundFlower{"soundflowernotinstalltip",
                                                    "installnow",
                                                    "/Soundflower/load",
                                                    "soundflowerinstalling",
                                                    "soundflowerinstallsuc",
                                                    "soundflowerinstallfailed",
                                                    true};
const SoundFLowerLoader::Member kStartSoundFlower{"soundflowernotstarttip",
                                                  "startnow",
                                                  "/Soundflower/load",
                                                  "soundflowerstart",
                                                  "soundflowerstartsuc",
                                                  "soundflowerstartfailed",
                                                  true};
const SoundFLowerLoader::Member kInstallTrtc{"soundflowernotinstalltip",
                                             "installnow",
                                             "/Soundflower/loadTrtcAudioDevice",
                                             "soundflowerinstalling",
                                             "soundflowerinstallsuc",
                                             "soundflowerinstallfailed",
                                             false};
const SoundFLowerLoader::Member kInstallAll{"soundflowernotinstalltip",
                                            "installnow",
                                            "/Soundflower/loadAll",
                                            "soundflowerinstalling",
                                            "soundflowerinstallsuc",
                                            "soundflowerinstallfailed",
                                            true};

} // namespace

bool SoundFLowerLoader::installSoundFlower()
{
    return install(kInstallSoundFlower);
}

bool SoundFLowerLoader::startSoundFlower()
{
    return install(kStartSoundFlower);
}

bool SoundFLowerLoader::installTrtcAudioDevice()
{
    return install(kInstallTrtc);
}

bool SoundFLowerLoader::installAll()
{
    return install(kInstallAll);
}

int SoundFLowerLoader::ask(ConfirmDialog *question, const Member &member)
{
    // Without a sound server, "install" or "start" alone cannot help.
    const QString text = soundFLowerLoaderText(member.question);
    question->setText(soundServerAnswers() ? text : withWhatToDo(text));
    question->setOkText(soundFLowerLoaderText(member.action));
    question->setCancelText(soundFLowerLoaderText("exitapp"));
    question->setOKButtonVisible(true);
    question->setCancelButtonVisible(true);
    bool shown = false;
    const QMetaObject::Connection seen
            = QObject::connect(question, &QDialog::finished, question, [&shown] { shown = true; });
    const QPointer<ConfirmDialog> guard(question);
    question->exec();
    if (!guard)
        return 0;
    QObject::disconnect(seen);
    if (!shown)
        return -1;
    if (question->selectOk())
        return 1;
    return question->selectButton(QStringLiteral("cancel")) ? 0 : 2;
}

bool SoundFLowerLoader::guideThenCheck(const std::function<bool()> &check)
{
    SoundFlowerPilotDialog guide(nullptr);
    guide.exec();
    return check();
}

bool SoundFLowerLoader::waitForDevice(ConfirmDialog *question, const Member &member)
{
    if (isSoundflowerLoaded() || !question)
        return isSoundflowerLoaded();
    QTimer::singleShot(waitingMs, question, &QDialog::accept);
    question->setText(soundFLowerLoaderText(member.waiting));
    question->setOKButtonVisible(false);
    question->setCancelButtonVisible(false);
    question->exec();
    if (isSoundflowerLoaded())
        return true;
    return guideThenCheck(&SoundFLowerLoader::isSoundflowerLoaded);
}

bool SoundFLowerLoader::install(const Member &member)
{
    // Guarded: the parent may take the question with it during a run.
    QPointer<ConfirmDialog> question
            = ConfirmDialog::createInst(m_parent, ConfirmDlg_OkCancel, true, {}, {});
    bool up = false;
    for (;;) {
        const int answer = question ? ask(question, member) : 0;
        if (answer == -1) {
            // No dialog can show now (another one is up, or the program is
            // quitting): asking again would never end. The device is
            // offered again at the next start.
            qCWarning(lcSoundFlower)
                    << "the virtual sound device question cannot be shown; not installed now";
            delete question;
            return true;
        }
        if (answer == 0) {
            delete question;
            return false;
        }
        if (answer == 2)
            continue;
        const int status
                = runScriptFile(StandardPath::getResourcePath() + QLatin1String(member.script));
        if (status == LoadCancelled)
            continue;
        if (status == LoadSucceeded)
            up = waitForDevice(question, member);
        else if (member.guideAfterFailedStart)
            up = guideThenCheck(&SoundFLowerLoader::isSoundflowerLoaded);
        break;
    }
    delete question;
    if (!m_parent)
        return false;
    QPointer<ConfirmDialog> result
            = ConfirmDialog::createInst(m_parent, ConfirmDlg_Tip, true, {}, {});
    result->setText(up ? soundFLowerLoaderText(member.success)
                       : withWhatToDo(soundFLowerLoaderText(member.failure)));
    result->setOkText(soundFLowerLoaderText("ok"));
    result->exec();
    delete result;
    return true;
}
