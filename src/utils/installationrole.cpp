#include "utils/installationrole.h"

#include "clientcontextaccess.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInstallationRole, "classdesk.role")

namespace appcontext {

bool servesRole(const QString &role)
{
    const QString installed = clientType();
    if (installed.isEmpty() || role.isEmpty() || role == installed)
        return true;
    qCWarning(lcInstallationRole).noquote()
            << "A" << role << "log-in refused on a" << installed << "installation";
    return false;
}

} // namespace appcontext
