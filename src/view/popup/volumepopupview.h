#pragma once

#include "view/dialog/dialogbase.h"

/*
 * The volume slider pop-up (0..100). For now it shows nothing and never
 * reports a value; the slider comes with the pop-ups. Deletes itself when
 * closed.
 */
class VolumePopupView : public DialogBase
{
    Q_OBJECT

public:
    explicit VolumePopupView(QWidget *parent = nullptr);

    virtual void setup() {}
    virtual void show(const QWidget *) {}
    // Sets the slider without emitting signal_volumeChanged.
    void setInitValue(int) {}

signals:
    void signal_volumeChanged(int volume);
    void signal_hide();
};

// The volume pop-up in the class room's look.
class LuVolumePopupView : public VolumePopupView
{
    Q_OBJECT

public:
    using VolumePopupView::VolumePopupView;
};
