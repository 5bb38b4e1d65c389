#pragma once

// Shared by the sources of CefClientWebAdapter only.

#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcClientAdapter)

namespace client_adapter {

using appcontext::currentClass;
using appcontext::currentUser;

} // namespace client_adapter
