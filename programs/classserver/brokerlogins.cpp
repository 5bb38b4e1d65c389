#include "brokerlogins.h"

#include <QMutexLocker>
#include <QThread>

BrokerLogins::BrokerLogins(Publish publish)
    : m_publish(std::move(publish))
    , m_thread(QThread::create([this] { run(); }))
{
    m_thread->setObjectName(QStringLiteral("broker log-ins"));
    m_thread->start();
}

BrokerLogins::~BrokerLogins()
{
    {
        QMutexLocker locker(&m_mutex);
        m_stopping = true;
    }
    m_arrived.wakeAll();
    m_thread->wait();
    for (const Done &done : m_waiting)
        done(false);
}

void BrokerLogins::whenKnown(Done done)
{
    {
        QMutexLocker locker(&m_mutex);
        m_waiting.push_back(std::move(done));
    }
    m_arrived.wakeAll();
}

void BrokerLogins::run()
{
    for (;;) {
        std::vector<Done> batch;
        {
            QMutexLocker locker(&m_mutex);
            while (m_waiting.empty() && !m_stopping)
                m_arrived.wait(&m_mutex);
            if (m_stopping)
                return;
            batch.swap(m_waiting);
        }
        const bool known = m_publish();
        for (const Done &done : batch)
            done(known);
    }
}
