// appcontext::businessService() (clientcontextaccess.h): the context keeps the
// business client by its class; its callers see the interface.
#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"

namespace appcontext {

BusinessService *businessService()
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->businessService : nullptr;
}

} // namespace appcontext
