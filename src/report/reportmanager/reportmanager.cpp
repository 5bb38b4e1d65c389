#include "reportmanager.h"

#include "report/reportanswers.h"
#include "report/reportmanager/reportexcutor.h"
#include "report/reportmanager/reportmsgbase.h"
#include "utils/filecollector/reportersettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QThread>

Q_LOGGING_CATEGORY(lcReportManager, "classdesk.report.sender")

namespace {

const QString kReportServerKey = ns_reporter::reportServerKey();
// Longer URLs are dropped before they reach the worker.
constexpr int kMaxHandOverLength = 20000;
constexpr int kMaxResendCount = 100;
constexpr unsigned long kReportManagerThreadStopWaitMs = 2000;

} // namespace

ReportManager::ReportManager()
    : SafeSingleton(true)
    , m_thread(std::make_unique<QThread>())
    , m_lock(new QRecursiveMutex)
{
    m_thread->setObjectName(QStringLiteral("classdesk.report"));
    m_executor = new ReportExcutor(this);
    m_executor->init();
    moveToThread(m_thread.get());
    connect(m_executor,
            &ReportExcutor::signal_reportResult,
            this,
            &ReportManager::slot_onReportResult,
            Qt::QueuedConnection);
    connect(this,
            &ReportManager::signal_ReportMessage,
            this,
            &ReportManager::slot_onReportMessage,
            Qt::QueuedConnection);
    connect(this,
            &ReportManager::signal_resendFailedMsg,
            this,
            &ReportManager::slot_resendFailedMsg);
    m_thread->start(QThread::InheritPriority);
    if (QCoreApplication::instance())
        qAddPostRoutine(&ReportManager::stopAtApplicationExit);
}

// At program exit, after the application object is gone: the worker must end
// before the thread object goes (the HTTP client is deleted on it as it ends).
ReportManager::~ReportManager()
{
    destroy();
    m_thread->wait();
}

void ReportManager::stopAtApplicationExit()
{
    ReportManager *manager = instance();
    manager->destroy();
    manager->m_thread->wait();
}

void ReportManager::reportMessage(ReportMsgBase *msg, bool keepOnFailure)
{
    std::unique_ptr<ReportMsgBase> owned(msg);
    if (!owned)
        return;
    owned->setId(m_sendCounter.loadAcquire());
    owned->setTime(
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")));
    QString url;
    if (!m_executor) {
        qCDebug(lcReportManager) << "ReportManager::reportMessage: reporter is null";
        return;
    }
    if (!generateReqUrl(owned.get(), url)) {
        qCDebug(lcReportManager) << "ReportManager::generateReqUrl failed";
        return;
    }
    owned.reset();
    if (url.size() >= kMaxHandOverLength) {
        qCWarning(lcReportManager).noquote() << "ReportManager::reportMessage:" + url;
        return;
    }
    BeaconSink sink;
    {
        QMutexLocker locker(&m_sinkLock);
        sink = m_sink;
    }
    if (sink)
        sink(url);
    else
        emit signal_ReportMessage(url, keepOnFailure);
}

bool ReportManager::generateReqUrl(ReportMsgBase *msg, QString &url)
{
    QString host = ReportServiceLines::currentHostOf(kReportServerKey);
    if (host.isEmpty())
        host = ns_reporter::defaultReportServerUrl();
    if (!host.endsWith(QLatin1Char('/')) && !host.endsWith(QLatin1Char('\\')))
        host.append(QLatin1Char('/'));
    const QString channel = msg->getGifChannel();
    if (channel.isEmpty()) {
        qCDebug(lcReportManager) << "ReportExcutor::generateReqUrl:channel is null";
        return false;
    }
    const QString query = msg->formatReqPara();
    if (query.isEmpty()) {
        qCDebug(lcReportManager) << "ReportExcutor::generateReqUrl:paras is null";
        return false;
    }
    url = host + channel + QLatin1Char('?') + query;
    return true;
}

void ReportManager::resentFailedMsg()
{
    emit signal_resendFailedMsg();
}

void ReportManager::destroy()
{
    stop();
    if (QThread::currentThread() != m_thread.get())
        m_thread->wait(kReportManagerThreadStopWaitMs);
}

void ReportManager::stop()
{
    {
        QMutexLocker locker(m_lock.data());
        if (m_destroyed)
            return;
        m_destroyed = true;
        disconnect(m_executor,
                   &ReportExcutor::signal_reportResult,
                   this,
                   &ReportManager::slot_onReportResult);
        m_executor->uninit();
        disconnect(this,
                   &ReportManager::signal_resendFailedMsg,
                   this,
                   &ReportManager::slot_resendFailedMsg);
        disconnect(this,
                   &ReportManager::signal_ReportMessage,
                   this,
                   &ReportManager::slot_onReportMessage);
        m_pending.clear();
        m_failed.clear();
        m_sendCounter.storeRelease(0);
    }
    m_thread->quit();
}

void ReportManager::setBeaconSink(BeaconSink sink)
{
    QMutexLocker locker(&m_sinkLock);
    m_sink = std::move(sink);
}

void ReportManager::slot_onReportMessage(const QString url, bool keepOnFailure)
{
    QMutexLocker locker(m_lock.data());
    reportMessageInner(url, keepOnFailure);
}

void ReportManager::reportMessageInner(const QString &url, bool keepOnFailure)
{
    if (!m_executor) {
        qCDebug(lcReportManager).noquote()
                << "ReportManager::reportMessageInner:reporter is null:" + url;
        return;
    }
    const int key = m_sendCounter.loadAcquire();
    m_pending.insert(key, ReportReqPara{1, url, keepOnFailure});
    // A URL the executor refuses never gets a result: forget it at once.
    if (!m_executor->asyncReportMsg(key, url))
        m_pending.remove(key);
    m_sendCounter.fetchAndAddRelease(1);
}

void ReportManager::slot_onReportResult(int key, bool success)
{
    QMutexLocker locker(m_lock.data());
    const auto pending = m_pending.find(key);
    if (pending == m_pending.end())
        return;
    if (success) {
        m_pending.erase(pending);
        return;
    }
    if (pending->retryBudget > 0) {
        --pending->retryBudget;
        if (!m_executor->asyncReportMsg(key, pending->url))
            m_pending.erase(pending);
        return;
    }
    ReportReqPara report = pending.value();
    m_pending.erase(pending);
    switchLineForFailure(report);
    if (report.keepOnFailure)
        m_failed.append(report.url);
}

// The first beacon to fail for good on the current line switches the line;
// one that names the line already left is only moved to the current line.
void ReportManager::switchLineForFailure(ReportReqPara &report)
{
    qCDebug(lcReportManager) << "ReportManager:report failed";
    ReportServiceLines *hosts = ReportServiceLines::current();
    if (!hosts)
        return;
    const QString current = hosts->getCurSelectHostUrl(kReportServerKey);
    if (report.url.contains(current)) {
        hosts->changeLine(kReportServerKey);
        const QString next = hosts->getCurSelectHostUrl(kReportServerKey);
        changeUrlForFailedList(current, next);
        if (!current.isEmpty())
            report.url.replace(current, next);
        qCDebug(lcReportManager).noquote()
                << "reportServerUrl-ChangeLine:" + current + " to " + next;
        return;
    }
    qCDebug(lcReportManager).noquote() << "reportServerUrl-Change failed url:" + report.url;
    const QString opposite = hosts->getOppositeHostUrl(kReportServerKey);
    if (!opposite.isEmpty())
        report.url.replace(opposite, current);
}

void ReportManager::changeUrlForFailedList(const QString &oldHost, const QString &newHost)
{
    if (oldHost.isEmpty())
        return;
    for (QString &url : m_failed)
        url.replace(oldHost, newHost);
}

void ReportManager::slot_resendFailedMsg()
{
    QMutexLocker locker(m_lock.data());
    QStringList urls;
    urls.swap(m_failed);
    if (urls.size() > kMaxResendCount) {
        qCDebug(lcReportManager) << "ReportManager:resentFailedMsg drop exception";
        urls = urls.mid(0, kMaxResendCount);
    }
    for (const QString &url : qAsConst(urls))
        emit signal_ReportMessage(url, true);
}
