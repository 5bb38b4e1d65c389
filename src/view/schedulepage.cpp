#include "schedulepage.h"

#include "adapter/hosturlcenter.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_client_web_adapter.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/credentialmask.h"
#include "utils/democontroller/democontroller.h"
#include "utils/mac/machelper.h"
#include "utils/utility.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/checkupdate/forceupdatedialog.h"
#include "view/common/uisettings.h"
#include "view/devicetest/devicetestmanager.h"
#include "view/headview/dragheaderbar.h"
#include "view/headview/headerbarcontainer.h"
#include "view/mainwindow.h"
#include "view/nimboworkbench/nimboworkbenchmanager.h"
#include "view/showcefview/showcefviewmanager.h"
#include "view/smallblackboard/smallblackboardmanager.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMovie>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>

Q_LOGGING_CATEGORY(lcSchedulePage, "classdesk.view.schedulepage")

namespace {

const QSize kPageSize(1080, 650);
// The page needs its width, and a little less than its height.
const QSize kLeastScreenSize(1080, 640);
constexpr int kTitleStripHeight = 28;
constexpr int kLoadingWatchMs = 10000;
constexpr int kResolutionTipDelayMs = 50;
constexpr int kResolutionExitDelayMs = 1000;

const QString kStartPageKey = QStringLiteral("startPageUrl");
const QString kBridgePageKey = QStringLiteral("bridgePageUrl");
const QString kBackupStartPageKey = QStringLiteral("backupstartpage");

// A start page address as a log line may hold it.
QString forLog(const QString &url)
{
    return maskCredentialsInText(url);
}

} // namespace

SchedulePage::SchedulePage(QWidget *parent)
    : CefWebView(parent)
{
    setObjectName(QStringLiteral("SchedulePage"));
    DeviceTestManager::instance()->setSchedulePage(this);
    smallblackBoardManager::instance()->init();

    // Bound to this view by its own construction.
    new CefClientWebAdapter(this, QStringLiteral("webAdapter"));

    machelper::setWindowFrameless(this, true);
    setWindowTitle(UISettings::soleInstance()->getString(QStringLiteral("maintitle")));
    fixPageSize();

    createLoadMovie();
    createAndInitMainUi();
    createUpDragBar();

    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_mustUpdate,
            this,
            &SchedulePage::onMustUpdate);
    if (MainWindow *window = MainWindow::mainWindow)
        appcontext::onCurrentUserSet(window, [window] { window->currentUserChanged(); });
    UiHelper::centerWindow(this);
}

SchedulePage::~SchedulePage()
{
    qCInfo(lcSchedulePage) << "SchedulePage::~SchedulePage";
    if (m_nLoadingTimerId != -1)
        killTimer(m_nLoadingTimerId);
    stopAnswerWatch();
    smallblackBoardManager::instance()->closeView();
}

CefClientWebAdapter *SchedulePage::webAdapter() const
{
    return qobject_cast<CefClientWebAdapter *>(api_adapter());
}

bool SchedulePage::screenFitsPage(const QSize &screenSize)
{
    return screenSize.width() >= kLeastScreenSize.width()
           && screenSize.height() >= kLeastScreenSize.height();
}

void SchedulePage::fixPageSize()
{
    setMinimumSize(kPageSize);
    setFixedSize(kPageSize);
}

void SchedulePage::createLoadMovie()
{
    // An ordinary child, not a native window: on this platform a native child
    // is opaque and would hide the page beneath it.
    m_pBgLabel = new QLabel(this);
    m_pBgLabel->setObjectName(QStringLiteral("scheduleLoadingCover"));
    m_pBgLabel->setStyleSheet(QStringLiteral("background-image:url(:/bkg/images/login-bg.png);"));
    m_pBgLabel->hide();

    m_pLoadMovie = new QMovie(QStringLiteral(":/gif/images/loading.gif"), QByteArray(), this);
    m_pLoadMovie->setSpeed(150);
    m_pMovieLabel = new QLabel(m_pBgLabel);
    m_pMovieLabel->setAttribute(Qt::WA_TranslucentBackground);
    m_pMovieLabel->setMovie(m_pLoadMovie);
    m_pLoadMovie->start();
    m_pMovieLabel->resize(m_pLoadMovie->currentPixmap().size());
}

void SchedulePage::createAndInitMainUi()
{
    createMainWindow();
    // Raised when the program is started a second time.
    appcontext::raiseOnNextStart(this);

    CefClientWebAdapter *adapter = webAdapter();
    adapter->m_bShowClose = false;
    adapter->m_bShowRetry = true;
    adapter->m_nTimeOutSeconds = 30;
    connectAdapter(adapter);

    if (appcontext::localData(kBackupStartPageKey) == QLatin1String("1"))
        HostUrlCenter::instance()->changeLine(kStartPageKey);
    judgeIsDirectStartFromWeb();

    const QString url = makeStartPageUrl();
    if (url.isEmpty())
        return;
    qCInfo(lcSchedulePage).noquote() << "init:start load web page:" + forLog(url);
    m_strStartUrl = url;
    loadWeb(url);
}

void SchedulePage::createMainWindow()
{
    if (MainWindow::mainWindow)
        return;
    auto *mainWindow = new MainWindow(nullptr);
    mainWindow->setSchedulePage(this);
    mainWindow->hide();
    connect(this,
            &SchedulePage::signal_directCallFromWeb,
            mainWindow,
            &MainWindow::slot_directJoinFromWeb);
}

void SchedulePage::connectAdapter(CefClientWebAdapter *adapter)
{
    if (MainWindow *mainWindow = MainWindow::mainWindow) {
        connect(adapter,
                &CefClientWebAdapter::signal_joinClassRoom,
                mainWindow,
                qOverload<const ClassEntry *>(&MainWindow::joinClassRoom));
        connect(adapter,
                &CefClientWebAdapter::signal_logout,
                mainWindow,
                &MainWindow::currentUserChanged);
        connect(adapter, &CefClientWebAdapter::signal_exitApp, mainWindow, &MainWindow::exitApp);
    }
    connect(adapter,
            &CefClientWebAdapter::signal_loadFailed,
            this,
            &SchedulePage::webAdapterLoadFailed);
    connect(adapter,
            &CefClientWebAdapter::signal_loadSuccess,
            this,
            &SchedulePage::webViewLoadFinished);
    connect(adapter, &CefClientWebAdapter::signal_retry, this, &SchedulePage::reloadStartPage);
    connect(adapter, &CefClientWebAdapter::signal_closeWindow, this, &CefWebView::close);
    connect(adapter,
            &CefClientWebAdapter::signal_showNimboWorkbench,
            this,
            &SchedulePage::slot_showNimboWorkbench);
    connect(adapter,
            &CefClientWebAdapter::signal_showDeviceTestView,
            DeviceTestManager::instance(),
            &DeviceTestManager::slot_showDeviceTestView,
            Qt::QueuedConnection);
    connect(adapter,
            &CefClientWebAdapter::signal_showCefView,
            this,
            &SchedulePage::slot_showCefView,
            Qt::QueuedConnection);
    connect(adapter,
            &CefClientWebAdapter::signal_getNimboWorkbenchIsOpen,
            this,
            &SchedulePage::slot_getNimboWorkbenchIsOpen,
            Qt::QueuedConnection);
}

void SchedulePage::createUpDragBar()
{
    m_pDragBarContainer = new HeaderbarContainer(this);
    m_pDragBarContainer->setGeometry(0, 0, width(), kTitleStripHeight);
    m_pDragBarContainer->show();
    setAttribute(Qt::WA_TranslucentBackground);

    m_pDragBar = new DragHeaderBar(this);
    m_pDragBar->setParent(m_pDragBarContainer);
    m_pDragBar->setGeometry(0, 0, width(), kTitleStripHeight);
    m_pDragBar->show();
    raiseOverlays();
}

void SchedulePage::judgeIsDirectStartFromWeb()
{
    MainWindow *mainWindow = MainWindow::mainWindow;
    const QString startMode = appcontext::parameter(QStringLiteral("startMode"));
    if (startMode == QLatin1String("isolated") || startMode == QLatin1String("web")) {
        if (appcontext::currentUser() && appcontext::currentClass()) {
            qCInfo(lcSchedulePage) << "init:direct start from web and join classroom";
            if (mainWindow)
                mainWindow->show();
            hide();
            setDirectStartFromWeb(true);
            QTimer::singleShot(10, this, &SchedulePage::signal_directCallFromWeb);
        } else {
            qCInfo(lcSchedulePage) << "init:start SchedulePage by click";
            if (mainWindow)
                mainWindow->hide();
        }
        return;
    }
    // Start-up entered the class of the launch URL already.
    qCInfo(lcSchedulePage) << "init:direct start native classroom";
    if (mainWindow)
        mainWindow->show();
    hide();
}

QString SchedulePage::makeStartPageUrl()
{
    QString url = HostUrlCenter::instance()->getCurSelectHostUrl(kStartPageKey);
    const QString bridge = HostUrlCenter::instance()->getMainHostUrl(kBridgePageKey);
    if (appcontext::parameter(QStringLiteral("startMode")) == QLatin1String("web")
        && !bridge.isEmpty()) {
        url = bridge;
        qCInfo(lcSchedulePage).noquote() << "SchedulePage:init:start from web,make url:" + url;
    }
    if (appcontext::currentUser()) {
        url = makeLoginedUserStartPageUrl(url);
        qCInfo(lcSchedulePage).noquote()
                << "SchedulePage:init:start with user login,url:" + forLog(url);
    } else {
        qCInfo(lcSchedulePage) << "SchedulePage:init:start by click,user not login";
    }
    qCInfo(lcSchedulePage).noquote() << "SchedulePage::makeStartPageUrl:" + forLog(url);
    return url;
}

QString SchedulePage::makeLoginedUserStartPageUrl(const QString &base) const
{
    const User *user = appcontext::currentUser();
    // Without an address there is no page the token could be meant for.
    if (base.isEmpty() || !user || user->id.isEmpty() || user->token.isEmpty()
        || user->mobile.isEmpty()) {
        return base;
    }
    const auto encoded = [](const QString &value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    const QLatin1String first
            = base.contains(QLatin1Char('?')) ? QLatin1String("&token=") : QLatin1String("?token=");
    return base + first + encoded(user->token) + QLatin1String("&uid=") + encoded(user->id)
           + QLatin1String("&mobile=") + encoded(user->mobile);
}

void SchedulePage::loadWeb(const QString &url)
{
    if (isSimulateStudent())
        return;
    if (m_nLoadingTimerId == -1)
        m_nLoadingTimerId = startTimer(kLoadingWatchMs, Qt::VeryCoarseTimer);
    m_pLoadMovie->start();
    m_pBgLabel->show();
    // Straight into the view: the adapter's load time-out does not run for
    // these loads, its load-finished handling does.
    watchForAnswer();
    if (url.isEmpty())
        CefWebView::reload();
    else
        load(url);
    raiseOverlays();
}

void SchedulePage::postWebViewLoaded(bool focusTitleBar)
{
    if (m_nLoadingTimerId != -1) {
        killTimer(m_nLoadingTimerId);
        m_nLoadingTimerId = -1;
    }
    setEnabled(true);
    m_pLoadMovie->stop();
    m_pBgLabel->setStyleSheet(QStringLiteral("background-color:transparent;"));
    centreMovieLabel();
    m_pBgLabel->hide();
    if (focusTitleBar && m_pDragBar)
        m_pDragBar->setFocus();
}

void SchedulePage::raiseOverlays()
{
    m_pBgLabel->raise();
    if (m_pDragBarContainer)
        m_pDragBarContainer->raise();
}

void SchedulePage::centreMovieLabel()
{
    QRect area = m_pMovieLabel->rect();
    area.moveCenter(m_pBgLabel->rect().center());
    m_pMovieLabel->move(area.topLeft());
}

void SchedulePage::webViewLoadFinished()
{
    qCInfo(lcSchedulePage) << "SchedulePage::webViewLoadFinished";
    stopAnswerWatch();
    postWebViewLoaded();
}

void SchedulePage::webAdapterLoadFailed()
{
    stopAnswerWatch();
    postWebViewLoaded();
}

void SchedulePage::watchForAnswer()
{
    // A server that takes the request and never answers leaves the view
    // without an address, where the adapter's own time-out gives up: the
    // page then shows the adapter's failure page with its Retry after the
    // adapter's load time, instead of a blank page for good.
    stopAnswerWatch();
    m_nAnswerTimerId = startTimer(webAdapter()->loadTimeOutMs(), Qt::CoarseTimer);
}

void SchedulePage::stopAnswerWatch()
{
    if (m_nAnswerTimerId != -1) {
        killTimer(m_nAnswerTimerId);
        m_nAnswerTimerId = -1;
    }
}

void SchedulePage::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_nLoadingTimerId) {
        postWebViewLoaded(false);
    } else if (event->timerId() == m_nAnswerTimerId) {
        stopAnswerWatch();
        qCWarning(lcSchedulePage).noquote()
                << "SchedulePage: the start page did not answer:" + forLog(m_strStartUrl);
        webAdapter()->displayLoadFailedAndRetry();
    }
}

void SchedulePage::reloadStartPage()
{
    if (isSimulateStudent())
        return;
    qCInfo(lcSchedulePage) << "MainWindow::reloadStartPage";
    watchForAnswer();
    load(m_strStartUrl);
}

void SchedulePage::reload()
{
    qCInfo(lcSchedulePage).noquote() << "SchedulePage:reload:" + forLog(m_strStartUrl);
    if (!m_strStartUrl.isEmpty()) {
        loadWeb(QString());
        return;
    }
    m_strStartUrl = makeStartPageUrl();
    loadWeb(m_strStartUrl);
}

void SchedulePage::refreshPage()
{
    const RunTimeState *state = appcontext::runTimeState();
    if (!state || state->timetableLoaded) {
        qCInfo(lcSchedulePage).noquote()
                << "SchedulePage:refreshPage,reload:" + forLog(m_strStartUrl);
        reload();
        return;
    }
    // The start page never delivered its timetable: try the other line, and
    // keep the choice for the next start.
    HostUrlCenter *hosts = HostUrlCenter::instance();
    hosts->changeLine(kStartPageKey);
    appcontext::setLocalData(kBackupStartPageKey,
                             hosts->isSelectBackUpUrl(kStartPageKey) ? QStringLiteral("1")
                                                                     : QStringLiteral("0"));
    appcontext::saveLocalData();
    m_strStartUrl = makeStartPageUrl();
    const QString line = QStringLiteral("refresh-page-change-line-%1")
                                 .arg(hosts->getCurSelectHostUrl(kStartPageKey));
    ReportClientLog(QStringLiteral("page"), line);
    qCInfo(lcSchedulePage).noquote() << line;
    loadWeb(m_strStartUrl);
}

void SchedulePage::macDirectCallFromWeb()
{
    setDirectStartFromWeb(true);
    const QString bridge = HostUrlCenter::instance()->getMainHostUrl(kBridgePageKey);
    if (!bridge.isEmpty()) {
        const QString url = makeLoginedUserStartPageUrl(bridge);
        qCInfo(lcSchedulePage).noquote()
                << "SchedulePage:macDirectCallFromWeb:start with user login,url:" + forLog(url);
        loadWeb(url);
    }
    emit signal_directCallFromWeb();
}

void SchedulePage::minimize()
{
    machelper::minimizeWindow(this);
}

void SchedulePage::maximize()
{
    showMaximized();
}

void SchedulePage::nomalize()
{
    showNormal();
}

void SchedulePage::slot_max()
{
    setMaximumSize(9999, 9999);
    showMaximized();
}

void SchedulePage::slot_reset()
{
    showNormal();
    fixPageSize();
}

void SchedulePage::exitApp()
{
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->exitApp();
}

void SchedulePage::onMustUpdate()
{
    qCInfo(lcSchedulePage) << " [Sparkle update] : must update.";
    if (!m_pForceUpdateDialog) {
        m_pForceUpdateDialog = new ForceUpdateDialog(this);
        if (MainWindow::mainWindow) {
            connect(NotificationCenter::instance(),
                    &NotificationCenter::signal_cancelCriticalUpdateToQuit,
                    MainWindow::mainWindow,
                    &MainWindow::exitApp);
        }
    }
    m_pForceUpdateDialog->setGeometry(rect());
    m_pForceUpdateDialog->show();
    m_pForceUpdateDialog->raise();
}

void SchedulePage::slot_onDisplayResolutionNotMatchExit()
{
    popTipDialogWithKey(QStringLiteral("displayResolutionNotMatch"), true, this);
    QTimer::singleShot(kResolutionExitDelayMs, this, &SchedulePage::exitApp);
}

void SchedulePage::slot_showNimboWorkbench(QString strUrl)
{
    qCInfo(lcSchedulePage).noquote() << "fun="
                                     << "slot_showNimboWorkbench"
                                     << "  strUrl=" + forLog(strUrl);
    if (strUrl.isEmpty())
        NimboWorkbenchManager::instance()->close();
    else
        NimboWorkbenchManager::instance()->showView(strUrl);
}

void SchedulePage::slot_getNimboWorkbenchIsOpen()
{
    if (CefClientWebAdapter *adapter = webAdapter())
        adapter->setNimboWorkbenchIsOpen(NimboWorkbenchManager::instance()->IsOpen());
}

void SchedulePage::slot_showCefView(QString strjson)
{
    qCInfo(lcSchedulePage).noquote() << "fun="
                                     << "slot_showCefView"
                                     << "  strUrl=" + forLog(strjson);
    ShowCefViewManager::instance()->showView(strjson);
}

void SchedulePage::showEvent(QShowEvent *event)
{
    CefWebView::showEvent(event);
    const QScreen *holder = screen();
    if (!holder || screenFitsPage(holder->geometry().size()))
        return;
    qCWarning(lcSchedulePage) << "MainWindow::displayResolutionNotMatch:exitApp";
    QTimer::singleShot(
            kResolutionTipDelayMs, this, &SchedulePage::slot_onDisplayResolutionNotMatchExit);
}

void SchedulePage::resizeEvent(QResizeEvent *event)
{
    m_pBgLabel->setGeometry(rect());
    centreMovieLabel();
    if (m_pDragBarContainer)
        m_pDragBarContainer->resize(width(), kTitleStripHeight);
    if (m_pDragBar)
        m_pDragBar->resize(width(), kTitleStripHeight);
    CefWebView::resizeEvent(event);
}

void SchedulePage::closeEvent(QCloseEvent *event)
{
    qCInfo(lcSchedulePage) << "SchedulePage::closeEvent";
    CefWebView::closeEvent(event);
    if (event->isAccepted())
        deleteLater();
}
