#pragma once

#include "view/dialog/dialogbase.h"

class QSlider;

/*
 * The volume slider pop-up (0..100): reports the value the user sets and,
 * with an engine that handles the machine's output volume, starts from it.
 * The plain form is a vertical slider above its anchor (below when there is
 * no room above). Closes when its window loses activation; deletes itself
 * once closed (after setup()). GUI thread.
 */
class VolumePopupView : public DialogBase
{
    Q_OBJECT

public:
    explicit VolumePopupView(QWidget *parent = nullptr);

    virtual void setup();
    // Nothing for a null anchor.
    virtual void show(const QWidget *anchor);
    // Sets the slider without emitting signal_volumeChanged.
    void setInitValue(int value);
    int value() const;

signals:
    void signal_volumeChanged(int volume);
    void signal_hide();

protected slots:
    void valueChanged(int value);

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    // The slider starts from the machine's output volume when the engine
    // handles it.
    void takeSystemVolume();
    void connectSlider();

    QSlider *m_slider = nullptr;
};

// The volume pop-up of the class room's header bar: a horizontal slider on a
// dark panel whose arrow points up at the button, 17 px below it.
class LuVolumePopupView : public VolumePopupView
{
    Q_OBJECT

public:
    using VolumePopupView::VolumePopupView;

    void setup() override;
    void show(const QWidget *anchor) override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
