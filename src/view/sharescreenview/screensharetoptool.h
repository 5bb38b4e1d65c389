#pragma once

#include "view/sharescreenview/screensharecontrols.h"

#include <QPoint>
#include <QWidget>

class QFrame;
class QTimer;

/*
 * The floating bar of a screen or window share: computer sound, new share,
 * the class clock and end on a dark rounded background. Expanded it shows
 * every control; folded only a pull-down button, and the pointer entering
 * it expands it again. The controller places it. GUI thread.
 */
class ScreenshareTopTool : public QWidget
{
    Q_OBJECT

public:
    ScreenshareTopTool(QWidget *parent, bool computerSoundOffered);

    void setup();
    // The class clock runs from seconds; the label changes at the next tick.
    void setClassElapsedSeconds(int seconds);
    // Sets computer sound and announces it; nothing when it is not offered.
    void setMixSpeaker(bool on);
    // Expands or folds the bar around its centre; cancels a pending fold.
    void showTopTool(bool expand);
    ShareScreenButton *createButton(const QString &text);
    void updateComputerSoundIcon(bool on);
    bool isExpanded() const { return m_expanded; }

Q_SIGNALS:
    void signal_mixSpeaker(bool mixSpeeker);
    void signal_newScreenshare();
    void signal_closeScreenshare();

public Q_SLOTS:
    void slot_mixSpeakerClicked();
    void slot_newScreenshareClicked();
    void slot_closeClicked();
    void updateButtonImages();
    void slot_updateColockLabel();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;

private:
    bool m_dragging = false;
    QPoint m_pressPos;
    bool m_expanded = false;
    // Mouse drags move the bar; nothing switches it on yet, so the
    // controller alone places the bar.
    bool m_movable = false;
    QFrame *m_background = nullptr;
    ScreenshareControls m_controls;
    const bool m_computerSoundOffered;
    bool m_computerSoundOn = false;
    QTimer *m_clockTimer = nullptr;
    int m_elapsedSeconds = 0;
    // Folds the bar when it fires; nothing starts it yet.
    int m_collapseTimerId = 0;
};
