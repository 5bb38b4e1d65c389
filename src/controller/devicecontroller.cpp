#include "devicecontroller.h"

#include "clientcontext.h"

DeviceController::DeviceController()
{
    if (const ClientContext *context = ClientContext::clientContext)
        m_currentCameraId = context->getLocalData(QStringLiteral("lastCameraId"));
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
