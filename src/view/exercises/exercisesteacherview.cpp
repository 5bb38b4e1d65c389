#include "view/exercises/exercisesteacherview.h"

#include "model/statelocalsaver.h"
#include "modules/metricpost/metricpostmanager.h"
#include "utils/json.h"
#include "view/exercises/exercisescefwebadapter.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exercises/exercisesviewdragbar.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcExercisesTeacher, "classdesk.view.exercises.teacher")

const QString kPageCreateKey = QStringLiteral("pagecreate");
const QString kPageCreate = QStringLiteral("page=create");

} // namespace

ExercisesTeacherView::ExercisesTeacherView(QWidget *parent)
    : ExercisesView(parent)
{
    qCDebug(lcExercisesTeacher) << "ExercisesTeacherView::ExercisesTeacherView";
    initView();
}

void ExercisesTeacherView::initView()
{
    dragBar->showMinBtn(true);
    connect(dragBar,
            &ExercisesViewDragBar::signal_minClicked,
            this,
            &ExercisesTeacherView::slot_minClicked);
    if (webAdapter)
        connect(webAdapter,
                &ExercisesCefWebAdapter::signal_exerciseCorrectAnswer,
                this,
                &ExercisesTeacherView::slot_exerciseCorrectAnswer,
                Qt::QueuedConnection);
}

QMap<QString, QString> ExercisesTeacherView::pageTypeProperties(const QString &address)
{
    QMap<QString, QString> properties;
    if (address.contains(kPageCreate))
        properties.insert(QStringLiteral("pagetype"), QStringLiteral("2"));
    else if (address.contains(QLatin1String("page=list")))
        properties.insert(QStringLiteral("pagetype"), QStringLiteral("1"));
    else if (address.contains(QLatin1String("page=detail")))
        properties.insert(QStringLiteral("pagetype"), QStringLiteral("3"));
    return properties;
}

void ExercisesTeacherView::slot_minClicked()
{
    QMap<QString, QString> properties = pageTypeProperties(url);
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Exercises_Minimize"), properties);
    const QString address = url;
    auto minimise = [this, address](int remaining) {
        ExercisesManager::instance()->setShowMinView(remaining, address);
        Q_EMIT signal_close();
    };
    if (webAdapter)
        webAdapter->getRemainTime(this, minimise);
    else
        minimise(0);
}

bool ExercisesTeacherView::doConfirm()
{
    QMap<QString, QString> properties = pageTypeProperties(url);
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Exercises_Shut"), properties);
    StateLocalSaver::saveDataBindCourse(kPageCreateKey, QString(), false);
    return true;
}

void ExercisesTeacherView::afterUrlChanged()
{
    StateLocalSaver::saveDataBindCourse(
            kPageCreateKey, url.contains(kPageCreate) ? kPageCreate : QString(), false);
}

QString ExercisesTeacherView::AddAfterUrl()
{
    // Showing asks this while the new window has no address yet, so it
    // appends nothing and an exercise opens on the page the manager names.
    if (!url.contains(kPageCreate))
        return url;
    const QString stored = StateLocalSaver::getDataBindCourse(kPageCreateKey);
    if (stored.isEmpty())
        return QString();
    return (url.indexOf(QLatin1String("?lang=")) > 0 ? QStringLiteral("&") : QStringLiteral("?"))
           + stored;
}

void ExercisesTeacherView::slot_exerciseCorrectAnswer(QString strcmd)
{
    echo(QStringLiteral("receive exerciseCorrectAnswer(%1)").arg(strcmd));
    const QString studentId = Json(strcmd).getString(QStringLiteral("studentId"));
    if (studentId.isEmpty()) {
        qCWarning(lcExercisesTeacher) << "student id is empty";
        return;
    }
    ExercisesManager::instance()->exerciseCorrectAnswer(strcmd, studentId);
}
