#include "streamtalkerwatch.h"

#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "notificationcenter.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcTalkerWatch, "classdesk.talkerwatch")

const int kTickMs = 1000;
const int kRepingDelayMs = 2000;

std::atomic<double> g_repingDelayScale{1.0};

StreamSession *currentStreamSession()
{
    StreamSession *session = StreamContext::streamSession;
    if (!session)
        qCWarning(lcTalkerWatch) << "StreamTalkerWatch: no stream session";
    return session;
}

} // namespace

StreamTalkerWatch::StreamTalkerWatch(const QString &talkerId)
    : m_talkerId(talkerId)
{}

StreamTalkerWatch::~StreamTalkerWatch()
{
    stop();
}

void StreamTalkerWatch::startCountdown(int countdown)
{
    m_countdown = countdown;
    m_timerId = startTimer(kTickMs, Qt::CoarseTimer);
}

void StreamTalkerWatch::stop()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void StreamTalkerWatch::tick()
{
    if (m_countdown-- > 1)
        return;
    stop();
    emit signal_pingTimeout(m_talkerId);
}

void StreamTalkerWatch::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId && m_timerId != 0)
        tick();
    else
        QObject::timerEvent(event);
}

StreamTalkerMonitor::StreamTalkerMonitor(const QString &userId)
    : StreamTalkerWatch(userId)
{
    if (StreamSession *session = currentStreamSession())
        connect(session,
                &StreamSession::signal_streamTalkerAck,
                this,
                &StreamTalkerMonitor::onPingAck);
}

void StreamTalkerMonitor::setRepingDelayScale(double scale)
{
    g_repingDelayScale = scale;
}

void StreamTalkerMonitor::start()
{
    if (isRunning())
        return;
    ping();
    startCountdown(kStartCount);
}

void StreamTalkerMonitor::ping()
{
    if (StreamSession *session = currentStreamSession())
        session->pingStreamTalker(m_talkerId);
}

void StreamTalkerMonitor::onPingAck(QString userId, bool talking)
{
    // An acknowledgement names no sender of its own but its "actorId": only
    // the talker speaks for the talker.
    if (userId != m_talkerId)
        return;
    if (!talking) {
        m_countdown = 0;
        stop();
        emit NotificationCenter::instance()->signal_controlUserStream(userId, StreamType_None);
        return;
    }
    // A second acknowledgement within the same second asks for no second ping.
    if (m_countdown == kRefilledCount)
        return;
    m_countdown = kRefilledCount;
    const int delayMs = int(std::lround(kRepingDelayMs * g_repingDelayScale.load()));
    QTimer::singleShot(std::max(delayMs, 0), this, &StreamTalkerMonitor::ping);
}

StreamTalkerPingAcker::StreamTalkerPingAcker(const QString &userId)
    : StreamTalkerWatch(userId)
{
    if (StreamSession *session = currentStreamSession())
        connect(session,
                &StreamSession::signal_pingStreamTalker,
                this,
                &StreamTalkerPingAcker::onPing);
}

void StreamTalkerPingAcker::start()
{
    if (!isRunning())
        startCountdown(kStartCount);
}

void StreamTalkerPingAcker::onPing(QString userId)
{
    if (userId != m_talkerId || m_countdown == kRefilledCount)
        return;
    m_countdown = kRefilledCount;
    const ClientContext *context = ClientContext::clientContext;
    const bool talking
            = context && context->classController && context->classController->isLianMai();
    if (StreamSession *session = currentStreamSession())
        session->streamTalkerAck(m_talkerId, talking);
}
