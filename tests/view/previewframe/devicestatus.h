#pragma once

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"

#include <QMetaObject>
#include <QString>
#include <QtTest>

// A member's camera or microphone status as the stream session hands it to
// the device controller of the current class controller.
inline void deviceStatus(const QString &userId, int type, int status)
{
    DeviceController *devices
            = ClientContext::clientContext->classController->getDeviceController();
    const QString message = QStringLiteral(R"({"actorId":"%1","streamType":%2,"status":%3})")
                                    .arg(userId, QString::number(type), QString::number(status));
    QVERIFY(QMetaObject::invokeMethod(
            devices, "onStreamDeviceStatusUpdated", Qt::DirectConnection, Q_ARG(QString, message)));
}
