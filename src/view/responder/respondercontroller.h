#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class ResponderPanel;
class QWidget;

/*
 * The teacher's responder: a quick-answer race among the students. The
 * panel's start button opens a round ("start" with a new id and the time-out
 * to the room); the first "answer" to that round wins and everybody gets the
 * "result"; when the time runs out the "result" names nobody. A round that
 * is reset while it runs is closed for the students ("close").
 *
 * The board sets the parent widget, the widget the panel is centred on and
 * whether a new panel is raised above a shared screen. GUI thread.
 */
class ResponderController : public QObject
{
    Q_OBJECT

public:
    static constexpr int timeoutSeconds = 10;

    explicit ResponderController(QObject *parent = nullptr);
    ~ResponderController() override;

    void setParentWidget(QWidget *widget) { m_parentWidget = widget; }
    void setCenterWidget(QWidget *widget) { m_centerWidget = widget; }
    void setRaiseWindow(bool raise) { m_raiseWindow = raise; }

    // Closes an open panel (ending its round) and opens a fresh one.
    void startResponderView();
    // The panel's start button: a new round.
    void startRound();
    // A received "responder" command; senderId: who sent it (empty when
    // the channel named nobody). Only answers are taken.
    void processMessage(const QString &msg, const QString &senderId = QString());
    // Ends a running round for the students and closes the panel.
    void reset();

    ResponderPanel *panel() const;
    bool isRoundRunning() const { return m_roundRunning; }
    // The round's time-out in ms; tests shorten it.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    void showReady();
    void finishRound(const QString &winnerId, const QString &winnerName);
    void abortRound();
    void closePanel();

    QPointer<QWidget> m_parentWidget;
    QPointer<QWidget> m_centerWidget;
    bool m_raiseWindow = false;
    QPointer<ResponderPanel> m_panel;
    int m_roundId = 0;
    bool m_roundRunning = false;
    int m_timeoutMs = timeoutSeconds * 1000;
    QTimer m_timeout;
    QElapsedTimer m_roundClock;
};
