#pragma once

#include <QObject>
#include <QTest>
#include <QVariant>

/*
 * Records a signal's calls on the thread the spy lives in. A QSignalSpy
 * records a signal from another thread at once, on that thread: a wait() that
 * starts after the signal came misses it, and reading the spy races with the
 * sender. This spy hears the signal queued, as a GUI-thread listener does.
 */
class GuiSpy : public QObject
{
public:
    // The sender may be of a class derived from the signal's.
    template<typename Object, typename Sender, typename... Args>
    GuiSpy(Object *sender, void (Sender::*signal)(Args...))
    {
        connect(sender, signal, this, [this](Args... args) {
            m_calls.append(QVariantList{QVariant::fromValue(args)...});
        });
    }

    int count() const { return m_calls.size(); }
    QVariantList at(int index) const { return m_calls.at(index); }
    // Waits until the signal has come count times in all.
    bool waitForCount(int count, int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] { return m_calls.size() >= count; }, timeoutMs);
    }
    // Waits for one more call than now.
    bool waitForNext(int timeoutMs = 30000) { return waitForCount(count() + 1, timeoutMs); }

private:
    QList<QVariantList> m_calls;
};
