#include "view/exercises/exercisesview.h"

#include "controller/viewlayercontroller.h"
#include "notificationcenter.h"
#include "utils/credentialmask.h"
#include "utils/mac/machelper.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/uisettings.h"
#include "view/exercises/exercisescefwebadapter.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exercises/exercisesviewdragbar.h"
#include "view/headview/dragedgebase.h"
#include "view/qrcodeupload/qrcodedisplaydialog.h"
#include "view/snapshootview/snapimageviewer.h"
#include "view/snapshootview/snaputility.h"

#include <cefwebview.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QStyleOption>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcExercisesView, "classdesk.view.exercises.window")

const QSize kExercisesViewMinimumSize(600, 480);
const QSize kExercisesViewShownSize(600, 560);
const QString kProvider = QStringLiteral("exercises");

int g_photoWaitMs = 3000;

ExercisesManager *manager()
{
    return ExercisesManager::instance();
}

void setLevel(QWidget *widget, int level)
{
    if (widget)
        ViewLayerController::setWindowLayerForMac(widget, level);
}

const char *exercisesViewStateName(Qt::ApplicationState state)
{
    return QMetaEnum::fromType<Qt::ApplicationState>().valueToKey(state);
}

QSize imageSize(const QString &path)
{
    const QSize size = QImageReader(path).size();
    return size.isValid() ? size : QSize(0, 0);
}

// The size of a phone upload's picture when it is a file of our own cache;
// 0 x 0 for any other address, so that a message cannot make the client
// read files of its choosing.
QSize phoneUploadSize(const QString &picurl)
{
    const QUrl address(picurl);
    if (!address.isLocalFile())
        return QSize(0, 0);
    const QString cache
            = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    const QString file = QDir::cleanPath(address.toLocalFile());
    if (cache.isEmpty() || !file.startsWith(cache + QLatin1Char('/')))
        return QSize(0, 0);
    return imageSize(file);
}

} // namespace

// --- construction ----------------------------------------------------------------------

ExercisesView::ExercisesView(QWidget *parent)
    : DialogBase(parent)
{
    setCursor(Qt::ArrowCursor);
    qCDebug(lcExercisesView).noquote() << logName("ExercisesView");
    machelper::setWindowFrameless(this, true);
    setObjectName(QStringLiteral("ExercisesView"));
    setMinimumSize(kExercisesViewMinimumSize);
    setWindowTitle(UISettings::soleInstance()->getString(QStringLiteral("ShowCefView_title")));
    setStyleSheet(QStringLiteral("#ExercisesView{background-color:#FFFFFF;};"));
    setAttribute(Qt::WA_DeleteOnClose);

    initView();

    dragEdge = new DragEdgeBase(this);
    screenShotTimer = new QTimer(this);
    uploadTimer = new QTimer(this);

    NotificationCenter *center = NotificationCenter::instance();
    connect(center,
            &NotificationCenter::signal_scanQRCodeUpload,
            this,
            &ExercisesView::slot_scanQRCodeUpload);
    connect(center,
            &NotificationCenter::signal_saveBlackboardend,
            this,
            &ExercisesView::slot_saveBlackboardend);
    connect(screenShotTimer, &QTimer::timeout, this, &ExercisesView::slot_screenShotTimerOut);
    connect(uploadTimer, &QTimer::timeout, this, &ExercisesView::slot_uploadImageTimerOut);
    connect(this, &ExercisesView::signal_close, this, &QWidget::close, Qt::QueuedConnection);

    notifySubWindowCreate();
}

void ExercisesView::initView()
{
    qCDebug(lcExercisesView).noquote() << logName("initView");
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    webView = new CefWebView(this);
    webAdapter = new ExercisesCefWebAdapter(webView);
    webAdapter->m_bShowRetry = true;
    webView->setup(webAdapter);

    connect(webAdapter, &CefWebAdapter::signal_closeWindow, this, &ExercisesView::CloseWindow);
    connect(webView, &CefWebView::titleChanged, this, &ExercisesView::slot_titleChanged);
    connect(webView, &CefWebView::urlChanged, this, &ExercisesView::slot_urlChanged);

    // Page requests are handled once the page's call has returned.
    const auto queued = Qt::QueuedConnection;
    using Bridge = ExercisesCefWebAdapter;
    ExercisesCefWebAdapter *bridge = webAdapter;
    connect(bridge, &Bridge::signal_resizeWindow, this, &ExercisesView::slot_resizeWindow, queued);
    connect(bridge, &Bridge::signal_hideGoBack, this, &ExercisesView::slot_hideGoBack, queued);
    connect(bridge, &Bridge::signal_showGoBack, this, &ExercisesView::slot_showGoBack, queued);
    connect(bridge, &Bridge::signal_showBig, this, &ExercisesView::slot_showBig, queued);
    connect(bridge,
            &Bridge::signal_insertToScribble,
            this,
            &ExercisesView::slot_insertToScribble,
            queued);
    connect(bridge,
            &Bridge::signal_exerciseStart,
            this,
            &ExercisesView::slot_exerciseStart,
            queued);
    connect(bridge,
            &Bridge::signal_exerciseTeaching,
            this,
            &ExercisesView::slot_exerciseTeaching,
            queued);
    connect(bridge,
            &Bridge::signal_exerciseAnswerEnd,
            this,
            &ExercisesView::slot_exercisesAnswerEnd,
            queued);
    connect(bridge, &Bridge::signal_exerciseEnd, this, &ExercisesView::slot_exerciseEnd, queued);
    connect(bridge, &Bridge::signal_screenShot, this, &ExercisesView::slot_screenShot, queued);
    connect(bridge,
            &Bridge::signal_enableCloseBtn,
            this,
            &ExercisesView::slot_enableCloseBtn,
            queued);
    connect(bridge,
            &Bridge::signal_disableCloseBtn,
            this,
            &ExercisesView::slot_disableCloseBtn,
            queued);
    connect(bridge,
            &Bridge::signal_notifyRemainTime,
            this,
            &ExercisesView::slot_notifyRemainTime,
            queued);
    connect(bridge, &Bridge::signal_currentStep, this, &ExercisesView::slot_currentStep, queued);
    connect(bridge,
            &Bridge::signal_hideRefreshBtn,
            this,
            &ExercisesView::slot_hideRefreshBtn,
            queued);
    connect(bridge,
            &Bridge::signal_showRefreshBtn,
            this,
            &ExercisesView::slot_showRefreshBtn,
            queued);
    connect(bridge,
            &Bridge::signal_hideMaxResetBtn,
            this,
            &ExercisesView::slot_hideMaxResetBtn,
            queued);
    connect(bridge,
            &Bridge::signal_showMaxResetBtn,
            this,
            &ExercisesView::slot_showMaxResetBtn,
            queued);
    connect(bridge, &Bridge::signal_showMinBtn, this, &ExercisesView::slot_showMinBtn, queued);
    connect(bridge, &Bridge::signal_showQRcode, this, &ExercisesView::slot_showQRcode, queued);
    connect(bridge,
            &Bridge::signal_showStudentSubmitOKToast,
            this,
            &ExercisesView::slot_showStudentSubmitOKToast,
            queued);
    connect(bridge,
            &Bridge::signal_showStudentSubmitFailToast,
            this,
            &ExercisesView::slot_showStudentSubmitFailToast,
            queued);
    connect(bridge,
            &CefWebAdapter::signal_retry,
            this,
            &ExercisesView::slot_refreshClicked,
            queued);

    dragBar = new ExercisesViewDragBar(this);
    dragBar->setAttribute(Qt::WA_MouseTracking);
    dragBar->iniUi();
    dragBar->setFixedHeight(46);
    dragBar->setTitle(UISettings::soleInstance()->getString(QStringLiteral("maintitle")));
    connect(dragBar, &GlobalDragBar::signal_closeClicked, this, &ExercisesView::slot_closeWindow);
    connect(dragBar, &GlobalDragBar::signal_maxClicked, this, &ExercisesView::slot_maxClicked);
    connect(dragBar, &GlobalDragBar::signal_resetClicked, this, &ExercisesView::slot_resetClicked);
    connect(dragBar,
            &GlobalDragBar::signal_refreshClicked,
            this,
            &ExercisesView::slot_refreshClicked);
    connect(dragBar, &GlobalDragBar::signal_goBack, this, &ExercisesView::slot_goBack);

    auto *barRow = new QHBoxLayout;
    barRow->addWidget(dragBar);
    column->addLayout(barRow);
    auto *line = new QLabel(this);
    line->setStyleSheet(QStringLiteral("background-color:#EBEDF0;"));
    line->setFixedHeight(1);
    column->addWidget(line);
    column->addWidget(webView);
    column->setContentsMargins(2, 2, 2, 2);
}

ExercisesView::~ExercisesView()
{
    qCDebug(lcExercisesView) << "ExercisesView::~ExercisesView";
    screenShotTimer->stop();
    if (qrCodeDialog)
        qrCodeDialog->closeFrame();
    deleteImageViewer();
}

QString ExercisesView::logName(const char *function) const
{
    return QStringLiteral("%1::%2").arg(QLatin1String(metaObject()->className()),
                                        QLatin1String(function));
}

ExercisesCefWebAdapter *ExercisesView::pageAdapter() const
{
    return webAdapter;
}

CefWebView *ExercisesView::browserView() const
{
    return webView;
}

ExercisesMask *ExercisesView::roomMask() const
{
    return mask;
}

SnapImageViewer *ExercisesView::pictureViewer() const
{
    return imageViewer;
}

QRCodeDisplayDialog *ExercisesView::phoneUploadDialog() const
{
    return qrCodeDialog;
}

int ExercisesView::photoWaitMs()
{
    return g_photoWaitMs;
}

void ExercisesView::setPhotoWaitMs(int milliseconds)
{
    g_photoWaitMs = milliseconds;
}

// --- showing and addresses -------------------------------------------------------------

void ExercisesView::showView(QWidget *parent, const QString &address)
{
    if (!mask)
        mask = new ExercisesMask(parent);
    mask->setWindowLevel(windowlevel);
    connect(qApp,
            &QGuiApplication::applicationStateChanged,
            this,
            &ExercisesView::slot_applicationStateChanged,
            Qt::UniqueConnection);
    mask->showMask();
    resize(kExercisesViewShownSize);
    const QString opened = address + AddAfterUrl();
    UiHelper::centerWindow(this, nullptr);
    url = opened;
    answerSent = false;
    openUrl(opened);
    // Above the class only while the class is the program in use: the
    // teacher's hand-out opens it whichever program the student is in.
    const bool classInUse = QGuiApplication::applicationState() == Qt::ApplicationActive;
    setLevel(this, classInUse ? windowlevel : 0);
    showWithoutTakingFocus();
}

void ExercisesView::openUrl(const QString &address)
{
    qCDebug(lcExercisesView).noquote() << logName("openUrl") << maskCredentialsInText(address);
    if (webView)
        webView->load(address);
}

void ExercisesView::refreshshowView(const QString &address)
{
    if (!webAdapter)
        return;
    qCDebug(lcExercisesView).noquote() << logName("refreshshowView");
    if (address.isEmpty()) {
        webAdapter->reload();
        return;
    }
    url = address;
    answerSent = false;
    openUrl(address);
}

void ExercisesView::doRefreshClicked()
{
    openUrl(url);
}

void ExercisesView::slot_refreshClicked()
{
    if (webAdapter)
        doRefreshClicked();
}

void ExercisesView::slot_urlChanged(QString newUrl)
{
    const QString logged
            = logName("slot_urlChanged") + QLatin1Char(' ') + maskCredentialsInText(newUrl);
    // The load-failure page is shown, never kept: Refresh reopens the exercise.
    if (newUrl.startsWith(QLatin1String("data:text"))) {
        qCDebug(lcExercisesView).noquote() << "fun=" << logged << "drop";
        return;
    }
    qCDebug(lcExercisesView).noquote() << "fun=" << logged;
    url = newUrl;
    afterUrlChanged();
}

void ExercisesView::slot_titleChanged(QString newTitle)
{
    qCDebug(lcExercisesView).noquote() << "fun=" << logName("slot_titleChanged") << newTitle;
    setTitle(newTitle);
}

void ExercisesView::setTitle(const QString &newTitle)
{
    if (newTitle.isEmpty())
        return;
    dragBar->setTitle(newTitle);
    title = newTitle;
}

// --- title bar -------------------------------------------------------------------------

void ExercisesView::slot_maxClicked()
{
    dragEdge->setCanDrageEdge(false);
    showMaximized();
}

void ExercisesView::slot_resetClicked()
{
    dragEdge->setCanDrageEdge(true);
    showNormal();
}

void ExercisesView::slot_goBack(bool)
{
    doGoBack();
}

void ExercisesView::doGoBack()
{
    if (!webAdapter)
        return;
    qCDebug(lcExercisesView).noquote()
            << logName("doGoBack") << maskCredentialsInText(webAdapter->getUrl());
    webAdapter->doGoBack();
}

void ExercisesView::slot_closeWindow()
{
    qCDebug(lcExercisesView).noquote() << logName("slot_closeWindow") + "[" + currentStep + "]";
    // The confirmation runs its own loop, in which this window may be closed.
    const QPointer<ExercisesView> self(this);
    if (!doConfirm() || !self)
        return;
    dragBar->setCloseBtnEnabled(true);
    Q_EMIT signal_close();
}

void ExercisesView::CloseWindow()
{
    qCDebug(lcExercisesView).noquote() << logName("CloseWindow");
    Q_EMIT signal_close();
}

// --- page requests ---------------------------------------------------------------------

void ExercisesView::echo(const QString &line)
{
    if (webAdapter)
        webAdapter->notifyJslog(line);
}

void ExercisesView::slot_exerciseStart(QString strcmd, bool bimagehave)
{
    echo(QStringLiteral("receive exerciseStart(%1,%2)")
                 .arg(strcmd, QString::number(bimagehave ? 1 : 0)));
    qCDebug(lcExercisesView).noquote() << logName("slot_exerciseStart");
    manager()->exercisesStart(strcmd, bimagehave);
}

void ExercisesView::slot_exerciseTeaching(QString strcmd)
{
    echo(QStringLiteral("receive exerciseTeaching(%1)").arg(strcmd));
    qCDebug(lcExercisesView).noquote() << logName("slot_exerciseTeaching");
    manager()->exercisesTeaching(strcmd);
}

void ExercisesView::slot_exercisesAnswerEnd(QString strcmd)
{
    echo(QStringLiteral("receive exercisesAnswerEnd(%1)").arg(strcmd));
    qCDebug(lcExercisesView).noquote() << logName("slot_exercisesAnswerEnd");
    manager()->exercisesAnswerEnd(strcmd);
}

void ExercisesView::slot_exerciseEnd()
{
    echo(QStringLiteral("receive exerciseEnd()"));
    qCDebug(lcExercisesView).noquote() << logName("slot_exerciseEnd");
    manager()->exercisesEnd();
}

void ExercisesView::slot_showGoBack()
{
    echo(QStringLiteral("receive showGoBac()"));
    qCDebug(lcExercisesView).noquote() << logName("slot_showGoBack");
    dragBar->showGoBack();
}

void ExercisesView::slot_hideGoBack()
{
    echo(QStringLiteral("receive hideGoBack()"));
    qCDebug(lcExercisesView).noquote() << logName("slot_hideGoBack");
    dragBar->hideGoBack();
}

void ExercisesView::slot_enableCloseBtn()
{
    echo(QStringLiteral("receive enableCloseBtn()"));
    dragBar->enableCloseBtn();
}

void ExercisesView::slot_disableCloseBtn()
{
    echo(QStringLiteral("receive disableCloseBtn()"));
    dragBar->disableCloseBtn();
}

void ExercisesView::slot_notifyRemainTime(int seconds)
{
    echo(QStringLiteral("receive notifyRemainTime(%1)").arg(seconds));
    manager()->notifyRemainTime(seconds);
}

void ExercisesView::slot_currentStep(QString step)
{
    echo(QStringLiteral("receive currentStep(%1)").arg(step));
    currentStep = step;
}

void ExercisesView::slot_hideRefreshBtn()
{
    echo(QStringLiteral("receive hideRefreshBtn()"));
    dragBar->hideRefreshBtn();
}

void ExercisesView::slot_showRefreshBtn()
{
    echo(QStringLiteral("receive showRefreshBtn()"));
    dragBar->showRefreshBtn();
}

void ExercisesView::slot_hideMaxResetBtn()
{
    echo(QStringLiteral("receive hideMaxResetBtn()"));
    dragBar->hideMaxResetBtn();
}

void ExercisesView::slot_showMaxResetBtn()
{
    echo(QStringLiteral("receive showMaxResetBtn()"));
    dragBar->showMaxResetBtn();
}

void ExercisesView::slot_showMinBtn(bool show)
{
    echo(QStringLiteral("receive showMinBtn(%1)").arg(show ? 1 : 0));
    dragBar->showMinBtn(show);
}

void ExercisesView::slot_showStudentSubmitOKToast()
{
    echo(QStringLiteral("receive showStudentSubmitToast()"));
    answerSent = true;
    manager()->showToast(UISettings::soleInstance()->getString(
            QStringLiteral("exercises_StudentSubmitOKToast")));
}

void ExercisesView::slot_showStudentSubmitFailToast()
{
    echo(QStringLiteral("receive showStudentSubmitFailToast()"));
    manager()->showToast(UISettings::soleInstance()->getString(
            QStringLiteral("exercises_StudentSubmitFailToast")));
}

void ExercisesView::slot_insertToScribble(QString strurl, QString strname)
{
    echo(QStringLiteral("receive insertToScribble(%1,%2)").arg(strurl, strname));
    if (strurl.size() <= 9) {
        qCWarning(lcExercisesView).noquote()
                << logName("slot_insertToScribble") << "error url, drop ,url=" + strurl;
        return;
    }
    Q_EMIT NotificationCenter::instance()->signal_scribbleInsertRemoteImage(strurl);
}

void ExercisesView::slot_resizeWindow(int width, int height)
{
    echo(QStringLiteral("receive resizewindow(%1,%2)")
                 .arg(QString::number(width), QString::number(height)));
    if (width < minimumWidth()) {
        qCDebug(lcExercisesView).noquote()
                << logName("slot_resizeWindow")
                << QStringLiteral("drop width(%1) < minwidth(%2)")
                           .arg(QString::number(width), QString::number(minimumWidth()));
        return;
    }
    if (height < minimumHeight()) {
        qCDebug(lcExercisesView).noquote()
                << logName("slot_resizeWindow")
                << QStringLiteral("drop height(%1) < minheight(%2)")
                           .arg(QString::number(height), QString::number(minimumHeight()));
        return;
    }
    qCDebug(lcExercisesView) << "ShowCefView::resizeWindow" << width << height;
    resize(UiHelper::boundedToScreen(this, QSize(width, height)));
    if (parentWidget())
        UiHelper::centerWindow(this, parentWidget());
}

// --- pictures --------------------------------------------------------------------------

QString ExercisesView::blackboardSnapshotPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return folder + QLatin1String("/blackboardforexercises.png");
}

void ExercisesView::slot_screenShot()
{
    echo(QStringLiteral("receive screenShot()"));
    qCDebug(lcExercisesView).noquote() << logName("slot_screenShot");
    const QString path = blackboardSnapshotPath();
    if (QFile::exists(path))
        QFile::remove(path);
    screenShotTimer->start(g_photoWaitMs);
    manager()->teacherSnapShotBlackBoard(path);
}

void ExercisesView::slot_screenShotTimerOut()
{
    slot_saveBlackboardend(QString());
}

void ExercisesView::slot_saveBlackboardend(QString path)
{
    if (!screenShotTimer->isActive()) {
        qCDebug(lcExercisesView).noquote()
                << logName("slot_saveBlackboardend") << "saveBlackboardend timeout";
        return;
    }
    screenShotTimer->stop();
    if (path.isEmpty()) {
        notifyjsPic(QString(), QString(), 0, 0);
        return;
    }
    const QSize size = imageSize(path);
    sendPicToServer(QStringLiteral("screenshot.png"), size.width(), size.height(), path);
}

void ExercisesView::slot_uploadPic(QString strName, QString path)
{
    const QSize size = imageSize(path);
    sendPicToServer(strName, size.width(), size.height(), path);
}

void ExercisesView::sendPicToServer(const QString &name, int width, int height, const QString &path)
{
    uploadTimer->start(g_photoWaitMs);
    exercisesSendPicToServer(name, width, height, path, this);
}

void ExercisesView::slot_uploadpicFinished(const QString &sendertag,
                                           const QString &filename,
                                           const QString &picurl,
                                           int width,
                                           int height)
{
    if (!webView || sendertag != kProvider || !uploadTimer->isActive())
        return;
    uploadTimer->stop();
    qCDebug(lcExercisesView).noquote()
            << logName("slot_uploadpicFinished") << "sendertag=" + sendertag
            << " filename=" + filename << " url=" + picurl << " width=" << width
            << " height=" << height;
    notifyjsPic(filename, picurl, width, height);
}

void ExercisesView::slot_uploadImageTimerOut()
{
    uploadTimer->stop();
    qCWarning(lcExercisesView).noquote() << logName("slot_uploadImageTimerOut");
    notifyjsPic(QString(), QString(), 0, 0);
}

void ExercisesView::notifyjsPic(const QString &name, const QString &picurl, int width, int height)
{
    if (webAdapter)
        webAdapter->photoUploaded(name, picurl, width, height);
}

void ExercisesView::slot_scanQRCodeUpload(QString picurl)
{
    qCDebug(lcExercisesView).noquote() << logName("slot_scanQRCodeUpload") << " filename=" + picurl;
    const QSize size = phoneUploadSize(picurl);
    notifyjsPic(QStringLiteral("scanQRcodeupload.png"), picurl, size.width(), size.height());
}

void ExercisesView::slot_showQRcode()
{
    if (qrCodeDialog)
        qrCodeDialog->closeFrame();
    qrCodeDialog = new QRCodeDisplayDialog(nullptr);
    setLevel(qrCodeDialog, windowlevel + 1);
    qrCodeDialog->loadPage(kProvider);
}

void ExercisesView::slot_showBig(QString strurl, QString strname, int width, int height)
{
    echo(QStringLiteral("receive showBig(%1,%2,%3,%4)")
                 .arg(strurl, strname, QString::number(width), QString::number(height)));
    deleteImageViewer();
    imageViewer = new SnapImageViewer(nullptr, strurl);
    setLevel(imageViewer, windowlevel + 1);
    qCDebug(lcExercisesView).noquote() << logName("slot_showBig") << "level" << windowlevel + 1;
    imageViewer->showImage(strurl, strname, width, height);
}

void ExercisesView::deleteImageViewer()
{
    if (!imageViewer)
        return;
    imageViewer->close();
    imageViewer->deleteLater();
    imageViewer = nullptr;
}

int ExercisesView::getWindowLevel() const
{
    qCDebug(lcExercisesView) << "ExercisesView::getWindowLevel windowlevel=" << windowlevel;
    return windowlevel;
}

// --- levels, painting, closing ---------------------------------------------------------

void ExercisesView::slot_applicationStateChanged(Qt::ApplicationState state)
{
    doApplicationStateChanged(state);
}

void ExercisesView::doApplicationStateChanged(Qt::ApplicationState state)
{
    qCDebug(lcExercisesView) << "ExercisesView::slot_applicationStateChanged"
                             << exercisesViewStateName(state);
    if (state == Qt::ApplicationInactive) {
        setLevel(this, 0);
        setLevel(imageViewer, 0);
    } else if (state == Qt::ApplicationActive) {
        setLevel(this, windowlevel);
        setLevel(imageViewer, windowlevel + 1);
    }
}

void ExercisesView::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void ExercisesView::resizeEvent(QResizeEvent *event)
{
    DialogBase::resizeEvent(event);
    if (imageViewer)
        imageViewer->update();
}

void ExercisesView::closeEvent(QCloseEvent *event)
{
    qCDebug(lcExercisesView) << "ExercisesView::closeEvent";
    slot_finished();
    if (webView) {
        if (!webView->is_closing())
            event->ignore();
        webView->close();
        webView = nullptr;
    }
    manager()->fromViewClose();
    // Hides the window; a refused first pass stays refused.
    QDialog::closeEvent(event);
    qCDebug(lcExercisesView) << "ExercisesView::closeEvent end";
}

void ExercisesView::slot_finished()
{
    ExercisesManager *exercises = manager();
    setLevel(exercises->getMainWindow(), 0);
    // The window keeps its parent: taking it away would hide the window, and
    // a hidden dialog accepts its close before the browser has closed.
    delete mask;
    exercises->removeDialogShown();
    qCDebug(lcExercisesView).noquote() << logName("slot_finished");
    Q_EMIT exercises->signal_showview();
}

// --- mask ------------------------------------------------------------------------------

ExercisesMask::ExercisesMask(QWidget *owner)
    : QLabel(owner)
{
    // A widget drawn inside the window it dims, never a window of its own:
    // without a compositing manager a translucent window over the room is
    // black, and one that was made a window and then put inside the room
    // stays a native child of another depth that the room's drawing cannot
    // reach (the room froze behind it, every frame an X error).
    hide();
    connect(qApp,
            &QGuiApplication::applicationStateChanged,
            this,
            &ExercisesMask::applicationStateChanged);
}

ExercisesMask::~ExercisesMask() = default;

void ExercisesMask::setWindowLevel(int windowLevel)
{
    if (windowLevel >= 2)
        m_level = windowLevel - 1;
}

void ExercisesMask::showMask()
{
    QWidget *owner = parentWidget();
    QWidget *ownerParent = owner ? owner->parentWidget() : nullptr;
    // The room around the owner; without a grandparent the owner's parent
    // itself is dimmed.
    QWidget *covered = owner;
    if (ownerParent)
        covered = ownerParent->parentWidget() ? ownerParent->parentWidget() : ownerParent;
    if (covered) {
        if (covered != owner)
            setParent(covered);
        setGeometry(covered->rect());
    }
    raise();
    show();
}

void ExercisesMask::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 153));
    painter.end();
    QLabel::paintEvent(event);
}

void ExercisesMask::applicationStateChanged(Qt::ApplicationState state)
{
    qCDebug(lcExercisesView) << "ExercisesMask::applicationStateChanged"
                             << exercisesViewStateName(state);
    if (state == Qt::ApplicationInactive)
        setLevel(parentWidget(), 0);
}

// --- confirmation ----------------------------------------------------------------------

ExercisesConfirmDialog *ExercisesConfirmDialog::createInst(QWidget *parent,
                                                           E_ConfirmDlgType type,
                                                           bool modal,
                                                           const QStringList &buttonTexts,
                                                           const QStringList &hintTexts)
{
    return new ExercisesConfirmDialog(parent, type, modal, buttonTexts, hintTexts);
}

int ExercisesConfirmDialog::exec()
{
    adjustSize();
    return DialogBase::exec();
}
