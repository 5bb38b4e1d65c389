#include "commandcontroller.h"

void CommandController::enable(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit signal_enabledChanged(enabled);
}
