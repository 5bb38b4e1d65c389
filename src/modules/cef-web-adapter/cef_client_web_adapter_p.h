#pragma once

// Shared by the sources of CefClientWebAdapter only.

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcClientAdapter)

namespace client_adapter {

inline ClientContext *context()
{
    return ClientContext::clientContext;
}

inline User *currentUser()
{
    return context() ? context()->currentUser.data() : nullptr;
}

inline ClassEntry *currentClass()
{
    return context() ? context()->currentClass : nullptr;
}

} // namespace client_adapter
