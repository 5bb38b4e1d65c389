#include "metricpostmanager.h"

#include "clientcontextaccess.h"
#include "innerinstitution.h"
#include "model/classentry.h"
#include "model/user.h"
#include "report/reportutils.h"
#include "utils/sysinfo/systeminfomanager.h"

#include <metricpostreport.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QThread>

QString g_inner_inst_id;

Q_LOGGING_CATEGORY(lcMetricpost, "classdesk.metricpost")

namespace {

constexpr int kUnInitWaitSeconds = 2;
constexpr unsigned long kThreadStopWaitMs = 200;

void addMachineProperties(SystemInfoManager &systemInfo, QMap<QString, QString> &common)
{
    common.insert(QStringLiteral("os"), systemInfo.getOsType());
    common.insert(QStringLiteral("osv"), systemInfo.getOsVersion());
    common.insert(QStringLiteral("osv_t"), systemInfo.getOsVersionType());
    common.insert(QStringLiteral("osv_b"), systemInfo.getOsByte());
    common.insert(QStringLiteral("res"), systemInfo.getResolutionRatio());
    common.insert(QStringLiteral("net"), QString::number(systemInfo.getNetType()));
    common.insert(QStringLiteral("cpu"), systemInfo.getCPUType());
    common.insert(QStringLiteral("cpu_t"), systemInfo.getCPUTypeShort());
    common.insert(QStringLiteral("rem"), QString::number(systemInfo.getMemerySize()));
    common.insert(QStringLiteral("guid"), systemInfo.getGuid());
}

} // namespace

MetricpostManager::MetricpostManager()
    : SafeSingleton(false)
    , m_reporter(std::make_unique<Metricpost_report>())
{
    // init() moves the manager to its worker from the GUI thread, whichever
    // thread asked for the instance first.
    if (QCoreApplication *application = QCoreApplication::instance())
        moveToThread(application->thread());
}

MetricpostManager::~MetricpostManager() = default;

QString MetricpostManager::defaultServerUrl()
{
    // Secure, on the collector's usual port: the events carry user ids and
    // phone numbers.
    return QStringLiteral("https://metricpost.classdesk.invalid:8106/sa?project=nimboroom");
}

void MetricpostManager::init()
{
    if (m_initialised || m_thread) {
        qCDebug(lcMetricpost) << "MetricpostManager::init:already init";
        return;
    }
    const User *user = appcontext::currentUser();
    const QString userId = user ? user->id : QString();
    m_distinctId = userId.isEmpty() ? QStringLiteral("12345") : userId;
    const QString serverUrl = appcontext::parameter(QStringLiteral("metricpostServerUrl"));
    m_serverUrl = serverUrl.isEmpty() ? defaultServerUrl() : serverUrl;

    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("classdesk.metricpost"));
    moveToThread(m_thread.get());
    qRegisterMetaType<QMap<QString, QString>>("QMap<QString, QString>");
    connectRelays();
    m_thread->start(QThread::InheritPriority);
    emit signal_inner_init();
    m_initialised = true;
    qAddPostRoutine(&MetricpostManager::unInitAtApplicationExit);
}

void MetricpostManager::unInitAtApplicationExit()
{
    instance()->unInit();
}

void MetricpostManager::stop()
{
    if (!m_initialised)
        return;
    m_initialised = false;
    disconnect(
            this, &MetricpostManager::signal_inner_init, this, &MetricpostManager::slot_inner_init);
    disconnect(this,
               &MetricpostManager::signal_inner_metricpost,
               this,
               &MetricpostManager::slot_inner_metricpost);
    disconnect(this,
               &MetricpostManager::signal_inner_metricpostWithMap,
               this,
               &MetricpostManager::slot_inner_metricpostWithMap);
    // Whole seconds of the wall clock, as the library's own shutdown budget.
    m_shutDownEndMs = (QDateTime::currentSecsSinceEpoch() + kUnInitWaitSeconds) * 1000;
    {
        QMutexLocker locker(&m_shutDownLock);
        m_shutDown = false;
    }
    m_stopAsked = true;
    emit signal_inner_uninit();
}

void MetricpostManager::unInit()
{
    stop();
    if (!m_stopAsked)
        return;
    m_stopAsked = false;
    {
        // Woken as the worker is done: a poll would add its interval to every exit.
        QMutexLocker locker(&m_shutDownLock);
        while (!m_shutDown) {
            const qint64 leftMs = m_shutDownEndMs - QDateTime::currentMSecsSinceEpoch();
            if (leftMs <= 0 || !m_shutDownDone.wait(&m_shutDownLock, QDeadlineTimer(leftMs)))
                break;
        }
    }
    m_thread->quit();
    m_thread->wait(kThreadStopWaitMs);
}

bool MetricpostManager::dropsEvent(const QString &event) const
{
    if (m_initialised)
        return false;
    qCDebug(lcMetricpost).noquote()
            << "MetricpostManager::metricpost:not int yet,drop event:" + event;
    return true;
}

void MetricpostManager::metricpost(const QString &event)
{
    if (dropsEvent(event))
        return;
    ns_report::runOnGuiThread([this, event] {
        takeContextSnapshot();
        emit signal_inner_metricpost(event);
    });
}

void MetricpostManager::metricpost(const QString &event, QMap<QString, QString> &properties)
{
    if (dropsEvent(event))
        return;
    ns_report::runOnGuiThread([this, event, properties] {
        takeContextSnapshot();
        emit signal_inner_metricpostWithMap(event, properties);
    });
}

void MetricpostManager::connectRelays()
{
    connect(this, &MetricpostManager::signal_inner_init, this, &MetricpostManager::slot_inner_init);
    connect(this,
            &MetricpostManager::signal_inner_uninit,
            this,
            &MetricpostManager::slot_inner_uninit);
    connect(this,
            &MetricpostManager::signal_inner_metricpost,
            this,
            &MetricpostManager::slot_inner_metricpost);
    connect(this,
            &MetricpostManager::signal_inner_metricpostWithMap,
            this,
            &MetricpostManager::slot_inner_metricpostWithMap);
}

void MetricpostManager::slot_inner_init()
{
    m_reporter->unInit();
    m_reporter->init(m_serverUrl, m_distinctId);
}

void MetricpostManager::slot_inner_uninit()
{
    m_reporter->unInit();
    QMutexLocker locker(&m_shutDownLock);
    m_shutDown = true;
    m_shutDownDone.wakeAll();
}

void MetricpostManager::slot_inner_metricpost(QString event)
{
    QMap<QString, QString> common = commonData();
    m_reporter->metricpostCommon(common);
    m_reporter->metricpost(event);
    m_reporter->metricpostFlush();
}

void MetricpostManager::slot_inner_metricpostWithMap(QString event,
                                                     QMap<QString, QString> properties)
{
    QMap<QString, QString> common = commonData();
    m_reporter->metricpostCommon(common);
    m_reporter->metricpost(event, properties);
    m_reporter->metricpostFlush();
}

void MetricpostManager::takeContextSnapshot()
{
    QMap<QString, QString> snapshot;
    if (const User *current = appcontext::currentUser()) {
        const User &user = *current;
        snapshot.insert(QStringLiteral("uid"), user.id);
        snapshot.insert(QStringLiteral("uphone"), user.mobile);
        snapshot.insert(QStringLiteral("utype"),
                        user.isTeacher() ? QStringLiteral("teacher") : QStringLiteral("student"));
    }
    if (const ClassEntry *current = appcontext::currentClass()) {
        const ClassEntry &entry = *current;
        snapshot.insert(QStringLiteral("courseid"), entry.initialRoomId);
        snapshot.insert(QStringLiteral("lid"), entry.getClassId());
        snapshot.insert(QStringLiteral("category"), QString::number(entry.getClassMode()));
    }
    snapshot.insert(QStringLiteral("inistid"), g_inner_inst_id);
    if (appcontext::exists())
        snapshot.insert(QStringLiteral("cv"), appcontext::clientVersion());
    snapshot.insert(QStringLiteral("env"), appcontext::parameter(QStringLiteral("evniornment")));
    QMutexLocker locker(&m_snapshotLock);
    m_contextSnapshots.enqueue(snapshot);
}

QMap<QString, QString> MetricpostManager::commonData()
{
    QMap<QString, QString> common;
    if (SystemInfoManager *systemInfo = SystemInfoManager::instance())
        addMachineProperties(*systemInfo, common);
    {
        QMutexLocker locker(&m_snapshotLock);
        if (!m_contextSnapshots.isEmpty())
            common.insert(m_contextSnapshots.dequeue());
    }
    common.insert(QStringLiteral("time"),
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss zzz")));
    return common;
}
