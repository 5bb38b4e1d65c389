#include "remotedevicechecksession.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRemoteDeviceCheck, "classdesk.remotedevicecheck")

void RemoteDeviceCheckSession::initialize()
{
    qCDebug(lcRemoteDeviceCheck)
            << "RemoteDeviceCheckSession::initialize: remote device checks are not answered yet";
}
