#pragma once

#include "view/common/framebase.h"

class QPushButton;

/*
 * The teacher's two-button switch between free placement of the seats
 * floated over the board ("Free", dragged by hand) and their automatic
 * arrangement ("Adaptive"). It floats over the lower middle of the board
 * while students are on stage, hides itself five seconds after it was last
 * shown, left or dropped on, remembers the choice per class in the user's
 * local data, and announces every change on NotificationCenter
 * (signal_AutoAdjustLayoutStatuChange) for the teacher board to tell the
 * students. GUI thread; the teacher board makes one over the main window.
 */
class AutoLayoutView : public FrameBase
{
    Q_OBJECT

public:
    explicit AutoLayoutView(QWidget *parent);

    // Builds the panel with its two buttons, hidden, in the stored mode.
    void setup();
    // Takes the stored mode of the current class (free when none is stored)
    // and selects its button; announces nothing.
    void initStatus();
    void setAutoAdjust(bool on);
    bool getIsAutoAdjustOn() const { return m_isAutoAdjust; }
    // Shows the switch in a one-to-N or small class for five seconds.
    void showView();
    // Tests shorten the hide delay by this factor.
    void setTimeScale(double scale) { m_timeScale = scale; }

public Q_SLOTS:
    void slot_AutoLayoutClick();

private Q_SLOTS:
    void slot_FreeLayoutClick();
    void slot_FloatPreviewStatusChange(bool dragging);

protected:
    void timerEvent(QTimerEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void styleButtons();
    void storeMode(bool autoAdjust);
    void restartHideTimer();
    void stopHideTimer();

    QPushButton *m_freeButton = nullptr;
    QPushButton *m_autoButton = nullptr;
    bool m_isAutoAdjust = false;
    int m_hideTimerId = 0;
    bool m_dragging = false;
    double m_timeScale = 1.0;
};
