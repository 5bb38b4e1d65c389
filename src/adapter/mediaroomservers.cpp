#include "mediaroomservers.h"

#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "model/user.h"

#include <QByteArray>

void passMediaRoomServers(KitServerSetter setRoomServer, KitServerSetter setVideoServer)
{
    const ClientContext *context = ClientContext::clientContext;
    const User *user = context ? context->currentUser.data() : nullptr;
    auto parameter = [context](const char *key) {
        return context ? context->getParameter(QLatin1String(key)).toUtf8() : QByteArray();
    };
    if (setRoomServer) {
        const QByteArray address = parameter("mediaRoomServer");
        QByteArray token = user ? user->token.toUtf8() : QByteArray();
        setRoomServer(
                address.constData(), StreamContext::userId.toUtf8().constData(), token.constData());
        token.fill('\0');
    }
    QByteArray videoPin = parameter("mediaVideoPin");
    QByteArray videoToken = parameter("mediaVideoToken");
    setVideoServer(parameter("mediaVideoServer").constData(),
                   videoPin.constData(),
                   videoToken.constData());
    videoPin.fill('\0');
    videoToken.fill('\0');
}
