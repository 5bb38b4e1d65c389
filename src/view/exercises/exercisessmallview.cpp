#include "view/exercises/exercisessmallview.h"

#include "utils/viewutility/translucency.h"
#include "view/common/toasttipmanager.h"
#include "view/exercises/exercisesmanager.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <cefwebview.h>
#include <cefwebviewosr.h>

#include <QCloseEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcExercisesSmall, "classdesk.view.exercises.small")

int g_retryDelayMs = 1000;
constexpr int kExercisesSmallViewFailedToastMs = 5000;

} // namespace

int ExercisesSmallView::instances = 0;

// --- bridge ----------------------------------------------------------------------------

ExercisesMinWebAdapter::ExercisesMinWebAdapter(CefWebView *view)
    : ExercisesCefWebAdapter(view)
{
    // Again now that showResult exists as well.
    RegisterJsObject(QStringLiteral("webAdapter"));
}

void ExercisesMinWebAdapter::showResult()
{
    qCDebug(lcExercisesSmall) << "fun="
                              << "showResult";
    Q_EMIT signal_showResult();
}

// --- window ----------------------------------------------------------------------------

ExercisesSmallView::ExercisesSmallView(QWidget *parent, bool transparent)
    : DialogBase(parent)
    , transparent(transparent)
    , index(++instances)
{
    qCDebug(lcExercisesSmall) << "ExercisesSmallView::ExercisesSmallView" << index;
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(false);
    if (transparent)
        translucency::makeTranslucent(this, translucency::Fallback::Background);
}

ExercisesSmallView::~ExercisesSmallView()
{
    qCDebug(lcExercisesSmall) << "ExercisesSmallView::~ExercisesSmallView" << index;
}

int ExercisesSmallView::retryDelayMs()
{
    return g_retryDelayMs;
}

void ExercisesSmallView::setRetryDelayMs(int milliseconds)
{
    g_retryDelayMs = milliseconds;
}

void ExercisesSmallView::initView()
{
    layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    createWebView();
}

void ExercisesSmallView::createWebView()
{
    webView = transparent ? new CefWebViewOsr(this) : new CefWebView(this);
    if (transparent)
        webView->setTransparent(true);
    webView->setup(new ExercisesMinWebAdapter(webView));
    webAdapter = qobject_cast<ExercisesMinWebAdapter *>(webView->api_adapter());
    webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(webView);
    layout->setContentsMargins(4, 4, 4, 4);

    connect(webAdapter,
            &CefWebAdapter::signal_loadSuccess,
            this,
            &ExercisesSmallView::onLoadedPage);
    connect(webView, &CefWebView::loadFinished, this, &ExercisesSmallView::onPageLoadFinished);
    // Also the browser's own close, which ends the dialog's (see closeEvent).
    connect(webAdapter,
            &CefWebAdapter::signal_closeWindow,
            this,
            &ExercisesSmallView::windowCloseRequested);
    connect(webAdapter, &CefWebAdapter::signal_retry, this, &ExercisesSmallView::reload);
    connect(webAdapter,
            &ExercisesCefWebAdapter::signal_photoUpload,
            this,
            &ExercisesSmallView::slot_photoUpload,
            Qt::QueuedConnection);
    connect(webAdapter,
            &ExercisesMinWebAdapter::signal_showResult,
            this,
            &ExercisesSmallView::slot_showResult,
            Qt::QueuedConnection);
}

void ExercisesSmallView::disconnectPage()
{
    if (webAdapter)
        disconnect(webAdapter, nullptr, this, nullptr);
    webAdapter = nullptr;
    if (webView) {
        disconnect(webView, nullptr, this, nullptr);
        delete webView;
    }
}

void ExercisesSmallView::openUrl(const QString &address)
{
    if (!webView)
        initView();
    url = address;
    loaded = false;
    if (webAdapter)
        webAdapter->load(address);
}

void ExercisesSmallView::reload()
{
    qCCritical(lcExercisesSmall) << "ExercisesMinView::reload" << index;
    if (webAdapter && !url.isEmpty())
        openUrl(url);
}

void ExercisesSmallView::run()
{
    ExercisesManager *manager = ExercisesManager::instance();
    if (!manager->setDialogShown(this))
        return;
    movePos();
    // The teacher's hand-out opens it, whichever program the student is in.
    execWithoutTakingFocus();
    manager->removeDialogShown();
}

void ExercisesSmallView::movePos()
{
    placeOver(ExercisesManager::instance()->getWhiteBoardPanel());
}

void ExercisesSmallView::placeOver(const QWidget *panel)
{
    if (!panel) {
        qCWarning(lcExercisesSmall) << "ExercisesSmallView::movePos no whiteboard panel";
        return;
    }
    const QPoint corner = panel->mapToGlobal(QPoint(0, 0));
    const QRect placed(
            corner.x(), corner.y() + panel->height() - viewHeight, panel->width(), viewHeight);
    qCDebug(lcExercisesSmall) << "ExercisesSmallView::movePos" << panel->geometry() << placed;
    setFixedSize(placed.size());
    setGeometry(placed);
    if (webView)
        webView->setGeometry(0, 0, placed.width(), viewHeight);
}

void ExercisesSmallView::resizeMovePos()
{
    movePos();
    retryCount = 0;
    reload();
}

void ExercisesSmallView::onLoadedPage()
{
    loaded = true;
}

void ExercisesSmallView::onPageLoadFinished(bool ok)
{
    if (ok) {
        qCDebug(lcExercisesSmall) << "OnlineTest:ExercisesMinView page load succeed: " << index;
        return;
    }
    if (retryCount < maxRetries) {
        qCWarning(lcExercisesSmall) << "ExercisesMinView page load failed, retry" << index;
        ++retryCount;
        QTimer::singleShot(g_retryDelayMs, this, &ExercisesSmallView::reload);
        return;
    }
    qCCritical(lcExercisesSmall) << "ExercisesMinView-onPageLoadFailed";
    ToastTipManager::instance()->makeToast(ToastTip_Auto,
                                           QStringLiteral("exercisesminopenfailed"),
                                           kExercisesSmallViewFailedToastMs,
                                           nullptr);
    close();
}

void ExercisesSmallView::windowCloseRequested()
{
    close();
}

void ExercisesSmallView::showWindow(QString type)
{
    if (type == QLatin1String("show"))
        show();
    else if (type == QLatin1String("hide"))
        hide();
    else
        qCWarning(lcExercisesSmall) << "ExercisesMinView::showWindow invaid param";
}

void ExercisesSmallView::onLoadNewPage(QString address)
{
    disconnectPage();
    createWebView();
    openUrl(address);
}

void ExercisesSmallView::onCloseButtonClicked(bool)
{
    qCDebug(lcExercisesSmall) << "ExercisesMinView::onCloseButtonClicked:" << index;
    close();
}

void ExercisesSmallView::slot_showResult()
{
    qCDebug(lcExercisesSmall) << "ExercisesSmallView::slot_showResult";
    Q_EMIT signal_showResult();
    close();
}

void ExercisesSmallView::slot_photoUpload()
{
    qCDebug(lcExercisesSmall) << "ExercisesSmallView::slot_photoUpload";
    Q_EMIT signal_showPhotoUpload();
    close();
}

void ExercisesSmallView::handBackTheFocus()
{
    // Opened without the focus, the bar has it from the student's click
    // alone: gone, the window manager would give it to the window that had
    // it before, often another program, and the exercise window the
    // student's choice opens next would open behind that program.
    if (isActiveWindow() && parentWidget())
        parentWidget()->window()->activateWindow();
}

void ExercisesSmallView::closeEvent(QCloseEvent *event)
{
    if (!webView || webView->is_closing()) {
        Q_EMIT signal_closed();
        event->accept();
        handBackTheFocus();
        DialogBase::closeEvent(event);
        return;
    }
    event->ignore();
    webView->close();
}
