#pragma once

#include "view/dialog/dialogbase.h"

#include <QString>

/*
 * The small exercise window docked over the student's whiteboard, run
 * modally by the exercises manager. Only what the manager drives stands
 * here so far; the window itself comes with its own tool.
 */
class ExercisesSmallView : public DialogBase
{
    Q_OBJECT

public:
    explicit ExercisesSmallView(QWidget *parent, bool transparent = true);

    virtual void openUrl(const QString &url) { Q_UNUSED(url) }
    // Opens the current address again.
    virtual void reload() {}
    // Failed page loads are counted again from 0.
    virtual void resetRetryCount() {}
    // Places the window again over the whiteboard.
    virtual void resizeMovePos() {}
    // Runs modally while the exercises manager lets it be the shown dialog;
    // returns when it closes, or at once when another dialog is shown.
    void run();

Q_SIGNALS:
    void signal_showPhotoUpload();
    void signal_showResult();
};
