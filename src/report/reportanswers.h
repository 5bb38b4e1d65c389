#pragma once

#include "model/registeredanswer.h"

#include <QString>

#include <optional>

/*
 * What the reports ask of the controllers above them, which they cannot
 * include: the service lines (main or backup host per service key) and the
 * devices the class uses now. Each controller's unit registers its answer
 * (RegisteredAnswer), so the reports reach them as before, without a
 * start-up step. Thread: as the controller's own calls say.
 */

// The service-line centre's choice of host per service key; any thread.
class ReportServiceLines : public RegisteredAnswer<ReportServiceLines>
{
public:
    virtual ~ReportServiceLines() = default;
    // The host in use for the key.
    virtual QString getCurSelectHostUrl(const QString &key) = 0;
    // The host not in use for the key.
    virtual QString getOppositeHostUrl(const QString &key) = 0;
    // Switches the key to its other host.
    virtual void changeLine(const QString &key) = 0;

    // The host in use for the key; empty without the centre.
    static QString currentHostOf(const QString &key)
    {
        ReportServiceLines *lines = current();
        return lines ? lines->getCurSelectHostUrl(key) : QString();
    }
};

// The names of the camera, microphone and speaker the class uses now;
// GUI thread.
struct ReportDeviceNames
{
    QString camera;
    QString microphone;
    QString speaker;
};

class ReportDevices : public RegisteredAnswer<ReportDevices>
{
public:
    virtual ~ReportDevices() = default;
    // None while the class has no device controller.
    virtual std::optional<ReportDeviceNames> currentDeviceNames() = 0;
};
