#include "mainwindow.h"

#include "adapter/defaultbusinessservice.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/viewlayercontroller.h"
#include "modules/blackboardsaver/blackboardsavemanager.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "report/modules/reportorvane.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reportmanager/reportmediaquality.h"
#include "utils/democontroller/demoswitches.h"
#include "utils/mac/machelper.h"
#include "utils/utility.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/classroompage/classroompage.h"
#include "view/common/transparentlayer.h"
#include "view/exploreframe/exploreframe.h"
#include "view/mainviewscenter.h"
#include "view/schedulepage.h"

#include <cefmanager.h>

#include <QLoggingCategory>
#include <QResizeEvent>
#include <QTimer>
#include <QTimerEvent>

Q_LOGGING_CATEGORY(lcMainWindow, "classdesk.view.mainwindow")

MainWindow *MainWindow::mainWindow = nullptr;

bool MainWindow::minimized()
{
    return mainWindow && mainWindow->isMinimized();
}

namespace {

constexpr int kReportTimerMs = 30000;
constexpr int kOrvaneReportDelayMs = 1000;
constexpr int kBlackBoardSaverDelayMs = 2000;
// The schedule page stays up a moment under the class room, so that the
// switch shows no empty desktop.
constexpr int kHideSchedulePageDelayMs = 200;

} // namespace

SingleShootTimer::SingleShootTimer(int timeoutMs, const QString &text)
    : m_text(text)
{
    QTimer::singleShot(timeoutMs, this, &SingleShootTimer::track);
}

void SingleShootTimer::track()
{
    if (!m_cancelled)
        Q_EMIT signal_timeout(m_text);
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    mainWindow = this;
    UiHelper::setMainWindow(this);
    setupForm();
    setObjectName(QStringLiteral("KRFWindow"));
    setWindowTitle(QStringLiteral("KRFWindow"));
    setStyleSheet(QStringLiteral("#KRFWindow {border-image: "
                                 "url(':/bkg/images/classboard_background');"
                                 "background-color: #3B3F52;}"));
    machelper::setWindowFrameless(this, false);
    m_transparentLayer = new TransparentLayer(this);
    m_screenMask = new ScreenMask(this);
    m_screenMask->hide();
    connectSources();
    UiHelper::centerWindow(this);

    m_resendTimerId = startTimer(kReportTimerMs, Qt::CoarseTimer);
    m_qualityTimerId = startTimer(kReportTimerMs, Qt::CoarseTimer);
    ClientContext *context = ClientContext::clientContext;
    if (context && context->businessService)
        context->businessService->getServerTime();
    startDelayedStartupWork();

    setAttribute(Qt::WA_AlwaysShowToolTips);
    ViewLayerController::setWindowLayerForMac(this, 0);
}

MainWindow::~MainWindow()
{
    disconnect(NotificationCenter::instance(),
               &NotificationCenter::signal_abnormal_log_report,
               this,
               &MainWindow::slot_reportAbnormalLog);
    if (mainWindow == this)
        mainWindow = nullptr;
    qCInfo(lcMainWindow) << "MainWindow::destroy";
    killTimer(m_resendTimerId);
    killTimer(m_qualityTimerId);
    qDeleteAll(m_modalWaiters);
}

// The designer form's settings.
void MainWindow::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    setWindowModality(Qt::NonModal);
    resize(1080, 650);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(1080, 650);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setStyleSheet(QString());
    setWindowTitle(QString());
    QMetaObject::connectSlotsByName(this);
}

void MainWindow::connectSources()
{
    appcontext::onStartHandedOver(this, [this](const ClassEntry *entry) { activeClient(entry); });
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_initializeFailed,
            this,
            &MainWindow::StreamContextInitialFailed);
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub,
            &NotificationCenter::signal_fetchservertime_success,
            this,
            &MainWindow::oncheckLocalTime);
    connect(hub,
            &NotificationCenter::signal_abnormal_log_report,
            this,
            &MainWindow::slot_reportAbnormalLog);
    connect(hub,
            &NotificationCenter::signal_setUpdateInfoForMac,
            this,
            &MainWindow::onSetUpdateInfoForMac);
    connect(CefManager::instance(), &CefManager::signal_exit, this, &MainWindow::exitApp);
    // Parts below the views ask the main window through the hub; only the
    // program's main window answers.
    connect(hub, &NotificationCenter::signal_recoverFromMinimized, this, [this] {
        if (mainWindow == this)
            recoverFromMinimized();
    });
    connect(hub, &NotificationCenter::signal_reloadSchedulePage, this, [this] {
        if (mainWindow == this)
            reloadSchedulePage();
    });
    connect(hub,
            &NotificationCenter::signal_joinClassRoom,
            this,
            [this](const ClassEntry *entry, bool rejoin) {
                if (mainWindow == this)
                    joinClassRoom(entry, rejoin);
            });
}

void MainWindow::recoverFromMinimized()
{
    if (!isMinimized())
        return;
    // Back to what it was before (full screen in the class room).
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::startDelayedStartupWork()
{
    QTimer::singleShot(kOrvaneReportDelayMs, this, [] {
        ReportOrvane::reportOrvaneStart();
        ClientContext *context = ClientContext::clientContext;
        if (!context || !context->getLocalData(QStringLiteral("orvane_install")).isEmpty())
            return;
        // The installation is reported once per machine.
        context->localData.insert(QStringLiteral("orvane_install"), QStringLiteral("true"));
        context->saveLocalData();
        ReportOrvane::reportOrvaneInstall();
    });
    QMap<QString, QString> properties{{QStringLiteral("pc_installation"), QStringLiteral("true")}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Installation"), properties);
    QTimer::singleShot(kBlackBoardSaverDelayMs, Qt::CoarseTimer, this, [] {
        if (!isExitingApp())
            BlackBoardSaveManager::Instance()->init();
    });
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_resendTimerId)
        ReportManager::instance()->resentFailedMsg();
    else if (event->timerId() == m_qualityTimerId)
        ReportMediaQuality::instance()->reportMediaQuality();
    else
        QMainWindow::timerEvent(event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QMainWindow::showEvent(event);
}

bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    return QMainWindow::nativeEvent(eventType, message, result);
}

void MainWindow::show()
{
    qCInfo(lcMainWindow) << "MainWindow::show";
    QMainWindow::show();
    Q_EMIT signal_loaded();
}

// ---- Pages ----

void MainWindow::switchPage(ActivePage page)
{
    qCInfo(lcMainWindow) << "switchPage" << page;
    ClientContext *context = ClientContext::clientContext;
    const QString webDebug
            = context ? context->getParameter(QStringLiteral("enableWebDebug")) : QString();
    if (page == ClassRoomPageActive) {
        if (!m_classRoomPage)
            return;
        if (isSimulateStudent())
            setWindowState(windowState() | Qt::WindowMinimized);
        setVisible(true);
        QTimer::singleShot(kHideSchedulePageDelayMs, this, [this, webDebug] {
            // A class room left meanwhile has shown the schedule page again.
            if (isExitingApp() || !m_classRoomPage || !isVisible())
                return;
            if (m_schedulePage && webDebug != QLatin1String("true"))
                m_schedulePage->hide();
            appcontext::raiseOnNextStart(this);
        });
        return;
    }
    if (!m_schedulePage)
        return;
    m_schedulePage->setVisible(true);
    m_schedulePage->activateWindow();
    m_schedulePage->raise();
    m_schedulePage->show();
    hide();
    appcontext::raiseOnNextStart(m_schedulePage);
}

SchedulePage *MainWindow::getSchedulePage() const
{
    return m_schedulePage;
}

void MainWindow::setSchedulePage(SchedulePage *page)
{
    m_schedulePage = page;
}

void MainWindow::reloadSchedulePage()
{
    if (m_schedulePage && m_schedulePage->isVisible())
        m_schedulePage->reload();
}

void MainWindow::setupClassRoomPage()
{
    qCInfo(lcMainWindow) << "life-cycle:MainWindow::setupClassRoomPage";
    if (m_classRoomPage)
        destroyClassRoomPage();
    m_classRoomPage = new ClassRoomPage(this);
    setCentralWidget(m_classRoomPage);
    m_classRoomPage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_classRoomPage->setup();
    connect(m_classRoomPage,
            &ClassRoomPage::signal_leaveClassRoom,
            this,
            &MainWindow::classRoomLeft);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_minimize,
            this,
            &MainWindow::minimize,
            Qt::UniqueConnection);
    if (MainViewsCenter::viewsCenter)
        MainViewsCenter::viewsCenter->attachViews();
}

ClassRoomPage *MainWindow::getClassRoomPage() const
{
    return m_classRoomPage;
}

// ---- Small slots ----

void MainWindow::slot_UIShowToast(const QString &text)
{
    popTipDialog(text, true, nullptr);
}

void MainWindow::slot_reportAbnormalLog(const QString &text)
{
    ReportClientLog(QStringLiteral("abnormal"), text);
}

void MainWindow::onWebViewEnableModal(bool enable)
{
    if (!m_classRoomPage)
        return;
    if (ExploreFrame *frame = m_classRoomPage->getExploreFrame())
        frame->enableModeless(enable);
}
