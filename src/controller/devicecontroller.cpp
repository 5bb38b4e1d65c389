#include "devicecontroller.h"

#include "clientcontext.h"

DeviceController::DeviceController()
{
    if (const ClientContext *context = ClientContext::clientContext)
        m_currentCameraId = context->getLocalData(QStringLiteral("lastCameraId"));
    QWriteLocker locker(&kitReadLock());
    s_current = this;
}

DeviceController::~DeviceController()
{
    QWriteLocker locker(&kitReadLock());
    if (s_current == this)
        s_current = nullptr;
}

QReadWriteLock &DeviceController::kitReadLock()
{
    static QReadWriteLock lock;
    return lock;
}

bool DeviceController::isAudioMutedOnAnyThread(const QString &userId)
{
    QReadLocker locker(&kitReadLock());
    return s_current && s_current->isAudioMuted(userId);
}

bool DeviceController::isVideoMutedOnAnyThread(const QString &userId)
{
    QReadLocker locker(&kitReadLock());
    return s_current && s_current->isVideoMuted(userId);
}

void DeviceController::enterClassRoom(bool entering)
{
    Q_UNUSED(entering)
}

bool DeviceController::isAudioMuted(const QString &userId) const
{
    Q_UNUSED(userId)
    return false;
}

bool DeviceController::isVideoMuted(const QString &userId) const
{
    Q_UNUSED(userId)
    return false;
}

QString DeviceController::getCameraName(const QString &) const
{
    return QString(); // no device tables yet
}

QString DeviceController::getMicrophoneName(const QString &) const
{
    return QString();
}

QString DeviceController::getSpeakerName(const QString &) const
{
    return QString();
}
