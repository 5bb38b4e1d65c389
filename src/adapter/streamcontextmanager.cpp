#include "streamcontextmanager.h"

#include "adapter/qxadapter/qxstreamcontext.h"
#include "adapter/streamcontext.h"
#include "adapter/trtcadapter/trtcstreamcontext.h"
#include "adapter/zegoadapter/zegostreamcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "report/modules/reportavkeyevent.h"
#include "report/reportvocabulary.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMap>
#include <QSize>
#include <QStringList>

#include <utility>

Q_LOGGING_CATEGORY(lcStreamManager, "classdesk.stream.manager")

StreamContextManager *StreamContextManager::manager = nullptr;

namespace {

const QString kZego = QStringLiteral("zego");
const QString kTRtc = QStringLiteral("trtc");
const QString kQx = QStringLiteral("qx");
const QString kRtc = QStringLiteral("rtc");
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");
const QSize kDefaultResolution(640, 480);

/*
 * One line of JSON whose members keep the order they were added in: the
 * engines read their configuration in that order. Strings are escaped.
 */
class OrderedJsonObject
{
public:
    OrderedJsonObject &addString(const char *key, const QString &value)
    {
        m_members.append(quoted(QLatin1String(key)) + QLatin1Char(':') + quoted(value));
        return *this;
    }
    OrderedJsonObject &addNumber(const char *key, qint64 value)
    {
        m_members.append(quoted(QLatin1String(key)) + QLatin1Char(':') + QString::number(value));
        return *this;
    }
    QString toString() const
    {
        return QLatin1Char('{') + m_members.join(QLatin1Char(',')) + QLatin1Char('}');
    }

private:
    static QString quoted(const QString &text)
    {
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    }

    QStringList m_members;
};

bool isTeacher(const User *user)
{
    return user && user->isTeacher();
}

// 0 when the text is not a decimal number of the type.
quint32 toUInt32(const QString &text)
{
    return text.toUInt(nullptr, 10);
}

int toInt32(const QString &text)
{
    return text.toInt(nullptr, 10);
}

// Width and height joined by "*"; 640 by 480 when that cannot be read.
QSize resolutionFrom(const QString &text)
{
    const QStringList sides = text.split(QLatin1Char('*'));
    if (text.isEmpty() || sides.size() != 2)
        return kDefaultResolution;
    return {toInt32(sides.first()), toInt32(sides.last())};
}

// In a large class the teacher, and a co-host of a class that needs co-hosts,
// publish on the co-host engine, unless the main stream is mixed on a backup
// engine (where only students keep co-hosting).
bool coHostServiceApplies()
{
    const User *user = appcontext::currentUser();
    const bool backupMixStream = appcontext::parameter("backupMixStream") == kTrue;
    if (isTeacher(user))
        return !backupMixStream;
    const ClassEntry *cls = appcontext::currentClass();
    const bool student = user && user->isStudent();
    return cls && cls->needLianMai && (!backupMixStream || student);
}

} // namespace

StreamContextManager::StreamContextManager()
{
    // Deletes whichever manager is current when the process ends.
    static const struct ExitCleanup
    {
        ~ExitCleanup() { delete std::exchange(manager, nullptr); }
    } cleanup;
    m_engineStarts = {&ZegoStreamContext::initialize,
                      &TRtcStreamContext::initialize,
                      &QxStreamContext::initialize};
}

StreamContextManager *StreamContextManager::instance()
{
    if (!manager)
        manager = new StreamContextManager;
    return manager;
}

void StreamContextManager::setEngineStarts(StreamEngineStarts starts)
{
    m_engineStarts = std::move(starts);
}

void StreamContextManager::initializeStreamContext()
{
    qCDebug(lcStreamManager) << "StreamContextManager::initializeStreamContext";
    qRegisterMetaType<QMap<QObject *, StreamVolumeLevel>>("QMap<QObject*, StreamVolumeLevel>");
    qRegisterMetaType<StreamQuality>("StreamQuality");
    qRegisterMetaType<StreamDeviceWorkingState>("StreamDeviceWorkingState");
    qRegisterMetaType<StreamDeviceType>("StreamDeviceType");
    qRegisterMetaType<StreamVolumeType>("StreamVolumeType");
    qRegisterMetaType<StreamDeviceStatus>("StreamDeviceStatus");
    qRegisterMetaType<QHash<QString, QString>>("QHash<QString, QString>");
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_initializeFailed,
            this,
            &StreamContextManager::streamContextInitializeFailed,
            Qt::UniqueConnection);
}

QString StreamContextManager::updateStreamContext(bool)
{
    const QString service = chooseService();
    appcontext::setStreamService(service);
    if (service == currentStreamService) {
        qCDebug(lcStreamManager) << "--stream service not changed";
        if (!reconfigureNeedsRestart(service))
            return service;
    }
    startOrSwitchTo(service);
    return service;
}

QString StreamContextManager::chooseService() const
{
    QString service = appcontext::parameter("streamService");
    qCDebug(lcStreamManager).noquote() << "StreamContextManager::updateStreamContext: " + service;
    if (appcontext::isLargeClass() && coHostServiceApplies()) {
        const QString coHostService = appcontext::parameter("lianMaiStreamService");
        if (!coHostService.isEmpty() && coHostService != service)
            service = coHostService;
    }
    return service;
}

bool StreamContextManager::reconfigureNeedsRestart(const QString &service)
{
    StreamContext *engine = StreamContext::streamContext;
    if (!engine)
        return false;
    if (service == kZego && engine->_updateConfig(makeZegoConfigJson())) {
        qCDebug(lcStreamManager) << "--zego appId or businessType changed";
        return true;
    }
    if (service == kRtc && engine->_updateConfig(makeRtcConfigJson())) {
        qCDebug(lcStreamManager) << "--rtc appId changed";
        return true;
    }
    if (service == kTRtc && engine->_updateConfig(makeTRtcConfigJson())) {
        qCDebug(lcStreamManager) << "--trtc appId changed";
        return true;
    }
    return false;
}

void StreamContextManager::startOrSwitchTo(const QString &service)
{
    if (currentStreamService.isEmpty()) {
        initializeStreamContext(service);
        return;
    }
    qCDebug(lcStreamManager).noquote()
            << "--uninitialize origin stream service:" << currentStreamService;
    StreamContext::uninitialize();
    currentStreamService.clear();
    if (!StreamContext::uninitializing && !StreamContext::initialized) {
        initializeStreamContext(service);
        return;
    }
    m_pendingStreamService = service;
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_uninitialized,
            this,
            &StreamContextManager::delayInitializeStreamContext,
            Qt::UniqueConnection);
}

void StreamContextManager::delayInitializeStreamContext()
{
    disconnect(StreamContext::signalObject(),
               &StreamContextSignal::signal_uninitialized,
               this,
               &StreamContextManager::delayInitializeStreamContext);
    initializeStreamContext(m_pendingStreamService);
}

void StreamContextManager::initializeStreamContext(const QString &service)
{
    // An empty name stands for no engine, also when a switch led here.
    if (service.isEmpty()) {
        qCDebug(lcStreamManager) << "StreamContextManager::initializeStreamContext: no service";
        return;
    }
    QString engine = ReportSdk::qx;
    if (service == kZego) {
        currentStreamService = service;
        initializeZegoStreamContext();
        engine = ReportSdk::zego;
    } else if (service == kTRtc) {
        currentStreamService = service;
        initializeTRtcStreamContext();
        engine = ReportSdk::trtc;
    } else if (currentStreamService != kQx) {
        currentStreamService = service;
        m_engineStarts.qx();
    }
    qCDebug(lcStreamManager).noquote()
            << QStringLiteral(" FUN:%1 LINE:%2")
                       .arg(QLatin1String(__func__), QString::number(__LINE__));
    ReportAVKeyEvent::reportKeyEvent(ReportOperation::av_init,
                                     ReportKeyInfoCode::mediaEngineLife,
                                     QString(),
                                     engine,
                                     service);
}

void StreamContextManager::initializeZegoStreamContext()
{
    m_engineStarts.zego(makeZegoConfigJson());
}

void StreamContextManager::initializeTRtcStreamContext()
{
    m_engineStarts.trtc(makeTRtcConfigJson());
}

void StreamContextManager::uninitializeStreamContext()
{
    // A switch still waiting would start an engine while the program quits.
    dropPendingSwitch();
    StreamContext::uninitialize();
    currentStreamService.clear();
    qCDebug(lcStreamManager) << "StreamContextManager::uninitializeStreamContext";
}

void StreamContextManager::dropPendingSwitch()
{
    m_pendingStreamService.clear();
    if (StreamContext::streamContextSignal)
        disconnect(StreamContext::streamContextSignal,
                   &StreamContextSignal::signal_uninitialized,
                   this,
                   &StreamContextManager::delayInitializeStreamContext);
}

void StreamContextManager::streamContextInitializeFailed()
{
    currentStreamService.clear();
    m_pendingStreamService.clear();
}

bool StreamContextManager::usesCoHostEngine() const
{
    return appcontext::isLargeClass()
           && currentStreamService != appcontext::parameter("streamService");
}

QString StreamContextManager::makeZegoConfigJson() const
{
    const bool coHost = usesCoHostEngine();
    const User *user = appcontext::currentUser();
    const QString appId
            = appcontext::parameter(coHost ? "lianMaiStreamSdkAppId" : "streamSdkAppId");
    const bool singleStreamDisabled
            = appcontext::parameter("largeClassSingleStream") == QLatin1String("disabled");
    return OrderedJsonObject()
            .addString("appId", QString::number(toUInt32(appId)))
            .addString("userId", user ? user->id : QString())
            .addString(
                    "appSignature",
                    appcontext::parameter(coHost ? "lianMaiStreamSdkSignKey" : "streamSdkSignKey"))
            .addNumber("businessType", toInt32(appcontext::parameter("streamSdkBusinessType")))
            .addString("forLargeClass", appcontext::isLargeClass() ? kTrue : kFalse)
            .addString("streamServerUrl",
                       singleStreamDisabled ? QString() : appcontext::parameter("streamServerUrl"))
            .addString("needRtmpPlayer", coHost && !isTeacher(user) ? kTrue : kFalse)
            .toString();
}

QString StreamContextManager::makeTRtcConfigJson() const
{
    QSize resolution = resolutionFrom(appcontext::parameter("seatResolution"));
    // A main stream mixed on a backup engine leaves room for small seats only.
    if (resolution.width() > 0 && resolution.height() > 0 && appcontext::isLargeClass()
        && appcontext::parameter("backupMixStream") == kTrue
        && resolution.width() > kDefaultResolution.width())
        resolution = kDefaultResolution;
    return OrderedJsonObject()
            .addString("appId", appcontext::parameter("streamSdkAppId"))
            .addString("userId", appcontext::parameter("trtcUserId"))
            .addString("userSig", appcontext::parameter("trtcUserSig"))
            .addString("fps", QString::number(toInt32(appcontext::parameter("seatFps"))))
            .addString("bitrate",
                       QString::number(toInt32(appcontext::parameter("seatCaptureBitrate"))))
            .addString("width", QString::number(resolution.width()))
            .addNumber("height", resolution.height())
            .toString();
}

QString StreamContextManager::makeRtcConfigJson() const
{
    const User *user = appcontext::currentUser();
    return OrderedJsonObject()
            .addString("appId", appcontext::parameter("streamSdkAppId"))
            .addString("userId", user ? user->id : QString())
            .addString("userName", user ? user->name : QString())
            .addString("rtcReportServerUrl", appcontext::parameter("rtcReportServerUrl"))
            .toString();
}
