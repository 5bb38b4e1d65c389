#pragma once

#include <QString>

namespace appcontext {

// Whether a user of that role ("type") may use this installation: it serves
// the one role of its client type (an installation of no role, or a user
// record of no role, passes). A refusal is logged with both roles.
bool servesRole(const QString &role);

} // namespace appcontext
