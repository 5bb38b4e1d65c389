#pragma once

#include "view/common/framebase.h"

#include <QStringList>

class QPushButton;

/*
 * The student's answer button over the class room: a transparent widget
 * over the whole of its parent widget (the main window unless given). Shown, the button counts "3",
 * "2", "1" at one-second steps and then turns live; a click disables it and emits
 * signal_clickAnswer. The window closes itself (and is deleted) when the answer window given by
 * setCloseTimeOut() ends. GUI thread.
 */
class StudentResponderView : public FrameBase
{
    Q_OBJECT

public:
    // The button's stages: the countdown's "3", "2", "1", live, answered.
    enum Stage { Stage_Three = 0, Stage_Two, Stage_One, Stage_Live, Stage_Answered };

    explicit StudentResponderView(QWidget *parent);

    void setupView();
    // Restarts the countdown from "3" and shows the window over its parent.
    void showView();
    void closeView();
    // Closes the window after that many seconds; a running close timer is kept.
    void setCloseTimeOut(int seconds);
    // Stages outside 0..4 are ignored.
    void changeBtnImage(int stage);

    int stage() const { return m_stage; }
    QPushButton *answerButton() const { return m_answerButton; }
    // The countdown's step and the unit of the answer window; tests scale them.
    void setSecondMs(int ms) { m_secondMs = ms; }

Q_SIGNALS:
    void signal_clickAnswer();

protected:
    void timerEvent(QTimerEvent *event) override;

private Q_SLOTS:
    void slot_onClickAnswer();

private:
    void stopTimers();

    QWidget *m_parentWidget = nullptr;
    QPushButton *m_answerButton = nullptr;
    int m_tickTimerId = 0;
    int m_closeTimerId = 0;
    int m_closeTimeOut = 15;
    int m_tickCount = 0;
    int m_stage = -1;
    int m_secondMs = 1000;
    QStringList m_normalImages;
    QStringList m_hoverImages;
};
