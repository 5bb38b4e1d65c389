#include "devicetestview.h"
#include "clientcontextaccess.h"

/*
 * The window itself: building it, showing it over its mask with a running
 * engine, the page address, unpacking the page, the permission check and
 * closing. The page functions live in devicetestview_bridge.cpp, the device
 * checks in devicetestview_checks.cpp.
 */

#include "adapter/captureadapter.h"
#include "adapter/channelmanager/urlgenerator.h"
#include "adapter/hosturlcenter.h"
#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "controller/classcontroller.h"
#include "controller/contextcontrollers.h"
#include "controller/devicecontroller.h"
#include "controller/remotedevicechecksession.h"
#include "controller/viewlayercontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "utils/archive/safezipextractor.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/mac/machelper.h"
#include "utils/sysinfo/systeminfomanager.h"
#include "utils/utility.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

#include <cefwebview.h>

Q_LOGGING_CATEGORY(lcDeviceTestView, "classdesk.view.devicetest")

namespace {

const char kPageArchiveResource[] = ":/js/scripts/jspage/devicetest.zip";
const int kWindowLevel = 6;
const int kMaskLevel = 5;
const int kFloatingLevel = 7;
const int kContainerHeight = 52;

} // namespace

// Copies source to target whole; false when either path is empty or either
// file cannot be opened.
bool releaseResourceFile(const QString &source, const QString &target)
{
    if (source.isEmpty() || target.isEmpty())
        return false;
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.write(in.readAll());
    return true;
}

DeviceTestView::DeviceTestView(QWidget *parent, CefWebView *view)
    : DialogBase(parent)
{
    setObjectName(QStringLiteral("dvicetestview"));
    // A dialog, as the program's other dialogs over the room, and its mask,
    // bar and preview tool windows: Qt names the owner of those (X's
    // WM_TRANSIENT_FOR) from the first mapping on and drops it from a plain
    // window's, which the window manager then takes as a window of its own,
    // in a layer of its own. Over a room filling the screen the room's frames
    // then came above the test and its mask, and the bar with the close
    // button lay under the room.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    initView(view);
    notifySubWindowCreate();
}

DeviceTestView::~DeviceTestView()
{
    qCInfo(lcDeviceTestView) << "~DeviceTestView";
    clearTestStatus();
    m_videoShow.reset();
    delete m_mask.data();
}

void DeviceTestView::initView(CefWebView *view)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_view = view ? view : new CefWebView(this);
    m_view->setParent(this);
    m_adapter = new CefWebAdapter(m_view, QStringLiteral("webAdapter"));
    // The adapter binds itself to the view.
    registerPageFunctions();
    connect(m_adapter,
            &CefWebAdapter::signal_closeWindow,
            this,
            qOverload<>(&DeviceTestView::slot_endloop));
    connect(m_adapter,
            &CefWebAdapter::signal_resizeWindow,
            this,
            &DeviceTestView::resizeWindow,
            Qt::QueuedConnection);
    layout->addWidget(m_view);
    layout->setContentsMargins(2, 2, 2, 2);
    connectPageRequests();

    // A window of its own over the browser view, so that it stays above the
    // page wherever the window moves.
    auto *container = new DeviceTestVideoShowContainer(m_view);
    m_container = container;
    auto *dragBar = new DeviceTestViewDragBar(container);
    dragBar->iniUi();
    dragBar->setObjectName(QStringLiteral("globaldragBar"));
    dragBar->setCanDrag(false);
    auto *row = new QHBoxLayout(container);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(dragBar);
    connect(dragBar,
            &GlobalDragBar::signal_closeClicked,
            this,
            qOverload<bool>(&DeviceTestView::slot_endloop));
}

void DeviceTestView::showView(const QString &url,
                              QWidget *parent,
                              DeviceTestManager::ShowPageType type)
{
    qCInfo(lcDeviceTestView).noquote() << "showView" << url;
    QWidget *mainWindow = roomaccess::mainWindow();
    if (!mainWindow || roomaccess::shownDialog())
        return;
    if (isVisible()) {
        qCInfo(lcDeviceTestView) << "showView"
                                 << "unshow";
        return;
    }
    if (checkDeviceAuth()) {
        qCInfo(lcDeviceTestView) << "showView"
                                 << "goto checkDeviceAuth";
        return;
    }
    if (roomaccess::isUpdateDialogShown()) {
        qCInfo(lcDeviceTestView) << "showView"
                                 << "isShowupdatedlg true";
        return;
    }
    // The mask darkens the window behind while this one shows; it goes with
    // this window, or at once when the window is not shown after all. The
    // parent may take it down before.
    delete m_mask.data();
    m_mask = new DeviceTestMask(parent);
    auto dropMask = qScopeGuard([this] { delete m_mask.data(); });
    m_mask->showMask();

    DeviceTestManager *manager = DeviceTestManager::instance();
    if (type == DeviceTestManager::ShowPageInClass) {
        m_pageType = QStringLiteral("inClass");
    } else {
        if (manager->isFirstShow()) {
            manager->setFisrtShowFalse();
            m_pageType = QStringLiteral("inScheduleFirst");
        } else {
            m_pageType = QStringLiteral("inSchedule");
        }
        StreamContext::uninitialize();
    }

    DeviceController *devices = deviceController();
    if (!StreamContext::initialized && !StreamContext::uninitializing && !startEngine())
        return;
    if (devices) {
        connect(devices,
                &DeviceController::signal_deviceStateChanged,
                this,
                &DeviceTestView::slot_deviceStateChanged,
                Qt::ConnectionType(Qt::UniqueConnection | Qt::QueuedConnection));
        connect(devices,
                &DeviceController::signal_outClassDeviceStateChanged,
                this,
                &DeviceTestView::slot_deviceStateChanged,
                Qt::ConnectionType(Qt::UniqueConnection | Qt::QueuedConnection));
        connect(devices,
                &DeviceController::signal_deviceError,
                this,
                &DeviceTestView::slot_deviceError,
                Qt::ConnectionType(Qt::UniqueConnection | Qt::QueuedConnection));
        devices->refreshDevices();
    }
    StreamContext::stopDeviceTest();

    resize(600, 470);
    QString address = QStringLiteral("file:///") + releasePage();
    if (!url.isEmpty())
        address = url;
    const QString testUrl = manager->getTestUrl();
    if (testUrl.size() >= 6)
        address = testUrl;
    UiHelper::centerWindow(this, parent && parent->parentWidget() ? mainWindow : parent);
    m_pageUrl = AddPara(address);
    m_view->load(m_pageUrl);

    // The dialog of the window it is shown over: a dialog of no window was
    // taken as one of the program's whole group, and a full-screen room's
    // frames still came above it.
    setParent(parent ? parent->window() : mainWindow, windowFlags());
    ViewLayerController::setWindowLayerForMac(this, kWindowLevel);
    roomaccess::onDialogShown(this);
    // The caller, a class board's join among them, goes on; the mask and the
    // main window's tracking keep the user to this window until it closes.
    dropMask.dismiss();
    show();
    announceModalRun();
}

bool DeviceTestView::startEngine()
{
    if (!appcontext::exists())
        return false;
    const auto isEngine = [](const QString &name) {
        return name == QLatin1String("trtc") || name == QLatin1String("zego");
    };
    QString name = appcontext::parameter(QStringLiteral("streamService"));
    if (!isEngine(name)) {
        const QString data = appcontext::deviceTestData();
        const QJsonObject config = QJsonDocument::fromJson(data.toUtf8()).object();
        if (config.isEmpty()) {
            qCWarning(lcDeviceTestView).noquote()
                    << "showView"
                    << " getdata error " << maskCredentialValues(data);
            return false;
        }
        for (auto member = config.constBegin(); member != config.constEnd(); ++member)
            appcontext::setParameter(member.key(), member.value().toVariant().toString());
        name = appcontext::parameter(QStringLiteral("streamService"));
        if (!isEngine(name)) {
            qCWarning(lcDeviceTestView).noquote()
                    << "showView"
                    << " getdata sdk type error, error name =" << name;
            return false;
        }
    }
    m_engineName = name;
    qCInfo(lcDeviceTestView).noquote() << "showView"
                                       << " use sdk, name =" << name;
    StreamContextManager::instance()->initializeStreamContext(name);
    DeviceController *devices = deviceController();
    if (devices && !devices->isDevicesRefreshed())
        devices->refreshDevices();
    if (name == QLatin1String("zego")) {
        m_cameraCapture = StreamContext::createCameraCaptureAdapter();
        const User *user = appcontext::currentUser();
        StreamContext::zegoLogin(user ? user->id : QString());
    }
    return true;
}

DeviceController *DeviceTestView::deviceController()
{
    ClassController *controller = appcontext::classController();
    return controller ? controller->getDeviceController() : nullptr;
}

QString DeviceTestView::AddPara(const QString &url) const
{
    QString reportUrl
            = HostUrlCenter::instance()->getCurSelectHostUrl(QStringLiteral("reportServerUrl"));
    if (reportUrl.isEmpty())
        reportUrl = appcontext::parameter(QStringLiteral("deviceTestReportUrl"));
    if (!reportUrl.isEmpty() && !reportUrl.endsWith(QLatin1Char('/'))
        && !reportUrl.endsWith(QLatin1Char('\\')))
        reportUrl += QLatin1Char('/');

    const User *user = appcontext::currentUser();
    JsonStrBuilder json;
    json.addStrNode(QStringLiteral("url"), reportUrl);
    json.addStrNode(QStringLiteral("uid"), user ? user->id : QString());
    json.addStrNode(QStringLiteral("utype"), user ? user->type : QString());
    json.addStrNode(QStringLiteral("platform"), QStringLiteral("2"));
    json.addStrNode(QStringLiteral("uname"), user ? user->name : QString());
    json.addStrNode(QStringLiteral("uphone"), user ? user->mobile : QString());
    json.addIntNode(QStringLiteral("instid"), appcontext::institutionId());
    json.addStrNode(QStringLiteral("guid"), SystemInfoManager::instance()->getGuid());
    const ClassEntry *entry = appcontext::currentClass();
    if (m_pageType == QLatin1String("inClass") && entry) {
        json.addStrNode(QStringLiteral("course_id"), entry->roomId);
        json.addStrNode(QStringLiteral("lid"), entry->getClassId());
    }
    const QString text = json.toString();
    qCInfo(lcDeviceTestView).noquote() << "fun="
                                       << "AddPara" << maskCredentialValues(text);
    const bool english = appcontext::interfaceInEnglish();
    return url + QLatin1Char('?')
           + (english ? QLatin1String("lang=en&data=") : QLatin1String("data=")) + encodeUrl(text);
}

QString DeviceTestView::releasePage()
{
    const QString folder = UrlGenerator::getLocalDirPath() + QLatin1String("/devicetest");
    QDir().mkpath(folder);
    const QString archive = folder + QLatin1String("/devicetest.zip");
    if (!releaseResourceFile(QLatin1String(kPageArchiveResource), archive)) {
        qCWarning(lcDeviceTestView) << "releasePage: cannot copy the page archive to" << archive;
        return QString();
    }
    const SafeZipExtractor::Result unpacked = SafeZipExtractor().extract(archive, folder);
    if (!unpacked.ok())
        qCWarning(lcDeviceTestView).noquote() << "releasePage:" << unpacked.error;
    return folder + QLatin1String("/view/device.html");
}

bool DeviceTestView::checkDeviceAuth()
{
    const std::optional<machelper::DeviceAuthHint> hint = machelper::deviceAuthHint();
    if (!hint)
        return false;
    if (!popInquiryDlgWithKey(
                hint->textKey, QString(), QStringLiteral("toOpen"), QString(), nullptr))
        return false;
    machelper::openPrivacySettingPane(hint->pane);
    return true;
}

void DeviceTestView::CloseWindow()
{
    qCInfo(lcDeviceTestView) << "CloseWindow";
    clearTestStatus();
    m_videoShow.reset();
    QTimer::singleShot(1, this, &QWidget::close);
}

void DeviceTestView::slot_endloop()
{
    CloseWindow();
}

void DeviceTestView::slot_endloop(bool)
{
    CloseWindow();
}

void DeviceTestView::resizeWindow(int width, int height)
{
    qCInfo(lcDeviceTestView) << "resizeWindow" << width << height;
    setFixedSize(width, height);
}

void DeviceTestView::slot_refreshClicked()
{
    m_view->reload();
}

void DeviceTestView::closeEvent(QCloseEvent *event)
{
    qCInfo(lcDeviceTestView) << "DeviceTestView::closeEvent";
    // Seen and put away: the daily offer is done for today.
    DeviceTestManager::instance()->setClosedToday();
    delete m_mask.data();
    QWidget *mainWindow = roomaccess::mainWindow();
    if (!mainWindow)
        return;
    roomaccess::onDialogShown(nullptr);
    const bool startedZego = m_engineName == QLatin1String("zego");
    const QString userId = appcontext::currentUser() ? appcontext::currentUser()->id : QString();
    if (startedZego) {
        // The capture belongs to the engine, which takes it down with it.
        if (CaptureAdapter *capture = m_cameraCapture.data()) {
            capture->setDeviceId(QString(), QString());
            capture->stop();
        }
        StreamContext::zegoLogout(userId);
    }
    StreamContext::stopDeviceTest();
    if (DeviceController *devices = deviceController())
        devices->setDeviceTest(true);
    if (RemoteDeviceCheckSession *session = RemoteDeviceCheckSession::soleInstance)
        session->closeCurrentRemoteCheckDevice();
    if (startedZego) {
        StreamContextManager::instance()->uninitializeStreamContext();
        appcontext::setParameter(QStringLiteral("streamSdkBusinessType"), QString());
    }
    qCInfo(lcDeviceTestView) << "closeEvent"
                             << " close";
    if (m_view) {
        delete m_container.data();
        disconnect(m_adapter,
                   &CefWebAdapter::signal_closeWindow,
                   this,
                   qOverload<>(&DeviceTestView::slot_endloop));
        if (!m_view->is_closing())
            m_view->close();
        m_view = nullptr;
        m_adapter = nullptr;
    }
    DeviceTestManager::instance()->clearViewHwnd();
    DialogBase::closeEvent(event);
}

void DeviceTestView::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void DeviceTestView::resizeEvent(QResizeEvent *event)
{
    DialogBase::resizeEvent(event);
    if (QWidget *container = m_container.data()) {
        container->move(frameGeometry().topLeft());
        container->setFixedSize(width(), kContainerHeight);
        container->setVisible(true);
        container->raise();
    }
}

void DeviceTestView::moveEvent(QMoveEvent *event)
{
    DialogBase::moveEvent(event);
    moveShowVideo();
    if (QWidget *container = m_container.data())
        container->move(frameGeometry().topLeft());
}

// ---- The mask ----

DeviceTestMask::DeviceTestMask(QWidget *parent)
    : QLabel(parent)
{
    translucency::makeTranslucent(this, translucency::Fallback::Background);
    // A tool window of the window it covers (see the test window's flags).
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowLevel();
    connect(qApp,
            &QGuiApplication::applicationStateChanged,
            this,
            &DeviceTestMask::applicationStateChanged);
}

DeviceTestMask::~DeviceTestMask()
{
    ViewLayerController::setWindowLayerForMac(this, 0);
}

void DeviceTestMask::showMask()
{
    QWidget *covered = parentWidget();
    if (covered && covered->parentWidget()) {
        // The mask covers the window the test's parent lies in.
        covered = covered->window();
        setParent(covered, windowFlags());
        qCInfo(lcDeviceTestView) << "showMask" << covered->width() << covered->height();
    }
    if (covered) {
        resize(covered->size());
        UiHelper::centerWindow(this, covered);
    }
    setWindowLevel();
    show();
}

void DeviceTestMask::setWindowLevel()
{
    ViewLayerController::setWindowLayerForMac(this, kMaskLevel);
}

void DeviceTestMask::applicationStateChanged(Qt::ApplicationState state)
{
    qCInfo(lcDeviceTestView) << "applicationStateChanged" << state;
    if (state == Qt::ApplicationInactive)
        ViewLayerController::setWindowLayerForMac(this, 0);
    else if (state == Qt::ApplicationActive)
        setWindowLevel();
}

void DeviceTestMask::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 153));
}

// ---- The drag-bar strip ----

DeviceTestVideoShowContainer::DeviceTestVideoShowContainer(QWidget *parent)
    : QWidget(parent)
{
    translucency::makeTranslucent(this);
    // A tool window of the test window (see its flags).
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    ViewLayerController::setWindowLayerForMac(this, kFloatingLevel);
}

void DeviceTestVideoShowContainer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 1));
}
