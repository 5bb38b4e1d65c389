#pragma once

#include "utils/safesingleton.h"

#include <QList>
#include <QObject>
#include <QPointer>

class FrameBase;
class QWidget;

/*
 * Keeps the floating frames in step with the main window: they hide while it
 * is minimised or hidden, and come back, as far as each wants to be seen,
 * when it returns. Registration is done by FrameBase itself. GUI thread.
 */
class FrameManager : public QObject, public ns_utils::SafeSingleton<FrameManager>
{
    Q_OBJECT

public:
    FrameManager();

    // Follows this main window from now on.
    void Initialize(QWidget *mainWindow);
    // Forgets the main window and every registered frame.
    void Deinitialize();

    void RegisterFrame(FrameBase *frame);
    void UnregisterFrame(FrameBase *frame);

    // Shows (as far as each frame wants) or hides every registered frame.
    void UpdateVisible(bool visible);

    bool isMainWindowMinimized() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onApplicationStateChanged(Qt::ApplicationState state);

    QPointer<QWidget> m_mainWindow;
    QList<FrameBase *> m_frames;
};
