#include "clientcontextaccess.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "model/classtypes.h"
#include "model/user.h"

namespace appcontext {

ClientContext *context()
{
    return ClientContext::clientContext;
}

User *currentUser()
{
    return context() ? context()->currentUser.data() : nullptr;
}

ClassEntry *currentClass()
{
    return context() ? context()->currentClass : nullptr;
}

int currentClassStatus()
{
    const ClassEntry *entry = currentClass();
    return entry ? entry->status : 0;
}

bool inExperienceLesson()
{
    const ClassEntry *entry = currentClass();
    return entry && entry->lessonType == kLessonTypeExperience;
}

QString parameter(const QString &key)
{
    return context() ? context()->getParameter(key) : QString();
}

QString parameter(const char *key)
{
    return parameter(QLatin1String(key));
}

int appMode()
{
    return context() ? context()->appMode : AppMode1vs1;
}

int appModeOrNone()
{
    return context() ? context()->appMode : 0;
}

bool isLargeClass()
{
    return appMode() == AppModeLargeClass;
}

bool interfaceInEnglish()
{
    return context() && context()->getLanguage() == QLatin1String("en");
}

bool currentUserIsTeacher()
{
    const User *user = currentUser();
    return user && user->isTeacher();
}

bool isLargeGroupClass()
{
    return context() && context()->smallClassMode == QLatin1String("largeGroupClass");
}

QString language()
{
    return context() ? context()->getLanguage() : QString();
}

bool newScreenshare()
{
    return context() && context()->newScreenshareFlag;
}

RunTimeState *runTimeState()
{
    return context() ? context()->runTimeState.get() : nullptr;
}

ClassReward *classReward()
{
    return context() ? context()->classReward.data() : nullptr;
}

QString streamService()
{
    return context() ? context()->streamService : QString();
}

QStringList streamServiceOptions()
{
    return context() ? context()->streamSdkOptionList : QStringList();
}

void setLocalData(const QString &key, const QString &value)
{
    if (context())
        context()->localData.insert(key, value);
}

void setJoiningClassRoom(int state)
{
    if (context())
        context()->joiningClassRoom = state;
}

QString clientType()
{
    return context() ? context()->getClientType() : QString();
}

int institutionId()
{
    return context() ? context()->institutionId : 0;
}

QString appId()
{
    return context() ? context()->appId : QString();
}

void setParameter(const QString &key, const QString &value)
{
    if (context())
        context()->setParameter(key, value);
}

void setAppModeByScenario(const QString &scenario)
{
    if (context())
        context()->setAppModeByScenario(scenario);
}

bool currentUserIsStudent()
{
    const User *user = currentUser();
    return user && user->isStudent();
}

bool interfaceInChinese()
{
    return context() && context()->getLanguage() == QLatin1String("ch");
}

QString clientVersion()
{
    return context() ? context()->clientVersion : QString();
}

} // namespace appcontext
