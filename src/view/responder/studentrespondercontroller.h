#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPointer>

class ResponderPanel;
class QWidget;

/*
 * The student's side of the responder: the teacher's "start" shows the
 * answer button with a countdown, pressing it answers the teacher, the
 * "result" tells who won (a toast) and ends the round, as do "close" and
 * "timeout". The board sets the parent widget and the widget the panel is
 * centred on, and hands in the teacher's commands. GUI thread.
 */
class StudentResponderController : public QObject
{
    Q_OBJECT

public:
    static constexpr int resultToastMs = 3000;

    explicit StudentResponderController(QObject *parent = nullptr);
    ~StudentResponderController() override;

    void setParentWidget(QWidget *widget) { m_parentWidget = widget; }
    void setCenterWidget(QWidget *widget) { m_centerWidget = widget; }
    // A "responder" command from the teacher; ignored without a current user.
    void processResponderCmd(const QString &msg);
    // The answer button.
    void answer();
    // Ends the round on this side.
    void reset();

    ResponderPanel *panel() const;
    int secondsLeft() const { return m_secondsLeft; }
    // The countdown's tick; tests shorten it.
    void setTickMs(int ms) { m_tickMs = ms; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void startRound(int id, int timeout, const QString &teacherId);
    void showResult(int id, const QString &winnerId, const QString &winnerName);
    void showCountdown();
    void closePanel();

    QPointer<QWidget> m_parentWidget;
    QPointer<QWidget> m_centerWidget;
    QPointer<ResponderPanel> m_panel;
    int m_roundId = 0;
    QString m_teacherId;
    int m_secondsLeft = 0;
    bool m_answered = false;
    int m_tickMs = 1000;
    QBasicTimer m_tick;
};
