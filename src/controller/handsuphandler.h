#pragma once

#include <QObject>

class QTimerEvent;

/*
 * A student's raised hand: press raises it, release lowers it, and with a
 * keep time the hand stays up for that long after the last press whatever
 * releases come in between. The own user's state in the user registry follows
 * the hand. One per owner; GUI thread.
 */
class HandsUpHandler : public QObject
{
    Q_OBJECT

public:
    // keepTimeMs 0 or less: the hand goes down on release.
    explicit HandsUpHandler(int keepTimeMs, QObject *parent = nullptr);
    ~HandsUpHandler() override;

    // Multiplies every keep time from now on; tests shorten it, the product
    // keeps 1.
    static void setKeepTimeScale(double scale);

    void press();
    void release();
    // Sets the hand without touching a running keep time.
    void setHandup(bool raised);
    // Lowers the hand quietly and stops the keep time.
    void reset();
    void stopKeepingTimer();

    bool isRaised() const { return m_raised; }

public slots:
    // Announces a raised hand again.
    void onPressed();

signals:
    void signal_handsUp(bool raised);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    static void setOwnHandup(bool raised);

    bool m_raised = false;
    const int m_keepTimeMs;
    int m_keepTimerId = 0;
};
