#include "exerciseswindow.h"

#include "view/exercises/exercisescefwebadapter.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exercises/exercisesview.h"

#include <QApplication>
#include <QSignalSpy>

ExercisesView *openExercisesWindow(QWidget *board, const QString &document)
{
    ExercisesManager::instance()->showView(board, document, true);
    ExercisesView *shown = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *view = qobject_cast<ExercisesView *>(window); view && view->isVisible())
            shown = view;
    }
    if (!shown)
        return nullptr;
    QSignalSpy loaded(shown->pageAdapter(), &CefWebAdapter::signal_loadSuccess);
    if (!loaded.wait(60000))
        qWarning("the exercise page did not load");
    return shown;
}
