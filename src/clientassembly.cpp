// The start-up's assembly of the parts the application context holds
// (clientparts.h): the one place that knows their concrete classes.

#include "clientparts.h"

#include "adapter/defaultbusinessservice.h"
#include "adapter/hosturlcenter.h"
#include "adapter/imsession/defaultimsession.h"
#include "adapter/imsession/defaultonlinedocsession.h"
#include "adapter/imsession/defaultrespondersession.h"
#include "adapter/imsession/defaulttimersession.h"
#include "adapter/largeclasslinemanager.h"
#include "adapter/recorderadapter/recordadapter.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/assistantclasscontroller.h"
#include "controller/studentclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "model/user.h"
#include "modules/large_group_class/groupmanager.h"
#include "modules/performance/performancecenter.h"
#include "plugins/lightweight/lightweightplugincontext.h"
#include "setup/setupmanager.h"
#include "view/classreward/classreward.h"

#include <QCoreApplication>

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

void startLineManager()
{
    if (!LargeClassLineManager::soleInstance)
        LargeClassLineManager::soleInstance
                = new LargeClassLineManager(QCoreApplication::instance());
}

namespace {

// The policy of the user's role; none for an unknown role.
ClassController *assemblyControllerForRole(const User &user)
{
    if (user.isTeacher())
        return new TeacherClassController;
    if (user.isStudent())
        return new StudentClassController;
    if (user.isAssistant())
        return new AssistantClassController;
    qCCritical(lcContext) << "setCurrentUser-not-set-classController";
    return nullptr;
}

void replaceClassController(ClientContext *context, ClassController *controller)
{
    delete std::exchange(context->classController, controller);
    if (controller)
        controller->setParent(context);
}

} // namespace

void setClassControllerForRole(ClientContext *context, const User &user)
{
    replaceClassController(context, assemblyControllerForRole(user));
}

void setStudentClassController(ClientContext *context)
{
    replaceClassController(context, new StudentClassController);
}

void assembleClass(ClientContext *context, ClassEntry *entry)
{
    context->classReward = QSharedPointer<ClassReward>::create(context->appMode);
    if (context->classController)
        context->classController->bindClassEntry(entry);
    else
        qCCritical(lcContext)
                << "ClientContext::setCurrentClass: no class controller to bind the class to";
    delete std::exchange(context->pluginContext, nullptr);
    if (context->appMode == AppModeIBL)
        return;
    if (entry->isLiteWeightClassEntry()) {
        qCDebug(lcContext) << "ClientContext::setCurrentClass:create LightWeightPluginContext";
        context->pluginContext = new LightWeightPluginContext;
    } else {
        qCDebug(lcContext) << "ClientContext::setCurrentClass:create PluginContext";
        context->pluginContext = new PluginContext;
    }
    context->pluginContext->setParent(context);
}

void resetGroups()
{
    GroupManager::instance()->reset();
}

void setStreamUserId(const QString &userId)
{
    StreamContext::setUserId(userId);
}

void setMaxStreamNum(int count)
{
    StreamContext::maxStreamNum = count;
}

bool isPrivacyRecord()
{
    return RecordAdapter::isPrivacyRecord();
}

bool isVideoMirrored(bool forStudent)
{
    const SetupManager *setup = SetupManager::instance();
    return forStudent ? setup->getMirrorStudent() : setup->getMirror();
}

void takeBackupLines(const QString &classConfigReply)
{
    if (LargeClassLineManager::soleInstance)
        LargeClassLineManager::soleInstance->parseBackupLines(classConfigReply);
}

void alignServiceLines()
{
    HostUrlCenter::instance()->changeLinesByApiLineSelect();
}

} // namespace clientparts
