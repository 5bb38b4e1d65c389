#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <functional>

class BusinessService;
class CefChatWebView;
class ClassEntry;
class ClassReward;
class QDateTime;
class QObject;
class QWidget;
class RunTimeState;
class User;

// Short reads of the application context for code that only needs one value
// of it. Each is safe before the context is made and after it goes, and says
// what it gives then. The whole context stays with the start-up that makes
// it; code elsewhere asks here for what it uses.
namespace appcontext {

// The application context is made and not yet gone.
bool exists();
// The logged-in user; null without a context or a user.
User *currentUser();
// The class in hand; null without a context or a class.
ClassEntry *currentClass();
// The status of the class in hand; 0 without a context or a class.
int currentClassStatus();
// The class in hand is an experience lesson; false without one.
bool inExperienceLesson();
// The class setting key; empty without a context.
QString parameter(const QString &key);
QString parameter(const char *key);
// The app mode; 1-to-1 without a context.
int appMode();
// The app mode; 0, no mode at all, without a context.
int appModeOrNone();
// The app mode is the large class; false without a context.
bool isLargeClass();
// The interface speaks English ("en"); false without a context.
bool interfaceInEnglish();
// The logged-in user is a teacher; false without a context or a user.
bool currentUserIsTeacher();
// The class kind within the small class is the large group class
// ("largeGroupClass"); false without a context.
bool isLargeGroupClass();
// The interface language ("en", "ch", ...); empty without a context.
QString language();
// Screen sharing runs the new way, beside the class's own streams; false
// without a context.
bool newScreenshare();
// The times and counts of this run in the room; null without a context.
RunTimeState *runTimeState();
// Where joining the class room stands (0 not joining); nothing without a
// context.
void setJoiningClassRoom(int state);
// Where joining the class room stands; 0 without a context.
int joiningClassRoom();
// The class's rewards; null without a context or before they are made.
ClassReward *classReward();
// The stream service the class runs on ("trtc", ...) and the ones it may
// change to; empty without a context.
QString streamService();
QStringList streamServiceOptions();
// Keeps a value in the local data the next start reads; nothing without a
// context.
void setLocalData(const QString &key, const QString &value);
// A value of the local data; empty without a context or the key.
QString localData(const QString &key);
// Writes the local data out now; nothing without a context.
void saveLocalData();
// Chooses the stream service the class runs on; nothing without a context.
void setStreamService(const QString &service);
// Whether the class's teacher is in the room, and why it changed; nothing
// without a context.
void setTeacherOnline(bool online, const QString &reason);
// The whiteboard runs on the new service; false without a context. The
// second form also gives the service's address and bucket.
bool useNewScribble();
bool useNewScribble(QString &serverUrl, QString &bucketName);
// The message the workbench handed over at the launch; empty without a
// context.
QString nimboMsg();
// A packaged resource as the pages embed it; empty without a context or the
// resource.
QString resourceFromCache(const QString &path);
// The stream settings the device test runs on, as the server gave them;
// empty without a context.
QString deviceTestData();
// The class's chat page; null without a context or before it is made.
CefChatWebView *chatWebView();
// Calls `handler` with the new interface language, for as long as
// `receiver` lives; no connection without a context.
QMetaObject::Connection onLanguageChanged(QObject *receiver,
                                          std::function<void(const QString &)> handler);
// Calls `handler` each time the logged-in user is set, for as long as
// `receiver` lives; no connection without a context.
QMetaObject::Connection onCurrentUserSet(QObject *receiver, std::function<void()> handler);

// --- What the main window, the schedule page and the start page's bridge ask
// of the start-up: the single-instance guard and what another start handed
// over, the event loop, the launch's values (answered in startupaccess.cpp).

// Raises `window` when the program is started again.
void raiseOnNextStart(QWidget *window);
// Calls `handler` with the class of the launch URL another start handed over,
// for as long as `context` lives.
QMetaObject::Connection onStartHandedOver(QObject *context,
                                          std::function<void(const ClassEntry *)> handler);
// The last handed-over start carried the user record.
bool handedOverStartHasUser();
// The launch URL of the last handed-over start; empty without one.
QString handedOverLaunchUrl();
// Stops answering later starts, at exit.
void stopSingleInstanceGuard();
// Quits and starts the program again.
void restartClient();
// Ends one run request of the event loop.
void quitEventLoop();
// The charging class room's information the launch carried, handed out once.
QString takeChargingClassroomInfo();
// The institution's update notice in the local data ("update_info"), read
// afresh.
struct InstitutionUpdate
{
    QString status;
    bool gotoPage = false;
    QString tipText;
    QString downloadUrl;
};
InstitutionUpdate readInstitutionUpdate();

// What the reports and the class and user records below the hub read.
// The client type ("teacher", "student", ...); empty without a context.
QString clientType();
// The institution of the class; 0 without a context.
int institutionId();
// The business client the start-up made, as the interface its callers use;
// null without a context or one. Answered by the business client's unit
// (adapter/contextbusinessservice.cpp), which knows its class.
BusinessService *businessService();
// The application id; empty without a context.
QString appId();
// ClientContext::setParameter and setAppModeByScenario; nothing without a
// context.
void setParameter(const QString &key, const QString &value);
void setAppModeByScenario(const QString &scenario);

// What the main window's joining and leaving ask and change of the class in
// hand and of the launch that brought it.
// Makes the user of this record the logged-in one (none for an empty
// record); nothing without a context.
void setCurrentUser(const QString &userRecord);
// Makes the class of this record current; nothing without a context.
void setCurrentClass(const QString &classRecord);
// Lets the class in hand go; nothing without a context.
void clearCurrentClass();
// Makes the class in hand current again for a new join; false without a
// context or when it cannot.
bool rejoinCurrentClassRoom();
// The app id, a valid user and a valid class are all in hand; false without
// a context.
bool readyToJoin();
// The class was joined straight from the start page; false without a
// context.
bool directJoinFromWeb();
// Marks the class as joined straight from the start page; nothing without a
// context.
void setDirectJoinFromWeb();
// The launch's signature; empty without a context.
QString usign();
// Takes a launch's signature, kept for the next start when `save`; nothing
// without a context.
void setUsign(const QString &usign, bool save);
// Takes a launch's app id; nothing without a context.
void setAppId(const QString &appId);
// The student's own group in the large group class (id, name and flag as the
// server gave them); nothing without a context.
void setOwnGroup(const QString &id, const QString &name, const QString &flag);
// The teacher of a small class keeps the seat and mike counts on the server;
// false without a context.
bool needRecordPodiumOrMikeNumber();
// Takes the server's time, which the class's clocks follow; nothing without a
// context.
void updateServerTime(const QDateTime &serverTime);

// For the text helpers of utils/utility.h, which follow the user's role and
// the interface language.
// The logged-in user is a student; false without a context or a user.
bool currentUserIsStudent();
// The interface speaks Chinese ("ch"); false without a context.
bool interfaceInChinese();

// For the analytics' context snapshot (modules/metricpost).
// The client's version; empty without a context.
QString clientVersion();

} // namespace appcontext
