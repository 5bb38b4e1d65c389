#include "view/exercises/exercisesstudentview.h"

#include "controller/viewlayercontroller.h"
#include "modules/metricpost/metricpostmanager.h"
#include "view/common/uisettings.h"
#include "view/exercises/exercisescefwebadapter.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exercises/exercisesviewdragbar.h"
#include "view/exercises/photouploadwidagt.h"
#include "view/headview/dragedgebase.h"

#include <cefwebview.h>

#include <QLoggingCategory>
#include <QMetaEnum>
#include <QPointer>

namespace {

Q_LOGGING_CATEGORY(lcExercisesStudent, "classdesk.view.exercises.student")

QString exercisesStudentViewText(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

} // namespace

ExercisesStudentView::ExercisesStudentView(QWidget *parent)
    : ExercisesView(parent)
{
    qCDebug(lcExercisesStudent) << "ExercisesStudentView::ExercisesStudentView";
    initView();
}

ExercisesStudentView::~ExercisesStudentView() = default;

void ExercisesStudentView::initView()
{
    if (webAdapter)
        connect(webAdapter,
                &ExercisesCefWebAdapter::signal_photoUpload,
                this,
                &ExercisesStudentView::slot_photoUpload,
                Qt::QueuedConnection);
    dragBar->showMinBtn(false);
}

void ExercisesStudentView::slot_photoUpload()
{
    echo(QStringLiteral("receive photoUpload()"));
    qCDebug(lcExercisesStudent) << "ExercisesStudentView::slot_photoUpload";
    echo(QStringLiteral("receive photoUpload"));
    if (!photoWidget) {
        photoWidget = std::make_unique<photoUploadWidagt>(nullptr);
        photoWidget->setWindowLevel(getWindowLevel() + 1);
        connect(photoWidget.get(),
                &photoUploadWidagt::signal_doUploadPhoto,
                this,
                &ExercisesStudentView::slot_makephotoUploadEnd);
    }
    dragBar->showGoBack();
    dragBar->hideMaxResetBtn();
    dragBar->setCanDrag(false);
    dragEdge->setCanDrageEdge(false);
    coverPage();
}

void ExercisesStudentView::coverPage()
{
    if (!photoWidget || !webView)
        return;
    photoWidget->setFixedSize(webView->size());
    photoWidget->move(webView->mapToGlobal(QPoint(0, 0)));
    photoWidget->show();
}

void ExercisesStudentView::endMakephotoUpload()
{
    if (!photoWidget)
        return;
    dragBar->setCanDrag(true);
    dragEdge->setCanDrageEdge(true);
    dragBar->hideGoBack();
    dragBar->showMaxResetBtn();
    photoWidget->hide();
    // Its own finish button may be what brought us here.
    photoWidget.release()->deleteLater();
}

void ExercisesStudentView::slot_makephotoUploadEnd()
{
    slot_uploadPic(QStringLiteral("snapShot.png"), photoUploadWidagt::snapshotPath());
    endMakephotoUpload();
}

bool ExercisesStudentView::doConfirm()
{
    QMap<QString, QString> properties{
            {QStringLiteral("pagetype"), photoWidget ? QStringLiteral("2") : QStringLiteral("1")}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Exercises_Student_Shut"),
                                              properties);
    // Only an answer not yet sent is worth a question.
    if (!ExercisesManager::instance()->isTimerRun() || answerSent)
        return true;
    // A "close" from the room, or any of the manager's closeView() callers,
    // may delete this window, and the dialog with it, while the dialog runs.
    const QPointer<ExercisesStudentView> self(this);
    const QPointer<ExercisesConfirmDialog> dialog
            = ExercisesConfirmDialog::createInst(this, ConfirmDlg_OkCancel, true, {}, {});
    dialog->setText(exercisesStudentViewText("exercisesstudentclose_ConfirmMsg"));
    dialog->setOkText(exercisesStudentViewText("exercisesteacherclose_ConfirmOk"));
    dialog->setCancelText(exercisesStudentViewText("exercisesteacherclose_ConfirmCancel"));
    dialog->exec();
    if (!self || !dialog)
        return false;
    const bool cancelled = dialog->selectButton(QStringLiteral("cancel"));
    dialog->deleteLater();
    if (!cancelled)
        return true;
    dragBar->setCloseBtnEnabled(true);
    return false;
}

void ExercisesStudentView::showView(QWidget *parent, const QString &address)
{
    ExercisesView::showView(parent, address);
    ExercisesManager *manager = ExercisesManager::instance();
    if (!manager->getShowPhotoUpload())
        return;
    slot_photoUpload();
    manager->setShowPhotoUpload(false);
}

void ExercisesStudentView::refreshshowView(const QString &address)
{
    endMakephotoUpload();
    ExercisesView::refreshshowView(address);
}

void ExercisesStudentView::doGoBack()
{
    endMakephotoUpload();
    ExercisesView::doGoBack();
}

void ExercisesStudentView::doRefreshClicked()
{
    endMakephotoUpload();
    openUrl(url);
}

void ExercisesStudentView::doApplicationStateChanged(Qt::ApplicationState state)
{
    qCDebug(lcExercisesStudent) << "ExercisesView::slot_applicationStateChanged"
                                << QMetaEnum::fromType<Qt::ApplicationState>().valueToKey(state);
    ExercisesView::doApplicationStateChanged(state);
    if (state == Qt::ApplicationInactive) {
        ViewLayerController::setWindowLayerForMac(this, 0);
        if (photoWidget)
            photoWidget->claerindowLevel();
    } else if (state == Qt::ApplicationActive) {
        ViewLayerController::setWindowLayerForMac(this, getWindowLevel());
        if (photoWidget)
            photoWidget->setWindowLevel(0);
    }
}

void ExercisesStudentView::resizeEvent(QResizeEvent *event)
{
    ExercisesView::resizeEvent(event);
    coverPage();
}

void ExercisesStudentView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    coverPage();
}
