#pragma once

#include "adapter/defaultbusinessservice.h"
#include "model/classentry.h"

// The reply of the group join: the student's group, if it has one yet.
class GroupInfoResult : public ResultStatus
{
public:
    bool parse(const QString &reply) override;
    // Reads the "group" object; text or numbers, missing keys empty.
    bool parse(const QMap<QString, QVariant> *group) override;

    QString group_id;
    QString group_name;
    // "0": the student has no group yet.
    QString flag;
};

/*
 * Asks the business server for the group of a large-group lesson that the
 * current student joins. The token goes only into the request's header.
 */
class LargeGroupClassService : public DefaultBusinessService
{
    Q_OBJECT

public:
    static LargeGroupClassService *instance();

    // Blocks its caller (events keep running) for at most 10 s: status 4
    // without a reply, 3 on a network error, 2 for an unreadable reply or a
    // refusal.
    GroupInfoResult getGroupInfo(const QString &lessonId, const QString &token);

private:
    LargeGroupClassService() = default;
};
