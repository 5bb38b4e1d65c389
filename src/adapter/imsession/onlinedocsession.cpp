#include "onlinedocsession.h"

#include "clientcontext.h"

OnlineDocSession *OnlineDocSession::docSession = nullptr;

bool OnlineDocSession::enabled() const
{
    const ClientContext *context = ClientContext::clientContext;
    return !context || context->appMode != AppModeLargeClass;
}
