#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <vector>

class QThread;

/*
 * Log-ins waiting for the broker to take their new tokens, served in
 * batches on a thread of its own: one publication (the broker's files
 * written anew and reloaded) for every log-in that came while the one
 * before ran, so that a burst of log-ins costs a few reloads, not one each.
 */
class BrokerLogins
{
public:
    // Run on the batches' thread: true once the broker takes every token
    // kept before the call.
    using Publish = std::function<bool()>;
    // Called on the batches' thread, with whether the broker took the token.
    using Done = std::function<void(bool known)>;

    explicit BrokerLogins(Publish publish);
    // Log-ins still waiting are told false.
    ~BrokerLogins();

    BrokerLogins(const BrokerLogins &) = delete;
    BrokerLogins &operator=(const BrokerLogins &) = delete;

    // Any thread; the token must be kept before.
    void whenKnown(Done done);

private:
    void run();

    Publish m_publish;
    QMutex m_mutex;
    QWaitCondition m_arrived;
    std::vector<Done> m_waiting;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};
