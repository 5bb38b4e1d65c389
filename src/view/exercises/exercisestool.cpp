#include "view/exercises/exercisestool.h"

#include "classtools/classtoolregistry.h"
#include "notificationcenter.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exploreframe/toolcasepopup.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcExercisesTool, "classdesk.exercises.tool")

namespace {

// The tool case places the exercises itself.
const bool kExercisesKindRegistered
        = ClassToolRegistry::add({ToolName::exercises, {}, {}, [](QObject *parent) -> ClassTool * {
                                      return new ExercisesTool(parent);
                                  }});

QWidget *board(ClassToolHost &host)
{
    return host.toolArea(ClassToolArea::Board);
}

} // namespace

void ExercisesTool::openForTeacher(ClassToolHost &host)
{
    Q_EMIT NotificationCenter::instance()->signal_onTrigStudentModelDlg();
    ExercisesManager *exercises = ExercisesManager::instance();
    exercises->setMinViewContainerFrame(host.toolWindowParent());
    exercises->showView(board(host), QString(), true);
}

void ExercisesTool::receive(ClassToolHost &host, const QString &type, const QString &command)
{
    Q_UNUSED(host)
    qCInfo(lcExercisesTool).noquote()
            << "ExercisesTool: no dispatched message is the exercises':" << type << command;
}

void ExercisesTool::start(ClassToolHost &host, const QString &command, bool withImage)
{
    ExercisesManager::instance()->showStartView(board(host), command, withImage);
}

void ExercisesTool::showTeaching(ClassToolHost &host, const QString &command)
{
    ExercisesManager *exercises = ExercisesManager::instance();
    exercises->stopTimer();
    exercises->showView(board(host), command, true);
}

void ExercisesTool::showAnswerEnd(ClassToolHost &host, const QString &command)
{
    ExercisesManager *exercises = ExercisesManager::instance();
    exercises->stopTimer();
    exercises->showAnswerEndView(board(host), command, true);
}

void ExercisesTool::showCorrectAnswer(ClassToolHost &host, const QString &command)
{
    ExercisesManager *exercises = ExercisesManager::instance();
    exercises->stopTimer();
    exercises->showCorrectView(board(host), command, true);
}

void ExercisesTool::closeWindows()
{
    ExercisesManager::instance()->closeView();
}
