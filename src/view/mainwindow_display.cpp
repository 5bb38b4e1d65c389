// The class-room geometry, display changes, the tracking of the one modal
// dialog over the class room, the screen mask and the update prompts.

#include "mainwindow.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/runtimestate.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/booltext.h"
#include "utils/democontroller/democontroller.h"
#include "utils/mac/machelper.h"
#include "utils/utility.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/checkupdate/checkupdatedialog.h"
#include "view/classboard/classboard.h"
#include "view/classroompage/classroompage.h"
#include "view/common/framemanager.h"
#include "view/common/toasttipmanager.h"
#include "view/common/transparentlayer.h"
#include "view/common/uisettings.h"
#include "view/devicetest/devicetestmanager.h"
#include "view/dialog/confirmdialog.h"
#include "view/schedulepage.h"
#include "view/upgrade/updatemanager.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

namespace {

constexpr int kMinDisplayWidth = 1080;
constexpr int kMinDisplayHeight = 640;
constexpr int kDisplayExitDelayMs = 50;
constexpr qint64 kUpdatePromptIntervalSeconds = 86400;
const QString kLastUpdateNotifyKey = QStringLiteral("last_update_notify_time");

QString displayText(const QString &key)
{
    return UISettings::soleInstance()->getString(key);
}

// Only web addresses go to the desktop's handler: the address comes from a
// page and must not start a local program or open a local file.
void openDownloadPage(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(lcMainWindow) << "MainWindow: the update address is no web address, not opened";
        return;
    }
    QDesktopServices::openUrl(url);
}

// The screen's available area (or the part of it the room is given),
// logged with the window's rectangles; null without a screen.
QRect availableArea(QScreen *screen, const QRect &normalRect, const QRect &current)
{
    if (!screen)
        return {};
    const QRect area = UiHelper::roomArea(screen);
    qCInfo(lcMainWindow) << "MainWindow::showMaximized noremalRect=" << normalRect
                         << "screenRect=" << area << "curRect=" << current
                         << ",screen number:" << screen->name();
    return area;
}

} // namespace

// ---- Class-room geometry ----

void MainWindow::showFullScreen()
{
    qCInfo(lcMainWindow) << "MainWindow::showFullScreen";
    m_fullScreenMode = true;
    ToastTipManager::instance()->mainWindowMinimize(false);
    switchPage(ClassRoomPageActive);
    showMaximized();
}

QScreen *MainWindow::referenceScreen(bool preferSchedulePage) const
{
    if (preferSchedulePage && m_schedulePage && m_schedulePage->screen()) {
        qCInfo(lcMainWindow) << "MainWindow::showMaximized:on schedulePage screen";
        return m_schedulePage->screen();
    }
    qCInfo(lcMainWindow) << "MainWindow::showMaximized:on MainWindow screen";
    return screen();
}

void MainWindow::showMaximized()
{
    // A simulated student's room stays minimised (see switchPage).
    if (isMinimized() && !isSimulateStudent()) {
        qCInfo(lcMainWindow) << "MainWindow::showMaximized:recover from minimize first";
        QMainWindow::showMaximized();
    }
    const QRect area = availableArea(referenceScreen(true), m_normalRect, geometry());
    if (area.isNull())
        return;
    if (size() != area.size()) {
        m_normalRect = geometry();
        setFixedSize(area.size());
    }
    if (pos() != area.topLeft())
        move(area.topLeft());
}

void MainWindow::showNormal()
{
    testEnvDlgAssert(QStringLiteral("MainWindow::showNormal can not called"));
    qCInfo(lcMainWindow) << "MainWindow::showNormal noremalRect=" << m_normalRect
                         << "curRect=" << geometry();
    m_fullScreenMode = false;
    switchPage(SchedulePageActive);
    if (m_normalRect.isNull()) {
        QMainWindow::showNormal();
        qCInfo(lcMainWindow) << "MainWindow::showNormal QMainWindow::showNormal";
        return;
    }
    setFixedSize(m_normalRect.size());
    move(m_normalRect.topLeft());
    qCInfo(lcMainWindow) << "MainWindow::showNormal noremalRect=" << m_normalRect;
}

void MainWindow::restore()
{
    if (isSimulateStudent())
        return;
    qCInfo(lcMainWindow) << "restore";
    showFullScreen();
}

void MainWindow::updateNormalRect()
{
    if (!m_fullScreenMode)
        return;
    const QRect window = geometry();
    m_normalRect.moveTo(window.left() + (window.width() - m_normalRect.width()) / 2,
                        window.top() + (window.height() - m_normalRect.height()) / 2);
}

void MainWindow::minimize()
{
    qCInfo(lcMainWindow) << "mainwindow minimize";
    ToastTipManager::instance()->mainWindowMinimize(true);
    FrameManager::instance()->UpdateVisible(false);
    machelper::minimizeWindow(this);
    setWindowState(windowState() | Qt::WindowMinimized);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    qCInfo(lcMainWindow).nospace()
            << "MainWindow::resizeEvent: width=" << width() << " height=" << height();
    QMainWindow::resizeEvent(event);
    if (m_classRoomPage && m_classRoomPage->isVisible()) {
        if (m_fullScreenMode)
            m_classRoomPage->showFullScreen();
        else if (ClassBoard *board = m_classRoomPage->getClassBoard())
            board->showFullScreen();
    }
    placeScreenMask();
}

void MainWindow::placeScreenMask()
{
    if (!m_screenMask)
        return;
    m_screenMask->move(mapToGlobal(QPoint(0, 0)));
    m_screenMask->resize(size());
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (m_fullScreenMode)
        Q_EMIT signal_windowMoved();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const Qt::WindowStates state = windowState();
    qCInfo(lcMainWindow) << "MainWindow state:" << state;
    if (state & Qt::WindowMaximized) {
        ToastTipManager::instance()->mainWindowMinimize(false);
        // Outside the class room the window keeps its normal size.
        if (!m_fullScreenMode) {
            showNormal();
            return;
        }
    }
    Q_EMIT signal_windowStateChanged(state);
}

// ---- Displays ----

void MainWindow::desktopWorkAreaResized(int screenIndex)
{
    qCInfo(lcMainWindow) << "MainWindow::desktopWorkAreaResized screenIndex" << screenIndex;
    const QRect area = availableArea(referenceScreen(!m_fullScreenMode), m_normalRect, geometry());
    if (area.isNull())
        return;
    const QRect window = geometry();
    if (area.left() != window.left() || area.top() != window.top() || area.right() != window.right()
        || area.bottom() != window.bottom())
        onMonitorDisplayChange(area.width(), area.height(), area.topLeft());
}

void MainWindow::onMonitorDisplayChange(int width, int height, QPoint topLeft)
{
    qCInfo(lcMainWindow) << "MainWindow::onMonitorDisplayChange:" << width << height << topLeft;
    if (width == m_lastDisplay.width && height == m_lastDisplay.height
        && topLeft == m_lastDisplay.topLeft)
        return;
    const bool knownTooSmall = m_lastDisplay.width > 0 && m_lastDisplay.height > 0
                               && (m_lastDisplay.width < kMinDisplayWidth
                                   || m_lastDisplay.height < kMinDisplayHeight);
    // The exit for the earlier display is already on its way.
    if (knownTooSmall)
        return;
    m_lastDisplay = {width, height, topLeft};
    if (width >= kMinDisplayWidth && height >= kMinDisplayHeight) {
        Q_EMIT NotificationCenter::instance()->signal_displayChanged(width, height);
        return;
    }
    ClientContext *context = ClientContext::clientContext;
    if (m_inClass && context && context->currentUser
        && context->currentUser->type != QLatin1String("assistant"))
        Q_EMIT NotificationCenter::instance()->signal_leaveRoom(context->currentClass,
                                                                eLeaveFromDisplayTooSmall);
    qCInfo(lcMainWindow) << "MainWindow::onMonitorDisplayChange:exitApp";
    QTimer::singleShot(
            kDisplayExitDelayMs, this, &MainWindow::slot_onDisplayResolutionNotMatchExit);
}

void MainWindow::slot_onDisplayResolutionNotMatchExit()
{
    popTipDialogWithKey(QStringLiteral("displayResolutionNotMatch"), true, this);
    exitApp();
}

void MainWindow::onMonitorDPIChange(int dpi)
{
    Q_EMIT NotificationCenter::instance()->signal_dpiChanged(dpi);
}

// ---- Modal-dialog tracking ----

void MainWindow::onDialogShown(QWidget *dialog)
{
    if (dialog != m_modalDialog)
        m_modalDialog = dialog;
    if (!m_modalDialog) {
        // Closed (or already gone): every waiter hears it once, in order.
        const QList<ModalDialogSignal *> waiters = std::exchange(m_modalWaiters, {});
        for (ModalDialogSignal *waiter : waiters)
            Q_EMIT waiter->signal_modalClosed();
    }
    if (dialog)
        qCInfo(lcMainWindow).noquote() << "MainWindow::onDialogShown:" + dialog->objectName();
}

ModalDialogSignal *MainWindow::waitModalDialog()
{
    if (!m_modalDialog)
        return nullptr;
    auto *waiter = new ModalDialogSignal;
    m_modalWaiters.append(waiter);
    return waiter;
}

void MainWindow::closeModalDialog()
{
    if (!m_modalDialog)
        return;
    QWidget *dialog = m_modalDialog;
    m_modalDialog = nullptr;
    dialog->close();
}

// ---- Mask, layer and share ----

void MainWindow::maskScreen(bool show, const QString &message)
{
    qCInfo(lcMainWindow).nospace()
            << "MainWindow::maskScreen: show=" << boolWord(show) << ",message=" << message;
    if (!m_screenMask)
        return;
    m_screenMask->setMessage(message);
    if (!show) {
        m_screenMask->hide();
        return;
    }
    placeScreenMask();
    m_screenMask->show();
    m_screenMask->raise();
}

ScreenMask *MainWindow::getMaskScreen() const
{
    return m_screenMask;
}

void MainWindow::create_transparent_layer()
{
    if (m_transparentLayer)
        return;
    m_transparentLayer = new TransparentLayer(this);
    if (isVisible())
        m_transparentLayer->show();
    qCInfo(lcMainWindow) << "life-cycle:create transparent_layer_";
}

void MainWindow::clear_transparent_layer()
{
    if (!m_transparentLayer)
        return;
    qCInfo(lcMainWindow) << "life-cycle:clear transparent_layer_";
    m_transparentLayer->deleteLater();
    m_transparentLayer = nullptr;
}

void MainWindow::shareScreen()
{
    qCInfo(lcMainWindow) << "MainWindow::shareScreen";
    m_screenShared = true;
}

void MainWindow::unshareScreen()
{
    qCInfo(lcMainWindow) << "MainWindow::unshareScreen";
    m_screenShared = false;
}

// ---- Update prompts ----

void MainWindow::onSetUpdateInfoForMac(QString json)
{
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    const QJsonValue value = object.value(QStringLiteral("update"));
    const QString update = value.isString() ? value.toString() : value.toVariant().toString();
    ClientContext *context = ClientContext::clientContext;
    const bool entered = context && context->runTimeState && context->runTimeState->enteredRoom;
    qCInfo(lcMainWindow).noquote().nospace()
            << "update:" << update << ",is enterroom:" << boolWord(entered);
    if (entered || update == QLatin1String("0"))
        return;
    qCInfo(lcMainWindow) << "call updateOrvane";
    UpdateManager::instance()->updateOrvane();
}

void MainWindow::OnSetUpdateInfo(QString info)
{
    qCInfo(lcMainWindow).noquote() << "OnSetUpdateInfo" << info;
    ClientContext *context = ClientContext::clientContext;
    if (context && context->runTimeState && context->runTimeState->enteredRoom)
        return;
    slot_showUpdateNewArch();
}

void MainWindow::slot_showUpdateNewArch()
{
    if (m_updatePromptShown) {
        qCInfo(lcMainWindow) << "slot_showUpdateNewArch" << true;
        return;
    }
    const appcontext::InstitutionUpdate update = appcontext::readInstitutionUpdate();
    const bool forced = update.status == QLatin1String("2");
    if (!forced && update.status != QLatin1String("1")) {
        UpdateManager::instance()->updateOrvane();
        return;
    }
    m_updatePromptShown = true;
    if (!forced && !shouldShowUpdateDlg())
        return;
    ConfirmDialog *dialog = ConfirmDialog::createInst(
            this, forced ? ConfirmDlg_Tip : ConfirmDlg_OkCancel, true, {}, {});
    dialog->setText(update.tipText);
    dialog->setOkText(displayText(QStringLiteral("ok")));
    if (!forced)
        dialog->setCancelText(displayText(QStringLiteral("cancel")));
    const QPointer<MainWindow> self(this);
    const QPointer<ConfirmDialog> running(dialog);
    dialog->exec();
    // Gone with the window during its run: nothing was chosen.
    if (!running)
        return;
    const bool accepted = dialog->selectOk();
    dialog->deleteLater();
    if (accepted && update.gotoPage)
        openDownloadPage(update.downloadUrl);
    if (forced && accepted && self)
        self->exitApp();
}

bool MainWindow::shouldShowUpdateDlg()
{
    return shouldShowUpdateDlg(QDateTime::currentSecsSinceEpoch());
}

bool MainWindow::shouldShowUpdateDlg(qint64 nowSecs)
{
    ClientContext *context = ClientContext::clientContext;
    if (!context)
        return false;
    const QString last = context->getLocalData(kLastUpdateNotifyKey);
    const auto recordNow = [context, nowSecs] {
        context->localData.insert(kLastUpdateNotifyKey, QString::number(nowSecs));
        context->saveLocalData();
    };
    if (last.isEmpty()) {
        recordNow();
        return true;
    }
    qCInfo(lcMainWindow).noquote() << "MainWindow::shouldShowUpdateDlg  last_notfy:" + last;
    // An unreadable time counts as long ago.
    if (last.toLongLong() + kUpdatePromptIntervalSeconds < nowSecs) {
        recordNow();
        return true;
    }
    return false;
}

void MainWindow::showUpdateInfoDialog()
{
    DeviceTestManager *deviceTest = DeviceTestManager::instance();
    if (deviceTest->IsOpen()) {
        deviceTest->CloseWindow();
        qCInfo(lcMainWindow) << "MainWindow:showUpdateInfoDialog  DeviceTestView CloseWindow";
    }
    qCInfo(lcMainWindow) << "MainWindow:showUpdateInfoDialog";
    const QJsonObject info = QJsonDocument::fromJson(m_updateInfo.toUtf8()).object();
    for (const char *key :
         {"needUpdate", "isForceUpdate", "updateInfoContent", "targetVersion", "isManual"}) {
        if (!info.contains(QLatin1String(key)))
            return;
    }
    m_needUpdate = info.value(QStringLiteral("needUpdate")).toBool(false);
    m_isForceUpdate = info.value(QStringLiteral("isForceUpdate")).toBool(false);
    m_updateInfoContent = info.value(QStringLiteral("updateInfoContent")).toString();
    m_targetVersion = info.value(QStringLiteral("targetVersion")).toString();
    m_updateMode = info.value(QStringLiteral("isManual")).toBool(false) ? QStringLiteral("manual")
                                                                        : QStringLiteral("auto");
    closeUpdateDlg();
    auto *dialog = new CheckUpdateDialog(m_needUpdate, !m_isForceUpdate, this);
    m_updateDialog = dialog;
    if (m_needUpdate)
        dialog->setUpdateInfoText(m_updateInfoContent);
    connect(dialog, &CheckUpdateDialog::acceptUpdate, this, &MainWindow::onAcceptUpdate);
    connect(dialog, &CheckUpdateDialog::rejectUpdate, this, &MainWindow::onRejectUpdate);
    connect(dialog, &CheckUpdateDialog::noUpdate, this, &MainWindow::onNoUpdate);
    QMap<QString, QString> properties{
            {QStringLiteral("update"),
             m_isForceUpdate ? QStringLiteral("update_force") : QStringLiteral("update_confirm")}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Upload"), properties);
    const QPointer<CheckUpdateDialog> running(dialog);
    dialog->exec();
    if (running)
        running->deleteLater();
    m_updateDialog = nullptr;
}

void MainWindow::onAcceptUpdate(bool accepted)
{
    Q_UNUSED(accepted)
}

void MainWindow::onRejectUpdate()
{
    qCInfo(lcMainWindow) << "MainWindow:onRejectUpdate";
    closeUpdateDlg();
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("85"),
                           QStringLiteral("pc_update"),
                           {},
                           QStringLiteral("cancel"),
                           0);
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Upload_Cancel_Click"));
}

void MainWindow::onNoUpdate()
{
    qCInfo(lcMainWindow) << "MainWindow::onNoUpdate";
    closeUpdateDlg();
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Upload_Jumpover_Click"));
}

void MainWindow::closeUpdateDlg()
{
    if (m_updateDialog)
        m_updateDialog->deleteLater();
    m_updateDialog = nullptr;
}

bool MainWindow::isShowupdatedlg() const
{
    return !m_updateDialog.isNull();
}
