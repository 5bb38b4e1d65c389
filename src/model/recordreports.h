#pragma once

#include "model/registeredanswer.h"

#include <QString>

/*
 * The reports the records make of their own changes (a class started or
 * ended, a refused request, an authorisation, a local value without its user
 * or class). The reports sit above the records and read them; the report
 * layer's unit registers the answer, so a record tells it without including
 * it. Each call is the report of the same meaning, made as the report layer
 * makes it. GUI thread.
 */
class RecordReports : public RegisteredAnswer<RecordReports>
{
public:
    virtual ~RecordReports() = default;

    // The common error report (module, code, text, engine type).
    virtual void error(const QString &module,
                       const QString &code,
                       const QString &message,
                       const QString &sdkType)
            = 0;
    // A line of the client's own report log.
    virtual void clientLog(const QString &type, const QString &text) = 0;
    // A start (or end) of the class is asked for; extra names the step.
    virtual void classOperate(bool start, const QString &extra) = 0;
    // The business server refused or missed the start (or end) of the class.
    virtual void classOperateFailed(bool start, const QString &extra) = 0;
    // The logged-in user was given (or lost) the whiteboard.
    virtual void beAuthorized(bool authorized) = 0;
    // guestId acknowledged the teacher's authorisation request.
    virtual void authorizeAcknowledged(bool authorized, const QString &guestId) = 0;
};
