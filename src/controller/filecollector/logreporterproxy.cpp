#include "logreporterproxy.h"

#include "logfileinfogenerator.h"

#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "report/modules/reportcommonlog.h"
#include "utils/democontroller/democontroller.h"
#include "utils/detachedprocess.h"
#include "utils/filecollector/loginforecorder.h"
#include "utils/filecollector/reportersettings.h"
#include "utils/filecollector/reportfilepara.h"
#include "utils/localserver/noblocklocalclient.h"
#include "utils/mac/machelper.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimerEvent>

#include <algorithm>

Q_LOGGING_CATEGORY(lcReporterProxy, "classdesk.logupload")

namespace {

const int kFailuresBeforeRestart = 6;
// How long an ended reporter may take to be gone.
const int kReporterEndWaitMs = 1000;
const qint64 kResidualAgeSeconds = 4;

QString descriptionPrefix(eLogReportTime time)
{
    switch (time) {
    case eLogReportTime_Start:
        return QStringLiteral("client_start_");
    case eLogReportTime_LeaveRoom:
        return QStringLiteral("client_leaveroom_");
    case eLogReportTime_Exit:
        return QStringLiteral("client_exit_");
    case eLogReportTime_ReporterCrash:
        return QStringLiteral("client_reportercrash_");
    case eLogReportTime_Help:
        return QStringLiteral("client_help_");
    case eLogReportTime_UpdatePara:
        break;
    }
    return QString();
}

// The file's creation time where the file system keeps one, else the
// nearest time it does keep.
QDateTime creationTime(const QFileInfo &file)
{
    const QDateTime born = file.birthTime();
    if (born.isValid())
        return born;
    const QDateTime changed = file.metadataChangeTime();
    return changed.isValid() ? changed : file.lastModified();
}

// Whether pid still runs our application folder's reporter: a pid of a
// reporter that has ended may belong to another program by now.
bool runsReporter(qint64 pid, const QString &executable)
{
    const QString running = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    return !running.isEmpty() && running == QFileInfo(executable).canonicalFilePath();
}

} // namespace

LogReporterProxy::LogReporterProxy()
    : SafeSingleton(true)
    , m_localClient(std::make_unique<NonBlockLocalClient>())
    , m_reporterServerName(ns_reporter::reporterServerName())
{
    connect(m_localClient.get(),
            &NonBlockLocalClient::signal_sendresult,
            this,
            &LogReporterProxy::slot_OnSendResult);
}

LogReporterProxy::~LogReporterProxy()
{
    reset();
}

void LogReporterProxy::startProxyToUpload(eLogReportTime time)
{
    startCrashReport(updateReportFilePara(time));
}

QStringList LogReporterProxy::updateReportFilePara(eLogReportTime time)
{
    ReportFilePara para;
    bool collect = true;
    if (time == eLogReportTime_Start)
        collect = checkResidualLogsOnStartTime(para, m_clock());

    // A record valid here holds the previous run's values: they are kept.
    if (!para.isValide() && !LogFileInfoGenerator::generateUploadPara(para)) {
        ReportCommonLog::info(
                QStringLiteral("LogReporterProxy::startProxy-generateUploadPara-failed"));
        return QStringList();
    }

    QString batchDir;
    if (collect && para.noUpload != QLatin1String("1")
        && !AppFileCollector::moveLogFilesToUploadPath(
                time, batchDir, QString(), time == eLogReportTime_Exit)) {
        ReportCommonLog::info(QStringLiteral("LogReporterProxy::startProxy-movelogfiles-failed"));
        return QStringList();
    }

    // After the collection, so that a batch made at start carries the
    // previous run's upload-info file before it is emptied here.
    if (time == eLogReportTime_Start)
        LogInfoRecorder::instance()->init(AppFileCollector::getLogInfoFilePath(QString(), false));

    para.fileDir = batchDir;
    para.cmdType = QStringLiteral("upload");
    if (!collect)
        para.searchLog = QStringLiteral("1");
    ClientContext *context = ClientContext::clientContext;
    para.userType = LogFileInfoGenerator::userTypeOf(context->getClientType());
    LogFileInfoGenerator::readProductFacts(para.productName, para.productTn);
    context->productName = para.productName;
    context->productTn = para.productTn;
    addExtraDescriptionInfo(time, para);
    // Does nothing on exit: shut-down has closed the file already.
    LogInfoRecorder::instance()->saveInfo(para.toJsonStr());
    return uploadNow(para);
}

void LogReporterProxy::startCrashReport(const QStringList &args)
{
    if (isSimulateStudent())
        return;
    m_crashReporterExeName
            = QCoreApplication::applicationDirPath() + QLatin1String("/CrashReporter");
    qCDebug(lcReporterProxy).noquote() << "CrashReportPath:" << m_crashReporterExeName;

    // Reporters that have ended since need no ending later.
    m_reporterPids.erase(std::remove_if(m_reporterPids.begin(),
                                        m_reporterPids.end(),
                                        [this](qint64 pid) {
                                            if (runsReporter(pid, m_crashReporterExeName))
                                                return false;
                                            DetachedProcess::reap(pid);
                                            return true;
                                        }),
                         m_reporterPids.end());
    qint64 pid = 0;
    if (DetachedProcess::start(m_crashReporterExeName, args, &pid))
        m_reporterPids.append(pid);
    else
        qCDebug(lcReporterProxy) << "start crashReporterExeName failed";
    startCheckTimer();
}

void LogReporterProxy::updateLogsInfo()
{
    if (!m_localClient)
        return;
    ReportFilePara para;
    if (!LogFileInfoGenerator::generateUploadPara(para)) {
        ReportCommonLog::info(
                QStringLiteral("LogReporterProxy-startProxy-generateUploadPara-failed"));
        return;
    }
    para.cmdType = QStringLiteral("updateinfo");
    m_localClient->sendDataToServer(m_reporterServerName, para.toJsonStr());
    para.cmdType = QStringLiteral("upload");
    LogInfoRecorder::instance()->saveInfo(para.toJsonStr());
}

void LogReporterProxy::reset()
{
    if (m_localClient) {
        if (!m_localClient->reset())
            qCDebug(lcReporterProxy) << "LogReporterProxy::reset: waiting for the send under way";
        m_localClient.reset(); // waits for a send still under way
    }
    stopCheckTimer();
}

void LogReporterProxy::startCheckTimer()
{
    if (m_checkTimerId == 0)
        m_checkTimerId = startTimer(m_keepAliveIntervalMs, Qt::CoarseTimer);
}

void LogReporterProxy::stopCheckTimer()
{
    if (m_checkTimerId != 0) {
        killTimer(m_checkTimerId);
        m_checkTimerId = 0;
    }
}

bool LogReporterProxy::checkResidualLogsOnStartTime(ReportFilePara &para)
{
    return checkResidualLogsOnStartTime(para, QDateTime::currentDateTime());
}

bool LogReporterProxy::checkResidualLogsOnStartTime(ReportFilePara &para, const QDateTime &now)
{
    const QString path = AppFileCollector::getLogInfoFilePath(QString(), false);
    if (!isFileExist(path))
        return false;
    const qint64 ageSeconds = creationTime(QFileInfo(path)).secsTo(now);
    para.fromFile(path);
    return ageSeconds > kResidualAgeSeconds && para.isValide();
}

void LogReporterProxy::addExtraDescriptionInfo(eLogReportTime time, ReportFilePara &para)
{
    if (para.description.contains(QLatin1String("client")))
        return;
    para.description.prepend(descriptionPrefix(time));
}

QStringList LogReporterProxy::uploadNow(const ReportFilePara &para)
{
    QString reportUrl
            = HostUrlCenter::instance()->getCurSelectHostUrl(ns_reporter::reportServerKey());
    if (reportUrl.isEmpty())
        reportUrl = ns_reporter::defaultReportServerUrl();
    QString dataFolder;
    StandardPath::getAppDataDir(dataFolder);
    const QString writeLog = isTestEvniornment() ? QStringLiteral("1") : QStringLiteral("0");

    // clang-format off
    const QStringList args = {
        QStringLiteral("--url"),       para.serverUrl,
        QStringLiteral("--mg"),        para.guid,
        QStringLiteral("--utype"),     para.userType,
        QStringLiteral("--pn"),        para.productName,
        QStringLiteral("--tn"),        para.productTn,
        QStringLiteral("--mn"),        para.masterName,
        QStringLiteral("--mv"),        para.version,
        QStringLiteral("--inst"),      para.institutionId,
        QStringLiteral("--user"),      para.userId,
        QStringLiteral("--desc"),      para.description,
        QStringLiteral("--mode"),      QStringLiteral("oss"),
        QStringLiteral("--noupload"),  para.noUpload,
        QStringLiteral("--dir"),       para.fileDir,
        QStringLiteral("--searchlog"), para.searchLog,
        QStringLiteral("--reporturl"), reportUrl,
        QStringLiteral("--writelog"),  writeLog,
        QStringLiteral("--datapath"),  dataFolder,
    };
    // clang-format on
    if (isTestEvniornment())
        qCDebug(lcReporterProxy).noquote() << "LogReporterProxy::startProxyToUpload:" << args;
    return args;
}

void LogReporterProxy::slot_onUpdateReportFilePara()
{
    updateReportFilePara(eLogReportTime_UpdatePara);
}

void LogReporterProxy::slot_OnSendResult(const QString &, int result)
{
    // A result still queued when reset() stopped the link restarts nothing.
    if (!m_localClient)
        return;
    if (result == NonBlockLocalClient::Sent) {
        m_sendFailCount = 0;
        return;
    }
    if (++m_sendFailCount < kFailuresBeforeRestart)
        return;
    qCCritical(lcReporterProxy)
            << "LogReporterProxy-slot_OnSendResult-send-failed-exced-6-times-restart-proxy";
    endOwnReporters();
    startCrashReport(updateReportFilePara(eLogReportTime_ReporterCrash));
    m_sendFailCount = 0;
}

void LogReporterProxy::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_checkTimerId || !m_localClient)
        return;
    CmdParamHeader ping;
    ping.cmdType = QStringLiteral("ping");
    m_localClient->sendDataToServer(m_reporterServerName, ping.toJsonStr());
}

void LogReporterProxy::endOwnReporters()
{
    // Only the reporters this proxy started; machelper also refuses
    // processes of other users.
    for (const qint64 pid : qAsConst(m_reporterPids)) {
        // One that has ended is collected, else it stays a zombie for good:
        // the list forgets it here.
        if (!runsReporter(pid, m_crashReporterExeName)) {
            DetachedProcess::reap(pid);
            continue;
        }
        machelper::KillProcess(int(pid));
        // Gone before its successor starts: a reporter still dying holds the
        // server name the successor must take.
        if (!DetachedProcess::waitForEnd(pid, kReporterEndWaitMs))
            qCWarning(lcReporterProxy) << "LogReporterProxy: reporter" << pid << "still runs";
    }
    m_reporterPids.clear();
}
