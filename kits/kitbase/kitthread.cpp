#include "kitthread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <future>

namespace KitBase {

namespace {

const QEvent::Type taskEventType = QEvent::Type(QEvent::registerEventType());

// A task travels in an event of its own, which the receiving thread runs and
// deletes: nothing of it is shared between the threads afterwards.
class TaskEvent final : public QEvent
{
public:
    explicit TaskEvent(std::function<void()> task)
        : QEvent(taskEventType)
        , m_task(std::move(task))
    {}
    void run() { m_task(); }

private:
    std::function<void()> m_task;
};

class TaskContext final : public QObject
{
protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() == taskEventType)
            static_cast<TaskEvent *>(event)->run();
    }
};

} // namespace

KitThread::KitThread(const char *name)
    : m_name(name)
{}

KitThread::~KitThread()
{
    stop();
}

QObject *KitThread::context()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_thread) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QString::fromLatin1(m_name));
        m_context = std::make_unique<TaskContext>();
        m_context->moveToThread(m_thread.get());
        m_thread->start();
    }
    return m_context.get();
}

std::function<void()> KitThread::guarded(std::function<void()> task)
{
    // A task of an earlier run of the thread (before stop) does nothing.
    const unsigned generation = m_generation.load();
    return [this, generation, task = std::move(task)] {
        if (m_generation.load() == generation)
            task();
    };
}

void KitThread::post(std::function<void()> task)
{
    QCoreApplication::postEvent(context(), new TaskEvent(guarded(std::move(task))));
}

void KitThread::postAfter(int delayMs, std::function<void()> task)
{
    QObject *target = context();
    QCoreApplication::postEvent(target,
                                new TaskEvent([target, delayMs, task = guarded(std::move(task))] {
                                    QTimer::singleShot(delayMs, target, task);
                                }));
}

bool KitThread::flush(int timeoutMs)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    post([done] { done->set_value(); });
    return finished.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

void KitThread::stop()
{
    std::unique_ptr<QThread> thread;
    std::unique_ptr<QObject> context;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        thread = std::move(m_thread);
        context = std::move(m_context);
    }
    if (!thread)
        return;
    ++m_generation;
    // Tasks still waiting would do nothing now. The context goes once its
    // thread has ended: nothing of it crosses threads but the quit.
    thread->quit();
    thread->wait();
    context.reset();
}

} // namespace KitBase
