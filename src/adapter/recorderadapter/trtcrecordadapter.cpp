#include "trtcrecordadapter.h"

#include "adapter/recorderadapter/subwindowregistration.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "qxrecordserver/recordlinkframes.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/reportvocabulary.h"
#include "utils/detachedprocess.h"
#include "utils/mac/machelper.h"
#include "utils/standardpath/standardpath.h"
#include "view/common/roomaccess.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTrtcRecord, "classdesk.recordadapter.trtc")

namespace {

const QString &programName()
{
    static const QString name = QStringLiteral("trtcrecorder");
    return name;
}

// What a status value does beyond its tip.
enum class Reaction { None, Camera, Microphone, Publish, Resume, Fail, Debug, Unknown };

struct StatusRow
{
    int value;
    const char *tip; // after "trtcrecorder-"; null for none beyond the common tip
    Reaction reaction;
    const char *failure; // the message of exception 6
};

const StatusRow kStatusRows[] = {
        {1, "failed-open-camera", Reaction::Camera, nullptr},
        {2, "failed-open-microphone", Reaction::Microphone, nullptr},
        {3, "net-work-error", Reaction::Publish, nullptr},
        {4, "network-resume", Reaction::Resume, nullptr},
        {100, "failed-to-init-sdk", Reaction::Fail, "failed to initialize"},
        {101, "failed-to-login-channel", Reaction::Fail, "failed to login channel"},
        {102, "failed-to-publish", Reaction::Fail, "failed to publish"},
        {103, "failed-to-start-publish", Reaction::Fail, "failed to start publish"},
        {104, "failed-to-push-rtmp-url", Reaction::Fail, "failed to rtmp error"},
        {105, "failed-param-error", Reaction::Fail, "failed to param error"},
        {106, "failed-to-set-business-type", Reaction::None, nullptr},
        {107, "failed-to-uninitialize", Reaction::None, nullptr},
        {108, "failed-to-set-encode-resolution", Reaction::None, nullptr},
        {109, "failed-to-set-capture-rect", Reaction::None, nullptr},
        {110, "failed-to-set-capture-resolution", Reaction::None, nullptr},
        {111, "failed-to-enable-mic", Reaction::None, nullptr},
        {112, "failed-to-set-audio-device", Reaction::None, nullptr},
        {113, "failed-to-set-capture-target", Reaction::Fail, "failed to set capture target"},
        {114, "failed-to-stop-publish", Reaction::None, nullptr},
        {115, "failed-to-logout-channel", Reaction::None, nullptr},
        {116, "failed-to-set-log", Reaction::None, nullptr},
        {117, "failed-to-set-callback", Reaction::None, nullptr},
        {118, "failed-to-set-bitrate", Reaction::None, nullptr},
        {119, nullptr, Reaction::None, nullptr},
        {120, nullptr, Reaction::None, nullptr},
        {121, nullptr, Reaction::None, nullptr},
        {122, nullptr, Reaction::None, nullptr},
        {123, "failed-to-delete-rtmp-url", Reaction::None, nullptr},
        {124, "failed-to-capture", Reaction::Fail, "failed to capture"},
        {125, "failed-to-encode", Reaction::Fail, "failed to encode"},
        {126, "capture-paused-with-reason-3", Reaction::Debug, nullptr},
        {127, "capture-window-closed", Reaction::Debug, nullptr},
};

const StatusRow kUnknownStatus = {0, "failed-unknown-exception", Reaction::Unknown, nullptr};

const StatusRow &statusRow(int value)
{
    for (const StatusRow &row : kStatusRows) {
        if (row.value == value)
            return row;
    }
    return kUnknownStatus;
}

void reportTip(const QString &name)
{
    reportReplayTip(QStringLiteral("trtcrecorder-") + name, QString());
}

} // namespace

TrtcRecordAdapter::TrtcRecordAdapter()
    : RecorderLinkAdapter(
            {QStringLiteral("trtc"),
             QStringLiteral("TrtcRecordAdapter"),
             programName(),
             30000,
             false,
             ReportKeyInfoCode::trtcRecorderInitializing,
             ReportKeyInfoCode::trtcRecorderInitialized,
             QStringLiteral("trtc-record-initialize"),
             QStringLiteral("trtc-initialize-finished"),
             ReportKeyInfoCode::trtcRecorderFound,
             &ns_utils::SafeSingleton<ReportStateManager>::instance()->trtcRecorderFound,
             QStringLiteral("trtc_failedToConnectRTMPServer"),
             QStringLiteral("restartRecorderForMicError"),
             QStringLiteral("-- recorder not found"),
             QStringLiteral(" -- recorder not found"),
             QStringLiteral("TrtcTracker::track: recorder process exists, but has no window. "
                            "need to kill the process")})
{
    m_recorderPath = getRecorderPath();
}

std::unique_ptr<RecorderTracker> TrtcRecordAdapter::makeTracker(int interval)
{
    return std::make_unique<TrtcTracker>(this, interval);
}

QString TrtcRecordAdapter::getRecorderPath()
{
    return StandardPath::getResourcePath()
           + QStringLiteral("/%1.app/Contents/MacOS/%2").arg(programName(), programName());
}

bool TrtcRecordAdapter::getRecorderUserInfo(RecorderUserInfo &info)
{
    info = {appcontext::parameter("trtcSdkAppId"),
            appcontext::parameter("trtcUserSig"),
            appcontext::parameter("trtcUserId"),
            appcontext::parameter("trtcAppId"),
            appcontext::parameter("trtcBizId")};
    if ((info.sdkAppId.isEmpty() || info.userSig.isEmpty() || info.userId.isEmpty())
        && appcontext::parameter("streamService") == QLatin1String("trtc")) {
        info.sdkAppId = appcontext::parameter("streamSdkAppId");
    }
    if (info.sdkAppId.isEmpty() || info.userSig.isEmpty() || info.userId.isEmpty()
        || info.appId.isEmpty())
        return false;
    return !info.bizId.isEmpty();
}

bool TrtcRecordAdapter::isReadyToStart()
{
    if (!QFileInfo(getRecorderPath()).isExecutable()) {
        qCInfo(lcTrtcRecord).noquote() << QStringLiteral("-- %1 not found").arg(programName());
        reportTip(QStringLiteral("not-exist"));
        return false;
    }
    RecorderUserInfo info;
    if (!getRecorderUserInfo(info)) {
        qCInfo(lcTrtcRecord).noquote() << QStringLiteral("-- %1 param error").arg(programName());
        reportTip(QStringLiteral("param-error"));
        return false;
    }
    return true;
}

QStringList TrtcRecordAdapter::recorderArguments(quint64 hostWindowId, const RecorderUserInfo &info)
{
    QString dataPath;
    StandardPath::getAppDataDir(dataPath);
    return {QStringLiteral("-krf"),
            QStringLiteral("-datapath"),
            dataPath,
            QStringLiteral("-hostName"),
            QStringLiteral("KRFWindow"),
            QStringLiteral("-hostHandle"),
            QString::number(hostWindowId),
            QStringLiteral("-sdkAppId"),
            info.sdkAppId,
            QStringLiteral("-signKey"),
            info.userSig,
            QStringLiteral("-userId"),
            info.userId,
            QStringLiteral("-appId"),
            info.appId,
            QStringLiteral("-bizId"),
            info.bizId};
}

quint64 TrtcRecordAdapter::getHostWindowInfo()
{
    const QWidget *window = roomaccess::mainWindow();
    m_hostWindowId = window ? quint64(machelper::getMacWindowCGWindowID(window->winId())) : 0;
    return m_hostWindowId;
}

bool TrtcRecordAdapter::prepareInitialize()
{
    if (!QFileInfo(m_recorderPath).isExecutable()) {
        qCInfo(lcTrtcRecord).noquote() << QStringLiteral("-- %1 not found").arg(programName());
        reportTip(QStringLiteral("not-exist"));
        return false;
    }
    if (getHostWindowInfo() == 0) {
        reportTip(QStringLiteral("cannot-find-host-window"));
        return false;
    }
    qCInfo(lcTrtcRecord) << "--host window:" << m_hostWindowId;
    return true;
}

bool TrtcRecordAdapter::launchRecorder()
{
    RecorderUserInfo info;
    getRecorderUserInfo(info); // a missing value gives an empty argument
    const QStringList arguments = recorderArguments(m_hostWindowId, info);
    qCInfo(lcTrtcRecord).noquote() << "-- AppDataPath: " << arguments.at(2);
    qCInfo(lcTrtcRecord).noquote()
            << "TrtcRecordAdapter::startRecorder " << m_recorderPath << maskedArguments(arguments);
    qint64 pid = 0;
    if (!DetachedProcess::start(m_recorderPath, arguments, &pid))
        return false;
    m_launchedPid = pid;
    return true;
}

QString TrtcRecordAdapter::startFrame(int id, const QString &data) const
{
    return ns_recordlink::copyDataFrame(id, data, m_hostWindowId);
}

bool TrtcRecordAdapter::sendMessageToRecorder(int msgType,
                                              int msgId,
                                              const QString &data,
                                              const QString &extraInfo)
{
    if (!m_localClient) {
        qCInfo(lcTrtcRecord).noquote()
                << "sendMessageToRecorder"
                << QStringLiteral("localClient is null, send message fail。msgType:%1,msgId:%2,"
                                  "data:%3,extraInfo:%4")
                           .arg(QString::number(msgType), QString::number(msgId), data, extraInfo);
        return false;
    }
    if (msgType == 1)
        sendToRecorder(ns_recordlink::userFrame(msgId, data));
    else if (msgType == 0)
        sendToRecorder(msgId == ns_recordlink::StartRecord
                                       || msgId == ns_recordlink::StartServerRecord
                               ? startFrame(msgId, data)
                               : ns_recordlink::copyDataFrame(msgId, data));
    else
        return false;
    return true;
}

void TrtcRecordAdapter::addConfigMembers(QMap<QString, QString> &object)
{
    const QString type = m_configHash.value(QStringLiteral("RecordType"));
    m_recordType = type.isEmpty() ? -1 : type.toInt();
    object.insert(QStringLiteral("RecordType"), QString::number(m_recordType));
}

void TrtcRecordAdapter::addStartMembers(QMap<QString, QString> &object)
{
    QSet<qulonglong> windows = SubWindowRegistration::subWindows();
    windows.remove(m_hostWindowId);
    QString handles;
    for (qulonglong window : qAsConst(windows))
        handles += QString::number(window) + QLatin1Char('#');
    if (!handles.isEmpty())
        object.insert(QStringLiteral("subHandles"), handles);
}

void TrtcRecordAdapter::setRecordType(int type)
{
    if (type == m_recordType)
        return;
    qCInfo(lcTrtcRecord) << "TrtcRecordAdapter::setRecordType: type=" << type;
    m_configHash.insert(QStringLiteral("RecordType"), QString::number(type));
    if (isRecroding()) {
        qCInfo(lcTrtcRecord) << "TrtcRecordAdapter::sendUpdateRecordTypeMessage:" << type;
        sendMessageToRecorder(1, ns_recordlink::RecordType, QString::number(type), QString());
    }
    m_recordType = type;
}

void TrtcRecordAdapter::updateSubWindow(unsigned long long windowId, bool add)
{
    qCInfo(lcTrtcRecord) << "TrtcRecordAdapter::updateSubWindow:" << windowId << add;
    if (!isRecroding())
        return;
    qCInfo(lcTrtcRecord) << "TrtcRecordAdapter::sendUpdateSubWindowMessage:" << windowId << add;
    sendMessageToRecorder(1,
                          ns_recordlink::SubWindow,
                          QString::number(windowId) + QLatin1Char('&')
                                  + (add ? QLatin1Char('1') : QLatin1Char('0')),
                          QString());
}

void TrtcRecordAdapter::reportMoment(Moment moment)
{
    switch (moment) {
    case Moment::StartWithoutInit:
        reportTip(QStringLiteral("startRecord-but-not-init-yet"));
        break;
    case Moment::TryBackupServer:
        reportTip(QStringLiteral("failed-connect-server-try-backup"));
        break;
    case Moment::ServersExhausted:
        reportTip(QStringLiteral("connect-server-failed-to-max-count"));
        break;
    case Moment::MicRestartsExhausted:
        reportTip(QStringLiteral("failed-to-open-mic-to-max-count"));
        break;
    }
}

void TrtcRecordAdapter::dealMessageFromRecorder(int, int value)
{
    reportTip(QStringLiteral("failed"));
    const StatusRow &row = statusRow(value);
    const QString tip
            = row.tip ? QStringLiteral("trtcrecorder-") + QLatin1String(row.tip) : QString();
    if (!tip.isEmpty())
        reportReplayTip(tip, QString());
    switch (row.reaction) {
    case Reaction::None:
        break;
    case Reaction::Camera:
        failWith(9, uiText(QStringLiteral("cameraOpenFail")));
        break;
    case Reaction::Microphone:
        restartForMicError();
        break;
    case Reaction::Publish:
        onPublishFailure();
        break;
    case Reaction::Resume:
        onNetworkResumed();
        break;
    case Reaction::Fail:
        failWith(6, QLatin1String(row.failure));
        break;
    case Reaction::Debug:
        qCDebug(lcTrtcRecord).noquote() << tip;
        break;
    case Reaction::Unknown:
        failWith(10, uiText(QStringLiteral("obs_otherError")));
        break;
    }
}
