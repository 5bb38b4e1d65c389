#pragma once

#include "adapter/defaultbusinessservice.h"
#include "model/classentry.h"

// The outcome of fetching a small class's groups: type 1 when the groups were
// loaded into the group manager, 2 ("parse error") when the server did not
// answer "ok", 3 on a network error, 4 without a reply.
class SmallGroupClassInfoResult : public ResultStatus
{
public:
    using ResultStatus::parse;
    // Reads the reply body; on "status" "ok" the group manager takes the
    // groups.
    bool parse(const QString &reply) override;
};

/*
 * Fetches the current small class's groups from the business server into
 * SmallClassGroupManager. A second business client beside the context's,
 * with its own network manager; one instance for the program's life. GUI
 * thread only: the fetch waits up to 10 s, processing events meanwhile.
 */
class SmallClassGroupService : public DefaultBusinessService
{
    Q_OBJECT

public:
    static SmallClassGroupService *instance();

    // Clears the groups first, so they stay empty when the fetch fails. Needs
    // a current user and class.
    SmallGroupClassInfoResult getGroupInfo();

private:
    explicit SmallClassGroupService(QObject *parent);

    static SmallClassGroupService *instance_;
};
