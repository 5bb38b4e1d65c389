#include "devicetestmanager.h"

#include "clientcontext.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "setup/qssloader.h"
#include "utils/booltext.h"
#include "utils/json.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"
#include "view/devicetest/devicetestview.h"

#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSettings>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcDeviceTestManager, "classdesk.view.devicetest.manager")

namespace {

const char kConfigGroup[] = "config";
const char kDateFormat[] = "yyyy-MM-dd";
const char kLimitsFileName[] = "devicedheck.json";
const char kStateFileName[] = "devicedheck.ini";

QDate today()
{
    return QDateTime::currentDateTime().date();
}

} // namespace

DeviceTestManager::DeviceTestManager()
    : SafeSingleton(true)
{
    connect(this,
            &DeviceTestManager::signal_showDeviceTestView,
            this,
            &DeviceTestManager::slot_showDeviceTestView,
            Qt::QueuedConnection);
    connect(this,
            &DeviceTestManager::signal_showDeviceTestViewLogin,
            this,
            &DeviceTestManager::slot_showDeviceTestViewLogin,
            Qt::QueuedConnection);
    initData();
}

QString DeviceTestManager::limitsFilePath()
{
    return QStringLiteral("%1/%2").arg(StandardPath::getResourcePath(),
                                       QLatin1String(kLimitsFileName));
}

QString DeviceTestManager::stateFilePath()
{
    QString dataDir;
    StandardPath::getAppDataDir(dataDir);
    return QStringLiteral("%1/%2").arg(dataDir, QLatin1String(kStateFileName));
}

void DeviceTestManager::readLimits()
{
    m_unSupportCPU.clear();
    QFile file(limitsFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcDeviceTestManager) << "initData: no limits file" << file.fileName();
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcDeviceTestManager)
                << "initData: the limits file is no JSON object" << error.errorString();
        return;
    }
    const QJsonObject limits = document.object();
    // A number, or a text with digits; a fraction is cut off.
    const QJsonValue minMemory = limits.value(getMinMemoryKey());
    m_minMemory = minMemory.isString() ? minMemory.toString().toInt()
                                       : ns_json::truncateToInt(minMemory.toDouble());
    qCInfo(lcDeviceTestManager).noquote() << "initData"
                                          << " MinMemory " << m_minMemory << "G";
    for (const QJsonValue &cpu : limits.value(getUnSuppotrCPUKey()).toArray())
        m_unSupportCPU.append(cpu.toVariant().toString());
}

void DeviceTestManager::initData()
{
    readLimits();

    const QString statePath = stateFilePath();
    const QString seed = QStringLiteral("%1/%2").arg(StandardPath::getResourcePath(),
                                                     QLatin1String(kStateFileName));
    if (!QFile::exists(statePath) && QFile::exists(seed))
        QFile::copy(seed, statePath);
    m_state.init(statePath);

    m_startTime = stateDate(getStartTimeKey());
    m_closedTime = stateDate(getClosedTimeKey());
    qCInfo(lcDeviceTestManager).noquote()
            << "initData"
            << " startTime " << m_startTime.toString(QLatin1String(kDateFormat)) << " closedTime "
            << m_closedTime.toString(QLatin1String(kDateFormat));
    // Missing, the value reads as -1, which counts as true.
    m_firstShow = m_state.getValue(QLatin1String(kConfigGroup), getFirstShowKey()).toBool();
    qCInfo(lcDeviceTestManager).noquote() << "initData firstshow" << boolText(m_firstShow);
}

QDate DeviceTestManager::stateDate(const QString &key) const
{
    const QVariant value = m_state.getValue(QLatin1String(kConfigGroup), key);
    const QString text = value.type() == QVariant::String ? value.toString() : QString();
    return QDate::fromString(text, QLatin1String(kDateFormat));
}

void DeviceTestManager::writeStateDate(const QString &key, const QDate &date)
{
    m_state.setValue(QLatin1String(kConfigGroup), key, date.toString(QLatin1String(kDateFormat)));
}

void DeviceTestManager::reloadWhileNeverPassed()
{
    if (!m_startTime.isValid())
        initData();
}

bool DeviceTestManager::isNeedShow()
{
    reloadWhileNeverPassed();
    qCInfo(lcDeviceTestManager) << "isNeedShow" << m_startTime << m_closedTime << today();
    // A user who closed the test unanswered is not asked again until the
    // next day either. An invalid date is earlier than any day.
    return qMax(m_startTime, m_closedTime) < today();
}

void DeviceTestManager::setUnShow()
{
    m_startTime = today();
    writeStateDate(getStartTimeKey(), m_startTime);
    m_state.setValue(QLatin1String(kConfigGroup), getFirstShowKey(), false);
    m_state.sync();
}

void DeviceTestManager::setClosedToday()
{
    m_closedTime = today();
    writeStateDate(getClosedTimeKey(), m_closedTime);
    m_state.sync();
}

void DeviceTestManager::setFisrtShowFalse()
{
    m_state.setValue(QLatin1String(kConfigGroup), getFirstShowKey(), false);
    m_state.sync();
}

void DeviceTestManager::setFirstShow()
{
    if (m_startTime.isValid())
        return;
    m_state.setValue(QLatin1String(kConfigGroup), getFirstShowKey(), true);
    m_state.sync();
}

bool DeviceTestManager::isFirstShow()
{
    reloadWhileNeverPassed();
    return m_firstShow;
}

bool DeviceTestManager::isSupportMemory(double gigabytes)
{
    reloadWhileNeverPassed();
    return gigabytes >= m_minMemory;
}

bool DeviceTestManager::isSupportCPU(const QString &cpu)
{
    reloadWhileNeverPassed();
    for (const QString &unsupported : qAsConst(m_unSupportCPU)) {
        if (cpu.contains(unsupported) || unsupported.contains(cpu))
            return false;
    }
    return true;
}

QString DeviceTestManager::getTestUrl() const
{
    return QSettings(stateFilePath(), QSettings::IniFormat)
            .value(QStringLiteral("%1/%2").arg(QLatin1String(kConfigGroup), getTestUrlKey()))
            .toString();
}

void DeviceTestManager::setreJoinCurrent(bool rejoin)
{
    qCInfo(lcDeviceTestManager).noquote() << "setreJoinCurrent" << boolText(rejoin);
    m_reJoinCurrent = rejoin;
}

void DeviceTestManager::showView(const QString &url, QWidget *parent, ShowPageType type)
{
    if (m_view.isNull())
        m_view = new DeviceTestView(nullptr);
    // The window may be gone again by now: its close deletes it.
    if (DeviceTestView *view = m_view.data())
        view->showView(url, parent, type);
}

bool DeviceTestManager::IsOpen() const
{
    return !m_view.isNull();
}

void DeviceTestManager::clearViewHwnd()
{
    m_view.clear();
}

DeviceTestView *DeviceTestManager::view() const
{
    return m_view.data();
}

void DeviceTestManager::CloseWindow()
{
    qCInfo(lcDeviceTestManager) << "CloseWindow";
    if (DeviceTestView *view = m_view.data()) {
        view->CloseWindow();
        m_view.clear();
    }
}

void DeviceTestManager::slot_showDeviceTestView(const QString &url)
{
    qCInfo(lcDeviceTestManager) << "fun="
                                << "slot_showDeviceTestView";
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentUser || context->currentUser->id.isEmpty()) {
        qCInfo(lcDeviceTestManager) << "fun="
                                    << "slot_showDeviceTestView"
                                    << "user unlogin";
        return;
    }
    showView(url, m_schedulePage, ShowPageSchedule);
}

void DeviceTestManager::slot_showDeviceTestViewLogin()
{
    qCInfo(lcDeviceTestManager) << "fun="
                                << "slot_showDeviceTestViewLogin";
    if (!g_is_lightweight)
        return;
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->runTimeState && context->runTimeState->enteredRoom) {
        qCInfo(lcDeviceTestManager).noquote() << "slot_showDeviceTestViewLogin"
                                              << " has be entered class, drop showDeviceTestView";
        return;
    }
    if (m_clickEnterRoom) {
        qCInfo(lcDeviceTestManager).noquote() << "slot_showDeviceTestViewLogin"
                                              << " has clickenterroom, drop showDeviceTestView";
        return;
    }
    reloadWhileNeverPassed();
    if (m_firstShow)
        emit signal_showDeviceTestView(QString());
    else
        qCInfo(lcDeviceTestManager) << "slot_showDeviceTestViewLogin"
                                    << "not showDeviceTestView";
}

// ---- The drag bar ----

DeviceTestViewDragBar::DeviceTestViewDragBar(QWidget *parent)
    : GlobalDragBar(parent)
{
    setStyleSheet(QSSLoader::instance()->loadQss(
            QStringLiteral(":/qss/scripts/devicetestviewdragbar.qss")));
}

void DeviceTestViewDragBar::createCloseBtn()
{
    m_closeBtn = createBtn(QStringLiteral("DeviceTestViewCloseButton"), QStringLiteral("close"));
    connect(m_closeBtn, &QToolButton::clicked, this, &GlobalDragBar::signal_closeClicked);
}

void DeviceTestViewDragBar::iniUi()
{
    createCloseBtn();
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(m_closeBtn, 0, Qt::AlignRight);
    row->addSpacing(10);
}
