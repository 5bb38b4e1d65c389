#include "view/classboard/classboard.h"

#include "adapter/hosturlcenter.h"
#include "controller/assistantdevicecheckcontroller.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "controller/remotedevicechecksession.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/common-ui/cefwebuidialog.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "modules/performance/performancecenter.h"
#include "utils/democontroller/demoswitches.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/classboardcontentlayoutpolicy.h"
#include "view/common/uisettings.h"
#include "view/device/stepdevicetestdialog.h"
#include "view/devicetest/devicetestmanager.h"
#include "view/headview/classboardheaderbar.h"
#include "view/mainwindow.h"
#include "view/popup/commonbubbletips.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/setup/setupdlg.h"

#include <QApplication>

namespace {

const char kHelpPageName[] = "helpPage";
const char kHelpPageHostKey[] = "helpPageUrl";
const QSize kHelpPageSize(600, 590);
// The least display a class room is laid out for.
const QSize kLeastDisplay(1280, 640);
const int kHintMs = 3000;
const int kNetworkBadTipPlacement = 3000;

} // namespace

void ClassBoard::help()
{
    qCInfo(lcClassBoard) << "ClassBoard::help";
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Help_Click);
    if (!m_currentClass)
        return;
    // One help page at a time: a second click brings the open one forward.
    if (auto *open = findChild<CefWebUIDialog *>(QLatin1String(kHelpPageName))) {
        open->raise();
        open->activateWindow();
        return;
    }
    const QString url
            = HostUrlCenter::instance()->getCurSelectHostUrl(QLatin1String(kHelpPageHostKey));
    if (url.isEmpty()) {
        qCWarning(lcClassBoard) << "ClassBoard::help: no help page address";
        return;
    }
    auto *dialog = new CefWebUIDialog(this, false, false, true);
    dialog->setObjectName(QLatin1String(kHelpPageName));
    QRect area(QPoint(0, 0), kHelpPageSize);
    area.moveCenter(mapToGlobal(rect().center()));
    dialog->setGeometry(area);
    dialog->setCloseButton(true);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog->run(url, QLatin1String(kHelpPageHostKey));
}

void ClassBoard::checkDevices()
{
    qCInfo(lcClassBoard) << "ClassBoard::checkDevices";
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Setting_Click);
    showDeviceTestDialog(true);
}

void ClassBoard::testDevices()
{
    // Nobody sits at a simulated student's devices to answer the test.
    if (isSimulateStudent()) {
        qCInfo(lcClassBoard) << "ClassBoard::testDevices: a simulated student, no device test";
        return;
    }
    DeviceTestManager *manager = DeviceTestManager::instance();
    const bool due = manager->isNeedShow();
    if (manager->getreJoinCurrent()) {
        qCInfo(lcClassBoard) << "ClassBoard::testDevices: a re-join, no device test";
        manager->setreJoinCurrent(false);
        return;
    }
    qCInfo(lcClassBoard) << "ClassBoard::testDevices: due" << due;
    if (due)
        showDeviceTestDialog(false);
}

void ClassBoard::showDeviceTestDialog(bool inClassRoomTest)
{
    qCInfo(lcClassBoard) << "ClassBoard::showDeviceTestDialog:" << inClassRoomTest;
    if (!inClassRoomTest) {
        DeviceTestManager::instance()->showView(
                QString(), this, DeviceTestManager::ShowPageInClass);
        return;
    }
    // One dialog at a time; the one of an earlier showing goes.
    if (m_setupDlg && m_setupDlg->isVisible())
        return;
    delete m_setupDlg.data();
    m_setupDlg = new SetupDlg(m_slideFrame ? m_slideFrame : this);
    m_setupDlg->setup();
    m_setupDlg->exec();
}

namespace {

// The step test is a window without a parent.
StepDeviceTestDialog *openStepDeviceTest()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *open = qobject_cast<StepDeviceTestDialog *>(window);
        if (open && open->isVisible())
            return open;
    }
    return nullptr;
}

} // namespace

void ClassBoard::closeDeviceCheckOf(const QString &checkingUserId)
{
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::soleInstance;
    AssistantDeviceCheckController *assistant = checks ? checks->checkedController() : nullptr;
    if (!assistant || assistant->checkingUser() != checkingUserId)
        return;
    // The checking user's client joined again and knows nothing of the
    // check any more.
    qCInfo(lcClassBoard).noquote()
            << "ClassBoard::closeDeviceCheckOf: the checking user joined again:" << checkingUserId;
    if (StepDeviceTestDialog *open = openStepDeviceTest())
        open->close();
    if (m_setupDlg && m_setupDlg->isVisible())
        m_setupDlg->close();
    checks->closeCurrentRemoteCheckDevice();
}

void ClassBoard::onRemoteDeviceCheckRequest(const QString &actorId, const QString &actorType)
{
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::soleInstance;
    if (!checks)
        return;
    qCInfo(lcClassBoard).noquote()
            << "ClassBoard::onRemoteDeviceCheckRequest:" << actorId << actorType;
    checks->acceptRemoteCheckDevice(actorId, actorType);
    toastTip(QStringLiteral("deviceCheckByRemoteAssistant"), kHintMs);
    if (StepDeviceTestDialog *open = openStepDeviceTest()) {
        open->testByAssistant();
        return;
    }
    // The assistant drives the test in the settings dialog, whose closing
    // ends the check.
    showDeviceTestDialog(true);
}

void ClassBoard::voiceWatch(bool on)
{
    qCInfo(lcClassBoard) << "ClassBoard::voiceWatch:" << on;
    DeviceController *devices
            = m_classController ? m_classController->getDeviceController() : nullptr;
    if (!devices)
        return;
    // The device test lets an assistant test the microphone while it is on.
    devices->setVoiceWatchEnabled(on);
    devices->enableMicrophone(on);
}

void ClassBoard::slot_makePhoto()
{
    qCInfo(lcClassBoard) << "slot_makePhoto";
    const User *self = classboard::currentUser();
    const StreamType camera = StreamType(StreamType_Video | StreamType_Audio);
    PreviewVideoHolder *seat = nullptr;
    if (self && m_actorsPreviewFrame) {
        seat = m_actorsPreviewFrame->getActorPreview(self->id, camera);
        if (!seat)
            seat = m_actorsPreviewFrame->getFloatActorPreview(self->id, camera);
    }
    if (!seat) {
        qCWarning(lcClassBoard) << "slot_makePhoto error nofind preview";
        return;
    }
    seat->doSnapShot();
}

void ClassBoard::windowStateChanged(Qt::WindowStates state)
{
    if (state == Qt::WindowMaximized)
        restoreChildWindow();
}

void ClassBoard::onDisplayChanged(int width, int height)
{
    qCInfo(lcClassBoard) << "ClassBoard::onDisplayChanged:" << width << height;
    if (!m_currentClass)
        return;
    const bool usable = width >= kLeastDisplay.width() && height >= kLeastDisplay.height()
                        && !window()->isMinimized();
    if (!usable) {
        exitClassRoom(eLeaveFromDisplayTooSmall);
        return;
    }
    // The main window keeps its normal size centred on the new display and
    // joins the class again once the board has left.
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->updateNormalRect();
    exitClassRoom(eLeaveFromDisplayUsable);
}

void ClassBoard::showFullScreen()
{
    qCInfo(lcClassBoard) << "ClassBoard::showFullScreen";
    ajustClassBoradContentSizeAndPos();
}

void ClassBoard::showNormal()
{
    qCInfo(lcClassBoard) << "ClassBoard::showNormal";
    if (m_contentLayoutPolicy)
        m_contentLayoutPolicy->setup(false);
    contentFrameResized();
}

void ClassBoard::startPerformanceMonitor()
{
    PerformanceCenter *center = PerformanceCenter::center;
    if (!center)
        return;
    connect(center,
            &PerformanceCenter::signal_cpuHigh,
            this,
            &ClassBoard::cpuHighHint,
            Qt::UniqueConnection);
    connect(center,
            &PerformanceCenter::signal_memoryHigh,
            this,
            &ClassBoard::memoryHighHint,
            Qt::UniqueConnection);
    connect(center,
            &PerformanceCenter::signal_networkQuality,
            this,
            &ClassBoard::networkQualityHint,
            Qt::UniqueConnection);
    for (const char *watch : {"cpu", "memory", "network"})
        center->start(QLatin1String(watch));
}

void ClassBoard::endPerformanceMonitor()
{
    PerformanceCenter *center = PerformanceCenter::center;
    if (!center)
        return;
    disconnect(center, nullptr, this, nullptr);
    for (const char *watch : {"cpu", "memory", "network"})
        center->stop(QLatin1String(watch));
}

void ClassBoard::cpuHighHint(int loadPercent)
{
    qCInfo(lcClassBoard) << "ClassBoard::cpuHighHint:" << loadPercent;
    toastTip(QStringLiteral("cpuHighHint"), kHintMs);
}

void ClassBoard::memoryHighHint(int residentMb)
{
    qCInfo(lcClassBoard) << "ClassBoard::memoryHighHint:" << residentMb;
    const PerformanceCenter *center = PerformanceCenter::center;
    const bool tooHigh = center && residentMb >= center->memoryWarningLevel2();
    toastTip(tooHigh ? QStringLiteral("memoryHightHint2") : QStringLiteral("memoryHightHint1"),
             kHintMs);
}

void ClassBoard::networkQualityHint(NetworkQuality quality)
{
    // A better verdict needs nothing closed: the bubble goes by itself.
    if (quality == NetworkQualityBad)
        showNetworkBadTip();
}

void ClassBoard::showNetworkBadTip()
{
    QWidget *anchor = m_headerBar ? m_headerBar->getNetworButton() : nullptr;
    if (!anchor || !anchor->isVisible())
        return;
    qCInfo(lcClassBoard) << "ClassBoard::showNetworkBadTip";
    // The bubble hangs below the button.
    const QPoint point = anchor->mapToGlobal(QPoint(0, anchor->height()));
    CommonBubbleTips::showTips(
            UISettings::soleInstance()->getString(QStringLiteral("networkQualityHint")),
            point,
            kNetworkBadTipPlacement,
            kHintMs);
}
