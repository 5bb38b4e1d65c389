#pragma once

#include "view/common/basedragframeex.h"

#include <QBasicTimer>

/*
 * The dice window: one die face. roll() tumbles the die through random faces
 * and lands it on the given number. On the teacher's window a click on the
 * die asks for a roll (signal_rollRequested); the students' windows only
 * show. A tool window of its own that deletes itself when closed.
 */
class DiceDialog : public BaseDragFrameEx
{
    Q_OBJECT

public:
    static constexpr int tumbleFrames = 12;
    static constexpr int frameMs = 80;

    DiceDialog(QWidget *parent, bool roller);

    // number: 1 to 6.
    void roll(int number);
    bool isRolling() const { return m_framesLeft > 0; }
    // The face shown: 1 to 6.
    int face() const { return m_face; }
    void setFrameMs(int ms) { m_frameMs = ms; }

Q_SIGNALS:
    void signal_rollRequested();
    void signal_rollFinished(int number);

protected:
    void setSelfDefineLayout(QFrame *content) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void showFace(int face);

    bool m_roller = false;
    int m_face = 1;
    int m_target = 1;
    int m_framesLeft = 0;
    int m_frameMs = frameMs;
    QBasicTimer m_tumble;
    QWidget *m_die = nullptr;
};
