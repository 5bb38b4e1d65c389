#pragma once

#include <QString>

class ExercisesView;
class QWidget;

// The normal exercise window the exercises manager opens for board with the
// command document, once its page has loaded (a warning when it does not
// load in a minute); null when the manager opened none.
ExercisesView *openExercisesWindow(QWidget *board, const QString &document);
