#include "clientcontextaccess.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "model/classtypes.h"
#include "model/user.h"

namespace {

ClientContext *context()
{
    return ClientContext::clientContext;
}

} // namespace

namespace appcontext {

bool exists()
{
    return context() != nullptr;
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
    // Read from other threads too (the report sender's hosts): the context
    // stays until the read is done.
    QReadLocker locker(&ClientContext::lifetimeLock());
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

QString localData(const QString &key)
{
    return context() ? context()->getLocalData(key) : QString();
}

void saveLocalData()
{
    if (context())
        context()->saveLocalData();
}

void setStreamService(const QString &service)
{
    if (context())
        context()->setStreamService(service);
}

void setTeacherOnline(bool online, const QString &reason)
{
    if (context())
        context()->setTeacherOnline(online, reason);
}

bool useNewScribble()
{
    return context() && context()->useNewScribble();
}

bool useNewScribble(QString &serverUrl, QString &bucketName)
{
    return context() && context()->useNewScribble(serverUrl, bucketName);
}

QString nimboMsg()
{
    return context() ? context()->getNimboMsg() : QString();
}

QString resourceFromCache(const QString &path)
{
    return context() ? context()->getResourceFromCache(path) : QString();
}

QString deviceTestData()
{
    return context() ? context()->getDeviceTestData() : QString();
}

CefChatWebView *chatWebView()
{
    return context() ? context()->chatWebView : nullptr;
}

QMetaObject::Connection onLanguageChanged(QObject *receiver,
                                          std::function<void(const QString &)> handler)
{
    if (!context())
        return {};
    return QObject::connect(
            context(), &ClientContext::signal_languageChanged, receiver, std::move(handler));
}

QMetaObject::Connection onCurrentUserSet(QObject *receiver, std::function<void()> handler)
{
    if (!context())
        return {};
    return QObject::connect(
            context(), &ClientContext::signal_currentUserSet, receiver, std::move(handler));
}

void setJoiningClassRoom(int state)
{
    if (context())
        context()->joiningClassRoom = state;
}

int joiningClassRoom()
{
    return context() ? context()->joiningClassRoom : 0;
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

void setCurrentUser(const QString &userRecord)
{
    if (context())
        context()->setCurrentUser(userRecord);
}

void setCurrentClass(const QString &classRecord)
{
    if (context())
        context()->setCurrentClass(classRecord);
}

void clearCurrentClass()
{
    if (context())
        context()->clearCurentClass();
}

bool rejoinCurrentClassRoom()
{
    return context() && context()->reJoinCurrentClassRoom();
}

bool readyToJoin()
{
    return context() && context()->isCompleted();
}

bool directJoinFromWeb()
{
    return context() && context()->directJoinFromWeb;
}

void setDirectJoinFromWeb()
{
    if (context())
        context()->directJoinFromWeb = true;
}

QString usign()
{
    return context() ? context()->usign : QString();
}

void setUsign(const QString &usign, bool save)
{
    if (context())
        context()->setUsign(usign, save);
}

void setAppId(const QString &appId)
{
    if (context())
        context()->appId = appId;
}

void setOwnGroup(const QString &id, const QString &name, const QString &flag)
{
    if (!context())
        return;
    context()->groupId = id;
    context()->groupName = name;
    context()->groupFlag = flag;
}

bool needRecordPodiumOrMikeNumber()
{
    return context() && context()->needRecordPodiumOrMikeNumber();
}

void updateServerTime(const QDateTime &serverTime)
{
    if (context())
        context()->updateServerTime(serverTime);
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
