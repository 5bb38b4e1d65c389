#pragma once

#include "adapter/recorderadapter/subwindowregistration.h"

#include <QLabel>

// The label at the root of floating labels.
class LabelBase : public QLabel
{
    Q_OBJECT

public:
    explicit LabelBase(QWidget *parent = nullptr);

    // As FrameBaseEx::notifySubWindowCreate().
    void notifySubWindowCreate() { m_subWindow.registerWindow(this); }

private:
    SubWindowRegistration m_subWindow;
};
