#pragma once

#include <QHash>
#include <QString>

class UserDevice;

/*
 * Keeps a teacher's per-user microphone states across a restart of the
 * program within the same class: the records go as one JSON text to the
 * class-bound local store under "key_device_state" and come back when the
 * class room is entered again. Other roles neither save nor restore.
 * GUI thread.
 */
class DeviceStateSaver
{
public:
    virtual ~DeviceStateSaver() = default;

    static void saveDataToLocalDB(const QHash<QString, UserDevice *> &userDevices);
    // Replaces the whole table (deleting its records) by the stored one;
    // leaves it alone when nothing is stored.
    static void recoverDataFromDB(QHash<QString, UserDevice *> &userDevices);
};
