#pragma once

#include "adapter/recorderadapter/subwindowregistration.h"

#include <QFrame>

// The frame at the root of the floating frames: it can enter its window into
// the teacher's class recording.
class FrameBaseEx : public QFrame
{
    Q_OBJECT

public:
    explicit FrameBaseEx(QWidget *parent = nullptr);

    // Once, for a top-level window of the teacher: the class recording takes
    // the window in; withdrawn when the frame goes.
    void notifySubWindowCreate() { m_subWindow.registerWindow(this); }

    // The native ids of every window registered for the recording.
    static QSet<qulonglong> getSubWindowList() { return SubWindowRegistration::subWindows(); }

private:
    SubWindowRegistration m_subWindow;
};
