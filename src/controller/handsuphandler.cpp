#include "handsuphandler.h"

#include "model/usermanager.h"
#include "model/userstate.h"

#include <QTimerEvent>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

std::atomic<double> g_keepTimeScale{1.0};

} // namespace

HandsUpHandler::HandsUpHandler(int keepTimeMs, QObject *parent)
    : QObject(parent)
    , m_keepTimeMs(keepTimeMs)
{}

HandsUpHandler::~HandsUpHandler()
{
    stopKeepingTimer();
}

void HandsUpHandler::setKeepTimeScale(double scale)
{
    g_keepTimeScale = scale;
}

void HandsUpHandler::press()
{
    setHandup(true);
    if (m_keepTimeMs <= 0)
        return;
    stopKeepingTimer();
    const int keepMs = int(std::lround(m_keepTimeMs * g_keepTimeScale.load()));
    m_keepTimerId = startTimer(std::max(keepMs, 1), Qt::PreciseTimer);
}

void HandsUpHandler::release()
{
    if (!m_raised || m_keepTimerId != 0)
        return;
    setHandup(false);
}

void HandsUpHandler::setHandup(bool raised)
{
    setOwnHandup(raised);
    m_raised = raised;
    emit signal_handsUp(raised);
}

void HandsUpHandler::reset()
{
    stopKeepingTimer();
    setOwnHandup(false);
    m_raised = false;
}

void HandsUpHandler::stopKeepingTimer()
{
    if (m_keepTimerId != 0)
        killTimer(m_keepTimerId);
    m_keepTimerId = 0;
}

void HandsUpHandler::onPressed()
{
    if (m_raised)
        setHandup(true);
}

void HandsUpHandler::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_keepTimerId) {
        QObject::timerEvent(event);
        return;
    }
    stopKeepingTimer();
    if (m_raised)
        setHandup(false);
}

void HandsUpHandler::setOwnHandup(bool raised)
{
    if (UserState *own
        = UserManager::soleInstance ? UserManager::soleInstance->getSelfState() : nullptr)
        own->setHandup(raised);
}
