#pragma once

#include <QObject>
#include <QPointer>

class ResponderView;
class QWidget;

/*
 * The teacher's side of the quick-answer race: opens the panel, numbers the
 * races, sends "start" to the class when the panel's button is pressed, takes
 * the first "answer" of the current race as the winner and tells everybody
 * the "result" (a time-out sends one without a winner). A reset closes the
 * panel and, after a race, sends "close".
 *
 * The board writes the parent widget, the widget to centre on and whether a
 * new panel is raised over a shared screen before startResponderView(). The
 * panel deletes itself; the controller only watches it. GUI thread.
 */
class ResponderController : public QObject
{
    Q_OBJECT

public:
    explicit ResponderController(QObject *parent = nullptr);

    // Closes an open panel and opens a fresh, idle one.
    void startResponderView();
    // One received race command object (JSON text); only answers count.
    void processMessage(const QString &command);
    void reset();

    ResponderView *view() const;
    int currentResponderId() const { return m_currentResponderId; }
    bool isAnswered() const { return m_answered; }

    QWidget *m_parentWidget = nullptr;
    QWidget *m_centerWidget = nullptr;
    bool m_raiseWindow = false;

private Q_SLOTS:
    void slot_onStartResponder();
    void slot_onResponerTimeout();

private:
    QPointer<ResponderView> m_view;
    int m_currentResponderId = 0;
    bool m_answered = false;
};
