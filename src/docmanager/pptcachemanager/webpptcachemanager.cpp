#include "webpptcachemanager.h"

bool WebPPTCacheWrapper::isCached(const QString &)
{
    return false;
}
