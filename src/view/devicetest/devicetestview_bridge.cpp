#include "devicetestview.h"
#include "utils/booltext.h"

/*
 * The page's side of the window: the sixteen functions the device-test page
 * calls on "webAdapter", and the scripts that tell the page's
 * window.deviceEM about devices, volumes and the machine. Queries answer
 * inside the call; the commands that change devices or ask the system are
 * re-posted through queued signals, so the page's call returns first. Every
 * text placed in a script is escaped for a string literal.
 */

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "utils/sysinfo/systeminfomanager.h"
#include "utils/utility.h"

#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSysInfo>

#include <cefwebview.h>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcDeviceTestView)

namespace {

const char kBridgePageObject[] = "webAdapter";
const char kSystemVersionFile[] = "/System/Library/CoreServices/SystemVersion.plist";

// {"currentkey":…,"devicelist":[{"label":name,"value":id}…]}, paired up to
// the shorter list.
QString deviceListJson(const QStringList &ids, const QStringList &names, const QString &current)
{
    QJsonArray list;
    const int count = qMin(ids.size(), names.size());
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"label", names.at(i)}, {"value", ids.at(i)}});
    const QJsonObject object{{"currentkey", current}, {"devicelist", list}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

void DeviceTestView::registerPageFunctions()
{
    CefWebAdapter *adapter = m_adapter;
    // A query: its text is the call's value.
    const auto query = [adapter](const char *name, std::function<QString()> work) {
        adapter->Register(
                kBridgePageObject,
                name,
                [work](const QList<QVariant> &, std::string &result) {
                    result = work().toStdString();
                    return true;
                },
                false);
    };
    // A command without arguments; any it receives are ignored.
    const auto command = [adapter](const char *name, std::function<void()> work) {
        adapter->Register(
                kBridgePageObject,
                name,
                [work](const QList<QVariant> &, std::string &) {
                    work();
                    return true;
                },
                true);
    };
    // A command of exactly one argument; another number is refused.
    const auto commandOf = [adapter](const char *name, std::function<void(const QVariant &)> work) {
        adapter->Register(
                kBridgePageObject,
                name,
                [work](const QList<QVariant> &args, std::string &) {
                    if (args.size() != 1)
                        return false;
                    work(args.first());
                    return true;
                },
                true);
    };

    query("GetStartType", [this] { return m_pageType; });
    query("VideoGetDeviceList", [this] { return videoGetDeviceList(); });
    commandOf("VideoDeviceChanged",
              [this](const QVariant &id) { emit signal_videoDeviceChange(id.toString()); });
    query("SpeakerGetDeviceList", [this] { return speakerGetDeviceList(); });
    commandOf("SpeakerPlay",
              [this](const QVariant &on) { emit signal_SpeakerPlay(on.toInt() != 0); });
    commandOf("SpeakerDeviceChanged",
              [this](const QVariant &id) { emit signal_SpeakerDeviceChanged(id.toString()); });
    commandOf("SpeakerVolumeChanged",
              [this](const QVariant &volume) { emit signal_SpeakerVolumeChanged(volume.toInt()); });
    query("MicrophoneGetDeviceList", [this] { return microphoneGetDeviceList(); });
    commandOf("SetCurrentChecking",
              [this](const QVariant &name) { setCurrentChecking(name.toString()); });
    commandOf("MicrophoneDeviceChanged",
              [this](const QVariant &id) { emit signal_MicrophoneDeviceChanged(id.toString()); });
    commandOf("NotifyAppLog",
              [this](const QVariant &text) { emit signal_notifyAppLogApi(text.toString()); });
    command("GetSystemVersion", [this] { emit signal_getSystemVersion(); });
    command("GetCPUVersion", [this] { emit signal_getCPUVersion(); });
    command("GetRAM", [this] { emit signal_getRAM(); });
    command("GetAPPVersion", [this] { emit signal_getAPPVersion(); });
    command("SetTestOK", [] {
        qCInfo(lcDeviceTestView) << "SetTestOKApi";
        DeviceTestManager::instance()->setUnShow();
    });
}

void DeviceTestView::connectPageRequests()
{
    const auto queued = Qt::QueuedConnection;
    connect(this,
            &DeviceTestView::signal_videoDeviceChange,
            this,
            &DeviceTestView::slot_videoDeviceChange,
            queued);
    connect(this,
            &DeviceTestView::signal_SpeakerPlay,
            this,
            &DeviceTestView::slot_SpeakerPlay,
            queued);
    connect(this,
            &DeviceTestView::signal_SpeakerDeviceChanged,
            this,
            &DeviceTestView::slot_SpeakerDeviceChanged,
            queued);
    connect(this,
            &DeviceTestView::signal_SpeakerVolumeChanged,
            this,
            &DeviceTestView::slot_SpeakerVolumeChanged,
            queued);
    connect(this,
            &DeviceTestView::signal_MicrophoneDeviceChanged,
            this,
            &DeviceTestView::slot_MicrophoneDeviceChanged,
            queued);
    connect(this,
            &DeviceTestView::signal_notifyAppLogApi,
            this,
            &DeviceTestView::slot_notifyAppLogApi,
            queued);
    connect(this,
            &DeviceTestView::signal_getSystemVersion,
            this,
            &DeviceTestView::slot_getSystemVersion,
            queued);
    connect(this,
            &DeviceTestView::signal_getCPUVersion,
            this,
            &DeviceTestView::slot_getCPUVersion,
            queued);
    connect(this, &DeviceTestView::signal_getRAM, this, &DeviceTestView::slot_getRAM, queued);
    connect(this,
            &DeviceTestView::signal_getAPPVersion,
            this,
            &DeviceTestView::slot_getAPPVersion,
            queued);
}

// ---- Device lists ----

QString DeviceTestView::deviceListOf(Checking checking, const char *function)
{
    qCInfo(lcDeviceTestView) << "fun=" << function;
    clearTestStatus();
    m_currentChecking = checking;
    const DeviceController *devices = deviceController();
    QStringList ids;
    QStringList names;
    QString current;
    if (devices) {
        switch (checking) {
        case CheckingCamera:
            ids = devices->getCameraIds();
            names = devices->getCameraNames(ids);
            current = devices->currentCameraId();
            break;
        case CheckingMicrophone:
            ids = devices->getMicrophoneIds();
            names = devices->getMicrophoneNames(ids);
            current = devices->currentMicrophoneId();
            break;
        case CheckingSpeaker:
            ids = devices->getSpeakerIds();
            names = devices->getSpeakerNames(ids);
            current = devices->currentSpeakerId();
            break;
        case CheckingNone:
            break;
        }
    }
    const QString json = deviceListJson(ids, names, current);
    qCInfo(lcDeviceTestView).noquote() << function << "jsonBuilder.toString()" << json;
    return json;
}

QString DeviceTestView::videoGetDeviceList()
{
    const QString json = deviceListOf(CheckingCamera, "videoGetDeviceList");
    runVideoTest(true);
    return json;
}

QString DeviceTestView::speakerGetDeviceList()
{
    return deviceListOf(CheckingSpeaker, "speakerGetDeviceList");
}

QString DeviceTestView::microphoneGetDeviceList()
{
    return deviceListOf(CheckingMicrophone, "microphoneGetDeviceList");
}

// ---- Scripts into the page ----

void DeviceTestView::runScript(const QString &script)
{
    if (m_view)
        m_view->executeJavaScript(script);
}

void DeviceTestView::notifyJslog(const QString &text)
{
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "notifyJslog" << text;
    runScript(QStringLiteral("window.deviceEM.notifyJslog('%1');").arg(jsStringContent(text)));
}

void DeviceTestView::notifyVideoDeviceStateChanged(const QString &id, int state)
{
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "notifyVideoDeviceStateChanged" << id << state;
    runScript(QStringLiteral("window.deviceEM.VideoDeviceStateChanged('%1', %2);")
                      .arg(jsStringContent(id), QString::number(state)));
}

void DeviceTestView::notifyVideoDeviceState(bool ok, const QString &message)
{
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "notifyVideoDeviceState" << ok << message;
    runScript(QStringLiteral("window.deviceEM.VideoDeviceState(%1, '%2');")
                      .arg(boolText(ok), jsStringContent(message)));
}

void DeviceTestView::notifySpeakerDeviceStateChanged(const QString &id, int state)
{
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "notifySpeakerDeviceStateChanged" << id << state;
    runScript(QStringLiteral("window.deviceEM.SpeakerDeviceStateChanged('%1', %2);")
                      .arg(jsStringContent(id), QString::number(state)));
}

void DeviceTestView::notifySpeakerVolumeChanged(int volume)
{
    qCInfo(lcDeviceTestView) << "fun="
                             << "notifySpeakerVolumeChanged" << volume;
    runScript(QStringLiteral("window.deviceEM.SpeakerVolumeChangedNotify(%1);").arg(volume));
}

void DeviceTestView::notifyMicrophoneDeviceStateChanged(const QString &id, int state)
{
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "notifyMicrophoneDeviceStateChanged" << id << state;
    runScript(QStringLiteral("window.deviceEM.MicrophoneDeviceStateChanged('%1', %2);")
                      .arg(jsStringContent(id), QString::number(state)));
}

void DeviceTestView::notifyMicrophoneVolumeChanged(int volume)
{
    // Polled twice a second: not logged.
    runScript(QStringLiteral("window.deviceEM.MicrophoneVolumeChangedNotify(%1);").arg(volume));
}

void DeviceTestView::notifySystemVersion(const QString &version, bool ok)
{
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "notifySystemVersion" << version << ok;
    runScript(QStringLiteral("window.deviceEM.NotifySystemVersion('%1', %2);")
                      .arg(jsStringContent(version), boolText(ok)));
}

void DeviceTestView::notifyCPUVersion(const QString &cpu, bool supported)
{
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "notifyCPUVersion" << cpu << supported;
    runScript(QStringLiteral("window.deviceEM.NotifyCPUVersion('%1', %2);")
                      .arg(jsStringContent(cpu), boolText(supported)));
}

void DeviceTestView::notifyRAM(const QString &memory, bool sufficient)
{
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "notifyRAM" << memory << sufficient;
    runScript(QStringLiteral("window.deviceEM.NotifyRAM('%1', %2);")
                      .arg(jsStringContent(memory), boolText(sufficient)));
}

void DeviceTestView::notifyAPPVersion(const QString &version, bool ok)
{
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "notifyAPPVersion" << version << ok;
    runScript(QStringLiteral("window.deviceEM.NotifyAPPVersion('%1', %2);")
                      .arg(jsStringContent(version), boolText(ok)));
}

// ---- What the page asks of the machine ----

void DeviceTestView::slot_notifyAppLogApi(const QString &text)
{
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "slot_notifyAppLogApi" << text;
}

QString DeviceTestView::ParserString(const QByteArray &propertyList)
{
    QDomDocument document;
    if (!document.setContent(propertyList))
        return QString();
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("plist"))
        return QString();
    const QDomElement dict = root.firstChildElement(QStringLiteral("dict"));
    for (QDomElement key = dict.firstChildElement(); !key.isNull();
         key = key.nextSiblingElement()) {
        if (key.tagName() != QLatin1String("key") || key.text() != QLatin1String("ProductVersion"))
            continue;
        const QDomElement value = key.nextSiblingElement();
        return value.tagName() == QLatin1String("string") ? value.text() : QString();
    }
    return QString();
}

void DeviceTestView::slot_getSystemVersion()
{
    notifyJslog(QStringLiteral("app get cmd getSystemVersion"));
    QFile file(QString::fromLatin1(kSystemVersionFile));
    QString version;
    if (file.open(QIODevice::ReadOnly))
        version = ParserString(file.readAll());
    // Without the Mac's version list the machine runs another system: the
    // page names that one, as its own release calls itself.
    notifySystemVersion(version.isEmpty() ? QSysInfo::prettyProductName()
                                          : QStringLiteral("Mac ") + version,
                        true);
}

void DeviceTestView::slot_getCPUVersion()
{
    notifyJslog(QStringLiteral("app get cmd getCPUVersion"));
    const QString cpu = SystemInfoManager::instance()->getCPUType();
    notifyCPUVersion(cpu, DeviceTestManager::instance()->isSupportCPU(cpu));
}

QString DeviceTestView::memoryText(int megabytes, bool *sufficient)
{
    *sufficient = false;
    if (megabytes <= 1024)
        return QStringLiteral("%1M").arg(megabytes);
    const double gigabytes = megabytes / 1024.0 + 0.5;
    *sufficient = DeviceTestManager::instance()->isSupportMemory(gigabytes);
    return QStringLiteral("%1G").arg(QString::number(gigabytes, 'f', 0));
}

void DeviceTestView::slot_getRAM()
{
    notifyJslog(QStringLiteral("app get cmd getRAM"));
    const int megabytes = SystemInfoManager::instance()->getMemerySize();
    qCInfo(lcDeviceTestView).noquote() << "slot_getRAM" << QStringLiteral("%1M").arg(megabytes);
    bool sufficient = false;
    const QString text = memoryText(megabytes, &sufficient);
    notifyRAM(text, sufficient);
}

void DeviceTestView::slot_getAPPVersion()
{
    notifyJslog(QStringLiteral("app get cmd getAPPVersion"));
    notifyAPPVersion(SystemInfoManager::instance()->getProductVersion(), true);
}
