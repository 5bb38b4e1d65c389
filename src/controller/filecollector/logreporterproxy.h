#pragma once

#include "appfilecollector.h"

#include "utils/safesingleton.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class NonBlockLocalClient;
class ReportFilePara;

/*
 * The client's side of log upload. On each occasion it builds the upload
 * parameters, has the logs collected into a batch, saves the parameters in
 * the upload-info file and starts the reporter program "CrashReporter" from
 * the application folder with a fixed argument list. It then pings the
 * reporter over the local socket; after six failed sends in a row it ends the
 * reporter it started and starts a new one.
 *
 * GUI thread; only the socket work runs on the local client's own thread.
 */
class LogReporterProxy : public QObject, public ns_utils::SafeSingleton<LogReporterProxy>
{
    Q_OBJECT

public:
    LogReporterProxy();
    ~LogReporterProxy() override;

    void startProxyToUpload(eLogReportTime time);
    // One collection; the reporter's arguments, empty on failure.
    QStringList updateReportFilePara(eLogReportTime time);
    void startCrashReport(const QStringList &args);
    // Sends refreshed parameters to the running reporter and saves them.
    void updateLogsInfo();
    // Stops the keep-alive and the local-socket link.
    void reset();

    void startCheckTimer();
    void stopCheckTimer();
    bool isCheckTimerRunning() const { return m_checkTimerId != 0; }

    // Whether the upload-info file tells of a run that did not end cleanly:
    // it exists, is older than 4 s and holds valid parameters (read into para
    // whatever its age).
    static bool checkResidualLogsOnStartTime(ReportFilePara &para);
    static bool checkResidualLogsOnStartTime(ReportFilePara &para, const QDateTime &now);
    static void addExtraDescriptionInfo(eLogReportTime time, ReportFilePara &para);
    // The reporter's 34 arguments: 17 flags, each with its value.
    static QStringList uploadNow(const ReportFilePara &para);

    // 10000 ms, and the wall clock, unless a test shortens or moves them.
    void setKeepAliveIntervalMs(int milliseconds) { m_keepAliveIntervalMs = milliseconds; }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

public Q_SLOTS:
    void slot_onUpdateReportFilePara();
    void slot_OnSendResult(const QString &data, int result);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void endOwnReporters();

    std::unique_ptr<NonBlockLocalClient> m_localClient;
    QString m_crashReporterExeName = QStringLiteral("CrashReporter.exe");
    QString m_reporterServerName;
    int m_checkTimerId = 0;
    int m_sendFailCount = 0;
    int m_keepAliveIntervalMs = 10000;
    std::function<QDateTime()> m_clock = &QDateTime::currentDateTime;
    QList<qint64> m_reporterPids; // the reporters this proxy started
};
