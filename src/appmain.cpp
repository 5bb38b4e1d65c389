#include "appmain.h"

#include "adapter/streamcontextmanager.h"
#include "appeventlistener.h"
#include "applicationholder.h"
#include "clientcontext.h"
#include "commandlineparser.h"
#include "controller/filecollector/logreporterproxy.h"
#include "controller/remotedevicechecksession.h"
#include "macdirectwebloader.h"
#include "mainfunctions.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "record/recordmanager.h"
#include "report/modules/reportdeviceinfo.h"
#include "singleapplication.h"
#include "startupchecks.h"
#include "utils/clientlog/encryptor.h"
#include "utils/clientlog/logbridge.h"
#include "utils/democontroller/democontroller.h"
#include "utils/filewatches.h"
#include "utils/log4z/log4z.h"
#include "utils/mac/machelper.h"
#include "utils/utility.h"
#include "view/common/framemanager.h"
#include "view/common/toasttipmanager.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/schedulepage.h"
#include "view/upgrade/updatemanager.h"

#include <cefmanager.h>
#include <cefwebview.h>
#include <mediacore.h>
#include <webrendering.h>

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QPointer>
#include <QSocketNotifier>
#include <QTextCodec>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

Qt::HANDLE g_MainThreadId = nullptr;
AppEventListener *aeventlistener = nullptr;

namespace {

// ---- Ending the run on the session's termination signals ----
// A desktop session ends a program with SIGTERM at log-out, and a terminal
// with SIGINT: both end the run as closing the window does, through the one
// shut-down below. The handler marks the program as exiting at once, which the
// start-up's waits look at; the GUI thread then ends the boxes that wait for
// the user and, once the event loop runs, leaves it.

int s_signalPipe[2] = {-1, -1};
bool s_eventLoopRunning = false;

static_assert(std::atomic<bool>::is_always_lock_free, "gExit is set from a signal handler");

void onTerminationSignal(int)
{
    // Nothing else is safe inside a signal handler.
    gExit.store(true);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[0], &byte, 1);
}

// A box of the start-up would hold the run until the user answers it.
void endOpenDialogs()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *dialog = qobject_cast<QDialog *>(window);
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
}

// A file-size limit (ulimit -f) ends a process that writes past it with
// SIGXFSZ, cutting the log record being written. Ignored, the write fails
// short instead (EFBIG) and the writers' handling of a full disk applies.
void ignoreFileSizeSignal()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

void catchTerminationSignals(QObject *application)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalPipe) != 0) {
        qCWarning(lcMain) << "main: no termination-signal pipe; signals end the program at once";
        return;
    }
    // Read by whichever event loop runs: the main one, a box's or a wait's.
    auto *notifier = new QSocketNotifier(s_signalPipe[1], QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(s_signalPipe[1], &byte, 1);
        notifier->setEnabled(false);
        qCDebug(lcMain) << "main: termination signal";
        endOpenDialogs();
        // Before the event loop, start-up sees the exiting state after its
        // current step and ends the run there.
        if (s_eventLoopRunning)
            ApplicationHolder::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

/*
 * One run of the program. Each start-up step records what it started, so that
 * the shut-down, which a normal run and every early exit share, stops exactly
 * that, in the fixed order.
 */
class AppRun
{
public:
    AppRun(int &argc, char **argv)
        : m_argc(argc)
        , m_argv(argv)
    {}

    int run();

private:
    bool startProcessServices();
    void prepareFirstInstance();
    bool startContext();
    bool takeLaunchUrl();
    void startViews();
    void startSimulatedStudent();
    bool checkDevicesForRole();
    void runEventLoop();

    // Early exit with the given code after the shut-down.
    int exitEarly(int code);
    void shutDown();
    void freeContext();
    void stopClientLog();

    int &m_argc;
    char **m_argv;
    QApplication *m_app = nullptr;
    MacDirectFromWebLoader *m_loader = nullptr;
    QPointer<SchedulePage> m_schedulePage;
    bool m_debuggingProxy = false;

    // What has been started, for the shut-down.
    bool m_log4zStarted = false;
    bool m_browserStarted = false;
    bool m_instanceChecked = false;
    bool m_storeStarted = false;
    bool m_contextStarted = false;
    bool m_modulesStarted = false;
    bool m_logUploadStarted = false;
    bool m_viewsStarted = false;
    bool m_eventLoopRan = false;
};

int AppRun::run()
{
    if (!startProcessServices())
        return exitEarly(0);
    prepareFirstInstance();
    if (!startContext() || isExitingApp())
        return exitEarly(1);
    if (!takeLaunchUrl() || isExitingApp())
        return exitEarly(1);
    startViews();
    if (!checkDevicesForRole() || isExitingApp())
        return exitEarly(0);
    runEventLoop();
    shutDown();
    return 0;
}

// Steps up to the single-instance check; false when another instance runs.
bool AppRun::startProcessServices()
{
    // First of all: making the application already writes files (the
    // OpenGL driver sizes its shader cache's index when the web engine's
    // shared context is made).
    ignoreFileSizeSignal();
    // Text is UTF-8 whatever the locale says.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    RegisterBrowserApp();
    qInstallMessageHandler(qDebugMessageOutput);
    m_app = ApplicationHolder::getApplication(m_argc, m_argv);
    catchTerminationSignals(m_app);

    Encryptor::createInstance();
    Encryptor::instance()->init();
    initLog();
    iniLog4z();
    m_log4zStarted = true;
    g_AppName = getAppExeName();
    CefManager::instance()->Initialize(m_argc, m_argv);
    // Chosen at start, so that the log tells from its first lines how the
    // program draws.
    WebRendering::choose();
    m_browserStarted = true;
    qCDebug(lcMain) << "mac client";

    m_instanceChecked = true;
    return !judgeProcessRunning(m_app, m_argc, m_argv);
}

void AppRun::prepareFirstInstance()
{
    // Catches a launch URL handed over as a file-open event from now on.
    m_loader = new MacDirectFromWebLoader(m_app);
    m_app->installEventFilter(m_loader);
    m_loader->init();

    // The media kits' GStreamer builds its plug-in registry on a first
    // start: meanwhile, instead of on the thread that enters the class.
    MediaCore::prepareInBackground();
    g_MainThreadId = QThread::currentThreadId();
    qCDebug(lcMain).nospace() << "main: threadId=" << g_MainThreadId;
    const QLocale locale = QLocale::system();
    qCDebug(lcMain).noquote() << "main: locale name=" + locale.name();
    qCDebug(lcMain).noquote() << QStringLiteral("main: locale language=")
                                         + QLatin1String(QMetaEnum::fromType<QLocale::Language>()
                                                                 .valueToKey(locale.language()));

    deleteStaleCaches(getAppDataDir());

    aeventlistener = new AppEventListener(nullptr);
    QObject::connect(
            m_app, &QCoreApplication::aboutToQuit, aeventlistener, &AppEventListener::onAppExit);
    QObject::connect(m_app,
                     &QGuiApplication::lastWindowClosed,
                     aeventlistener,
                     &AppEventListener::onLastWindowClose);
    applicationFilePath = QCoreApplication::applicationFilePath();

    const QString version = getMyVersion();
    qCDebug(lcMain).noquote() << "main: client version=" + version;
    LOG4Z_FORMAT(zsummer::log4z::LOG4Z_MAIN_LOGGER_ID,
                 zsummer::log4z::LOG_LEVEL_INFO,
                 "main version=%s",
                 version.toUtf8().constData());

    m_debuggingProxy = needStartNetworkProxy(m_argc, m_argv, "fiddler");
    if (m_debuggingProxy) {
        qCWarning(lcMain) << "main: setup fiddler proxy";
        setupFiddlerProxy();
    }
    setExceptionUnhandler();
}

// The store, the context and what follows from it; false when the context
// cannot be made.
bool AppRun::startContext()
{
    const bool storeStarted = getSerializationCenter()->initialize();
    m_storeStarted = true;
    qCDebug(lcMain).noquote() << QStringLiteral("main: serialization center initialize OK:")
                                         + (storeStarted ? "true" : "false");

    if (!ClientContext::initialize()) {
        qCCritical(lcMain) << "main: initialize failed";
        return false;
    }
    m_contextStarted = true;
    ClientContext *context = ClientContext::clientContext;
    qCDebug(lcMain).noquote() << "scheme=" + context->getParameter(QStringLiteral("scheme"));

    initModulesAfterContext();
    m_modulesStarted = true;
    loadUISettings(m_app);
    recordClientVersionToLog();
    if (takeSimulatedStudentRole(QCoreApplication::arguments()))
        qCInfo(lcMain) << "main: simulated student";

    LogReporterProxy *logUpload = LogReporterProxy::instance();
    logUpload->startProxyToUpload(eLogReportTime_Start);
    m_logUploadStarted = true;
    QObject::connect(context,
                     &ClientContext::signal_currentClassSet,
                     logUpload,
                     &LogReporterProxy::slot_onUpdateReportFilePara);
    return true;
}

// False when the launch URL cannot be used.
bool AppRun::takeLaunchUrl()
{
    const QString styleSheet = applicationStyleSheet();

    const QStringList arguments = QCoreApplication::arguments();
    CommandLineParser::hideLaunchQuery(m_argc, m_argv);
    // A simulated student's argument is its student number, not a launch URL.
    if (m_debuggingProxy || isSimulateStudent()) {
        ClientContext::clientContext->setParameter(QStringLiteral("startMode"),
                                                   QStringLiteral("isolated"));
    } else if (!CommandLineParser().parse(arguments)) {
        qCCritical(lcMain) << "main: parseCommandLine failed";
        return false;
    }
    m_app->setStyleSheet(styleSheet);
    return true;
}

void AppRun::startViews()
{
    StreamContextManager::instance()->initializeStreamContext();

    RemoteDeviceCheckSession::initialize();
    ReportDeviceInfo::reportCommonDeviceInfo();
    MainViewsCenter::initialize();
    m_viewsStarted = true;
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    machelper::addNotificationForUnlockScreen();
    UpdateManager::instance();
    if (!ClientContext::clientContext->getParameter(QStringLiteral("scheme")).isEmpty())
        g_is_lightweight = true;

    m_schedulePage = new SchedulePage(nullptr);
    m_loader->setSchedulePage(m_schedulePage);
    // Floating frames and toasts follow the main window, which the schedule
    // page makes; the first window stands in while there is none.
    QWidget *framesHost = MainWindow::mainWindow;
    if (!framesHost)
        framesHost = m_schedulePage;
    FrameManager::instance()->Initialize(framesHost);
    ToastTipManager::instance()->init(framesHost);
    // A simulated student's windows keep off the screen the real rooms use:
    // they start minimised, on the task bar.
    if (isSimulateStudent())
        m_schedulePage->setWindowState(Qt::WindowMinimized);
    m_schedulePage->show();
    if (!isSimulateStudent())
        m_schedulePage->raise();
    outputSystemInfo();
    if (isSimulateStudent())
        startSimulatedStudent();
}

// The demonstration run's student logs in and joins once the event loop runs.
void AppRun::startSimulatedStudent()
{
    DemoController::initialize();
    QObject::connect(DemoController::instance_,
                     &DemoController::joinClassRoomRequested,
                     NotificationCenter::instance(),
                     &NotificationCenter::signal_joinClassRoom);
    DemoController::instance_->parseCommadLine(QCoreApplication::arguments());
    QTimer::singleShot(0, DemoController::instance_, &DemoController::joinClassRoom);
}

// False when a teacher's audio drivers are not in place.
bool AppRun::checkDevicesForRole()
{
    const QString clientType = ClientContext::clientContext->getClientType();
    if (clientType == QLatin1String("teacher") && !installVirtualAudioDriver(m_schedulePage)) {
        FrameManager::instance()->Deinitialize();
        return false;
    }
    requestDeviceAccessFor(clientType);
    return true;
}

void AppRun::runEventLoop()
{
    m_loader->loadDirectFromWebIfNeeded();
    m_eventLoopRan = true;
    s_eventLoopRunning = true;
    // A signal between the last check and here is still in the pipe.
    ApplicationHolder::exec();
    s_eventLoopRunning = false;
}

int AppRun::exitEarly(int code)
{
    // A termination signal during start-up ends the run as one after it does.
    if (isExitingApp()) {
        qCDebug(lcMain) << "main: termination signal during start-up";
        code = 0;
    }
    // Once the log upload runs, an early exit ends as quitting does.
    if (m_logUploadStarted)
        aeventlistener->onAppExit();
    shutDown();
    return code;
}

void AppRun::shutDown()
{
    if (m_loader)
        m_loader->uninit();
    gExit = true;
    if (m_eventLoopRan)
        qCDebug(lcMain) << "main: leave exec";
    if (m_modulesStarted)
        uninitModules();
    // The analytics library shuts down while the windows go.
    if (m_contextStarted)
        MetricpostManager::instance()->stop();
    if (m_instanceChecked)
        SingleApplication::instance()->uninit();
    if (m_viewsStarted) {
        DemoController::uninitialize();
        ToastTipManager::instance()->uninit();
        MainViewsCenter::uninitialize();
        // The windows go while the browser still runs: their pages must not
        // outlive it.
        delete m_schedulePage.data();
        delete MainWindow::mainWindow;
    }
    if (m_contextStarted) {
        MetricpostManager::instance()->unInit();
        RecordManager::instance()->destroy();
    }
    freeContext();
    if (m_browserStarted)
        CefManager::instance()->Shutdown();
    if (m_log4zStarted)
        unInitLog4z();
    if (m_storeStarted) {
        getSerializationCenter()->uninitialize();
        getSerializationCenter()->destory();
    }
    if (m_app)
        ApplicationHolder::finalize();
    // The web engine ends with the application, and ends badly under a page
    // that is still open (a window a class room was building when the
    // signal came): the application is then left to the process's end.
    const QStringList windowsWithPages = CefWebView::windowsWithPages();
    if (!windowsWithPages.isEmpty())
        qCWarning(lcMain) << "main: pages still open at exit, in" << windowsWithPages
                          << "- the web engine is left to end with the process";
    if (SingleApplication::instance()->isRestartRequested())
        restartApplication();
    stopClientLog();
    qInstallMessageHandler(nullptr);
    if (Encryptor *encryptor = Encryptor::instance()) {
        encryptor->uninit();
        Encryptor::destroyInstance();
    }
    // Last: the log's end still runs the application's event loop.
    if (m_app && windowsWithPages.isEmpty()) {
        ApplicationHolder::end();
        m_app = nullptr;
        // What the kernel's end of the engine's watches waits for passes
        // while the rest of the exit runs.
        FileWatches::removeAll();
    }
}

void AppRun::freeContext()
{
    if (m_contextStarted) {
        ClientContext::uninitialize();
        return;
    }
    // A context that could not read its configuration holds no local data:
    // saving it would wipe the user's "local.dat".
    delete ClientContext::clientContext;
}

// The exit listener stops the client log when the application quits; an
// early exit before that stops it here.
void AppRun::stopClientLog()
{
    if (LogBridge *bridge = LogBridge::instance()) {
        bridge->uninit();
        LogBridge::destroyInstance();
    }
}

// The installation's Resources folder, found before the application object
// exists (which StandardPath asks): beside the real folder of the program.
QString installedResources()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(QFileInfo(program).path()).path() + QLatin1String("/Resources");
}

} // namespace

int appMain(int &argc, char **argv)
{
    // The installer's step: "classdesk --build-media-registry FILE".
    if (argc == 3 && qstrcmp(argv[1], "--build-media-registry") == 0)
        return MediaCore::buildRegistry(QFile::decodeName(argv[2])) ? 0 : 1;
    // While no other thread runs: it sets the environment.
    MediaCore::useRegistry(installedResources() + QLatin1Char('/')
                           + QLatin1String(MediaCore::RegistryFileName));
    return AppRun(argc, argv).run();
}
