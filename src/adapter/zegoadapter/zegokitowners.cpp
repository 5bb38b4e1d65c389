#include "zegokitowners.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcKitOwners, "classdesk.stream.zego.owners")

int shares = 0;

} // namespace

namespace ZegoKitOwners {

Share acquire(const std::function<bool()> &start)
{
    if (shares > 0) {
        ++shares;
        return Share::Joined;
    }
    if (!start())
        return Share::Refused;
    shares = 1;
    return Share::Started;
}

bool release(const std::function<bool()> &stop)
{
    if (shares == 0) {
        qCWarning(lcKitOwners) << "ZegoKitOwners::release: no share is out";
        return false;
    }
    return --shares > 0 || stop();
}

int count()
{
    return shares;
}

} // namespace ZegoKitOwners
