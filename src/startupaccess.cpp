// The part of the application context's face (clientcontextaccess.h) that the
// start-up answers: the single-instance guard, the event loop and what the
// launch and the local data carried. The rooms and the page bridges ask here
// rather than including the start-up's own headers.

#include "clientcontextaccess.h"

#include "applicationholder.h"
#include "commandlineparser.h"
#include "model/classentry.h"
#include "singleapplication.h"
#include "startupchecks.h"

#include <utility>

namespace appcontext {

void raiseOnNextStart(QWidget *window)
{
    SingleApplication::instance()->bindToActiveWindow(window);
}

QMetaObject::Connection onStartHandedOver(QObject *context,
                                          std::function<void(const ClassEntry *)> handler)
{
    return QObject::connect(SingleApplication::instance(),
                            &SingleApplication::signal_activeClient,
                            context,
                            std::move(handler));
}

bool handedOverStartHasUser()
{
    return SingleApplication::instance()->getLaunchType() & SingleApplication::LaunchType_WithUser;
}

QString handedOverLaunchUrl()
{
    return SingleApplication::instance()->getParams().value(1);
}

void stopSingleInstanceGuard()
{
    SingleApplication::instance()->uninit();
}

void restartClient()
{
    SingleApplication::instance()->restartClient();
}

void quitEventLoop()
{
    ApplicationHolder::quit();
}

QString takeChargingClassroomInfo()
{
    return std::exchange(g_ChargingClassroomInfo, QString());
}

InstitutionUpdate readInstitutionUpdate()
{
    checkKdInst();
    return {g_UpdateStatus, g_isGotoPage, g_tipText, g_download_url};
}

} // namespace appcontext
