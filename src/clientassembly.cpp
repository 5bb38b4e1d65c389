// The start-up's assembly of the parts the application context holds
// (clientparts.h): the one place that knows their concrete classes.

#include "clientparts.h"

#include "adapter/defaultbusinessservice.h"
#include "adapter/imsession/defaultimsession.h"
#include "adapter/imsession/defaultonlinedocsession.h"
#include "adapter/imsession/defaultrespondersession.h"
#include "adapter/imsession/defaulttimersession.h"
#include "clientcontext.h"
#include "controller/assistantclasscontroller.h"
#include "controller/studentclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "model/user.h"
#include "modules/large_group_class/groupmanager.h"
#include "modules/performance/performancecenter.h"
#include "plugins/lightweight/lightweightplugincontext.h"
#include "view/classreward/classreward.h"

#include <utility>

namespace clientparts {

namespace {

void createInClassSession()
{
    // Frees the session held at program exit; registered by the first session.
    static const struct SessionCleanup
    {
        ~SessionCleanup() { delete std::exchange(ImSession::imSession, nullptr); }
    } cleanup;
    delete std::exchange(ImSession::imSession, new DefaultImSession);
}

} // namespace

DefaultBusinessService *makeBusinessService(ClientContext *context)
{
    return new DefaultBusinessService(context);
}

void startServices()
{
    PerformanceCenter::instance()->initialize();
    createInClassSession();
    DefaultOnlineDocSession::initialize();
    DefaultResponderSession::initialize();
    DefaultTimerSession::initialize();
}

ClassController *makeClassController(const User &user)
{
    if (user.isTeacher())
        return new TeacherClassController;
    if (user.isStudent())
        return new StudentClassController;
    if (user.isAssistant())
        return new AssistantClassController;
    return nullptr;
}

ClassController *makeStudentClassController()
{
    return new StudentClassController;
}

QSharedPointer<ClassReward> makeClassReward(int appMode)
{
    return QSharedPointer<ClassReward>::create(appMode);
}

PluginContext *makePluginContext(bool lightWeight)
{
    if (lightWeight)
        return new LightWeightPluginContext;
    return new PluginContext;
}

void resetGroups()
{
    GroupManager::instance()->reset();
}

} // namespace clientparts
