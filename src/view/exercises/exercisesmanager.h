#pragma once

#include <QObject>

class QWidget;

// The exercises controller, one per run: its in-class session module and the
// exercise views. The class board drives its session set-up and closes its
// views; the exercises themselves come with their own tools.
class ExercisesManager : public QObject
{
    Q_OBJECT

public:
    static ExercisesManager *instance()
    {
        static ExercisesManager manager;
        return &manager;
    }

    void createImSession() {}
    void registeImSession() {}
    void unRegisteImSession() {}
    void doConnectExternal(QWidget *board) { Q_UNUSED(board) }
    void doDisConnectExternal(QWidget *board) { Q_UNUSED(board) }
    // Keeps the small exercise view over the board's content area.
    void resizeSmallView() {}
    void closeView() {}
    // Sends a participant who joins the last exercise message again. Not
    // built yet: no exercise runs.
    void reSendLastMsg(const QString &userId) { Q_UNUSED(userId) }

    // The exercise pages over board, normal (full-size) or small. Not built
    // yet: no page shows.
    void setMinViewContainerFrame(QWidget *frame) { Q_UNUSED(frame) }
    void showStartView(QWidget *board, const QString &cmd, bool bHaveImage)
    {
        Q_UNUSED(board)
        Q_UNUSED(cmd)
        Q_UNUSED(bHaveImage)
    }
    void showView(QWidget *board, const QString &cmd, bool normal)
    {
        Q_UNUSED(board)
        Q_UNUSED(cmd)
        Q_UNUSED(normal)
    }
    void showAnswerEndView(QWidget *board, const QString &cmd, bool normal)
    {
        Q_UNUSED(board)
        Q_UNUSED(cmd)
        Q_UNUSED(normal)
    }
    void showCorrectView(QWidget *board, const QString &cmd, bool normal)
    {
        Q_UNUSED(board)
        Q_UNUSED(cmd)
        Q_UNUSED(normal)
    }
    // Stops the running exercise's answer countdown.
    void stopTimer() {}

Q_SIGNALS:
    void signal_makePhoto();
    // The photo answer's camera picture: its size, or 0 x 0 when it is done.
    void signal_primaryCameraResolution(int width, int height);
};
