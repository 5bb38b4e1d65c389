#pragma once

#include "view/common/basedragframe.h"

class QLabel;
class QPushButton;

/*
 * The teacher's quick-answer panel: a title, a hint and one button. It holds
 * the race state (idle or in process), the race's start time and the
 * teacher's time-out: the button starts a race (signal_startResponder), the
 * first valid answer ends it with a winner (firstStudentAck) and the
 * time-out without one (signal_responderTimeOut). The close button is hidden
 * while a race runs. Deletes itself when closed. GUI thread.
 */
class ResponderView : public BaseDragFrame
{
    Q_OBJECT

public:
    enum State { Responser_Idle = 0, Responser_Process = 1 };

    explicit ResponderView(QWidget *parent);
    ~ResponderView() override;

    void setSelfDefineLayout(QFrame *content) override;

    // Shows the winner; only while a race runs and with a name.
    void firstStudentAck(const QString &username);
    // Closes the panel.
    void reset();

    int state() const { return m_state; }
    // Ms since the epoch when the race started; 0 outside a race.
    qint64 startTime() const { return m_startTime; }
    QString titleText() const;
    QString hintText() const;
    QPushButton *button() const { return m_button; }
    // The race's time-out; tests shorten it.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

Q_SIGNALS:
    void signal_startResponder();
    void signal_responderTimeOut();

protected:
    void timerEvent(QTimerEvent *event) override;

private Q_SLOTS:
    void slot_onClickOptBtn(bool checked);

private:
    void showResult(const QString &hint);
    QString logName(const char *function) const;

    QLabel *m_titleLabel = nullptr;
    QLabel *m_hintLabel = nullptr;
    QPushButton *m_button = nullptr;
    int m_state = Responser_Idle;
    qint64 m_startTime = 0;
    int m_timeoutTimerId = 0;
    int m_timeoutMs;
};
