#include "lightweightplugincontext.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLightWeight, "classdesk.plugins.lightweight")

void LightWeightPluginContext::checkRoomStatus(const ClassEntry *entry)
{
    qCDebug(lcLightWeight) << "LightWeightPluginContext::checkRoomStatus";
    if (!entry)
        return;
    NotificationCenter *hub = NotificationCenter::instance();
    if (entry->status == 2) {
        const ClientContext *context = ClientContext::clientContext;
        const User *self = context ? context->currentUser.data() : nullptr;
        if (!self || !self->isAssistant()) {
            qCDebug(lcLightWeight)
                    << "LightWeightPluginContext::checkRoomStatus:request start class";
            Q_EMIT hub->signal_startClassReq(entry);
            return;
        }
    } else {
        qCDebug(lcLightWeight)
                << "LightWeightPluginContext::checkRoomStatus:emit signal_classStatusUpdated";
    }
    Q_EMIT hub->signal_classStatusUpdated(entry);
}
