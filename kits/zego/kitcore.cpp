#include "kitcore.h"

#include <roomlink.h>

#include <machinedevices.h>

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <future>

namespace ZegoKit {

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
        m_context = new TaskContext;
        m_context->moveToThread(m_thread.get());
        m_thread->start();
    }
    return m_context;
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
    QObject *context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        thread = std::move(m_thread);
        context = std::exchange(m_context, nullptr);
    }
    if (!thread)
        return;
    ++m_generation;
    // Tasks still waiting would do nothing now. The context goes once its
    // thread has ended: nothing of it crosses threads but the quit.
    thread->quit();
    thread->wait();
    delete context;
}

void appendJournal(const QString &entry)
{
    Kit::instance().journal.append(entry);
}

namespace {

// The generated picture is a moving test pattern, or one colour where
// CLASSDESK_GENERATED_PICTURE names it ("#rrggbb"): a picture a test can
// recognise on another client's screen.
QRgb generatedPictureColour()
{
    const QColor colour(qEnvironmentVariable("CLASSDESK_GENERATED_PICTURE"));
    return colour.isValid() ? colour.rgb() : 0;
}

} // namespace

Kit::Kit()
{
    resetLocked();
}

Kit &Kit::instance()
{
    // Never destroyed: its thread may outlive the application object.
    static Kit *kit = new Kit;
    return *kit;
}

QVariant Kit::scriptedReturn(const QString &function, const QVariant &fallback)
{
    std::lock_guard<std::mutex> lock(mutex);
    return returns.value(function, fallback);
}

bool Kit::answerCode(const QString &function, int *code)
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = answerCodes.constFind(function);
    if (found == answerCodes.cend())
        return false;
    *code = *found;
    return true;
}

void Kit::resetLocked()
{
    journal.clear();
    returns.clear();
    answerCodes.clear();
    running = false;
    sign.clear();
    publishSeq = 0;
    mixSeq = 0;
    userId.clear();
    userName.clear();
    channelId.clear();
    loggedIn = false;
    published.clear();
    factories.clear();
    previewViews.clear();
    previewing.clear();
    capturedFrames.clear();
    sideInfoOn = false;
    played.clear();
    playViews.clear();
    videoDevices = defaultDevices(2);
    audioInputs = defaultDevices(0);
    audioOutputs = defaultDevices(1);
    videoServer.clear();
    videoPin.clear();
    videoToken.clear();
    capture = MediaCore::CaptureSettings();
    capture.generatedColour = generatedPictureColour();
    capture.cameraId = videoDevices.first().first;
    capture.microphoneId = audioInputs.first().first;
    speakerId = audioOutputs.first().first;
    playVolume = 100;
    publishQualityCycleMs = 3000;
    playQualityCycleMs = 3000;
    deviceVolumes.clear();
    deviceMutes.clear();
    simpleMutes.clear();
}

void copyText(char *target, const QString &value)
{
    const QByteArray bytes = value.toUtf8().left(ZEGO::AV::ZEGO_MAX_COMMON_LEN - 1);
    std::memcpy(target, bytes.constData(), size_t(bytes.size()));
    target[bytes.size()] = '\0';
}

ZegoKitTest::DeviceList defaultDevices(int kind)
{
    static const MediaCore::DeviceKind kinds[] = {MediaCore::DeviceKind::Microphone,
                                                  MediaCore::DeviceKind::Speaker,
                                                  MediaCore::DeviceKind::Camera};
    ZegoKitTest::DeviceList list;
    for (const MediaCore::Device &device : KitBase::machineDevices(kinds[qBound(0, kind, 2)]))
        list.append({device.id, device.name});
    return list;
}

} // namespace ZegoKit
