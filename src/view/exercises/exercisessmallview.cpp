#include "view/exercises/exercisessmallview.h"

#include "view/exercises/exercisesmanager.h"

ExercisesSmallView::ExercisesSmallView(QWidget *parent, bool transparent)
    : DialogBase(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(false);
    if (transparent)
        setAttribute(Qt::WA_TranslucentBackground);
}

void ExercisesSmallView::run()
{
    ExercisesManager *manager = ExercisesManager::instance();
    if (!manager->setDialogShown(this))
        return;
    exec();
    manager->removeDialogShown();
}
