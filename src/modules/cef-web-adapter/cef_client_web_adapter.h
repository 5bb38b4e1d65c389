#pragma once

#include "cefwebadapter.h"
#include "model/classtypes.h"

#include <QJsonObject>

class ClassEntry;

/*
 * The page object "webAdapter" of the start page (and the default one of the
 * generic web frame, the web UI dialog and the speed-class share dialog).
 * Through it the page logs the user in and out, asks to join a class, opens
 * the workbench, the device test and further web windows, and reads a few
 * values of the client.
 *
 * For a light-weight class the page, not the client, starts and ends the
 * class with its server: the adapter turns the hub's class requests into
 * notification scripts that call the page's notification function, and the
 * page's answers (commonNotifyCallback) into the hub's responses. Every
 * notification argument is written as JSON; the ones that carry the user's
 * token go only to a page served by a configured service host.
 *
 * Owned by its view once bound (see CefWebAdapter). GUI thread.
 */
class CefClientWebAdapter : public CefWebAdapter
{
    Q_OBJECT

public:
    CefClientWebAdapter(CefWebView *view, const QString &name);
    ~CefClientWebAdapter() override;

    // (Re)connects the hub's class requests to this adapter, never twice.
    void registerEvents();
    // The page function notifications call: the page's global callback while
    // a launch URL joins directly, else the join request's callback, else the
    // global one.
    QString getCallbackFuncName() const;
    // No join under way and no class current.
    bool judgeCanEnterRoom() const;
    // Asks for missing capture permissions; true when the user went to the
    // system settings, so that the join stops.
    bool checkDeviceAuth();
    void evalJs(const QString &script);
    void evalEventScript(const QString &script);
    void setNimboWorkbenchIsOpen(bool open);
    // The class-time update of a start answer, for the current class only.
    void updateClassTimeFromPage(const QString &lessonId,
                                 const QString &actualTime,
                                 const QString &serverTime);

    // Untagged: no page reaches these.
public Q_SLOTS:
    void showNimboWorkbench(QString url);
    void showDeviceTestView(QString url);
    void slotLoadFinished(bool ok) override;
    void getPPTCacheStatus(const QString &pptInfo, const QString &callback);
    QString getExperienceLesson(const QString &user_id);
    QString getLastExperienceLessonScenario(const QString &user_id);

    // The start page's functions.
public Q_SLOTS:
    JS_API void loginResponse(QString result);
    JS_API void logOutResponse();
    JS_API void restartClient();
    JS_API void joinClassRoom(QString classInfo);
    JS_API void joinClassRoomWithCallback(QString classInfo, QString callback);
    JS_API void commonNotifyCallback(int id, QString params);
    JS_API void requestCallhelp(int code, QString msg);
    JS_API void requestEnterClassRoom(QString clsID, QString uID);
    JS_API void requestLeaveClassRoom(QString clsID, QString uID);
    JS_API void copyToClipboard(QString text);
    JS_API void endExperienceLesson(QString cls_id,
                                    QString user_id,
                                    QString class_type,
                                    QString scenario,
                                    QString callBack = QString());
    JS_API void callbackInfo(QString notify, QString content);
    JS_API void exitApp(int exitCode);
    JS_API void showNewView(QString url);
    JS_API void setCourseware(QString courseware);
    JS_API void showFirstDeviceTest();
    JS_API void getClassInfo(QString callback);
    JS_API void setLoaclCourseware(QString courseware);
    JS_API void beginDownLoadCommonWeb(QString commonWeb);
    JS_API void beginDownLoadCourseware(QString courseware);
    JS_API void getCoursewareLastUpdateTime(QString coursewareKey);
    JS_API void coursewareStopDownload();
    JS_API_SYNC QString getChargingClassroomInfo();

Q_SIGNALS:
    void signal_joinClassRoom(const ClassEntry *classEntry);
    // An empty address asks to close the workbench window.
    void signal_showNimboWorkbench(QString url);
    void signal_showCefView(QString url);
    void signal_showDeviceTestView(QString url);
    void signal_getNimboWorkbenchIsOpen();
    void signal_logout();
    void signal_exitApp();

private Q_SLOTS:
    void requestStartClass(const ClassEntry *entry);
    void requestEndClass(const ClassEntry *entry);
    void requestRefreshClassRoom(const QString &clsID, const QString &uID, eLeaveFrom reason);

private:
    enum class ClassAction { Start, End };

    void registerNamedFunctions(const QString &name);
    // False, with the user told, when the record's role is not the one this
    // installation is for.
    bool isRoleOfThisInstallation(const QJsonObject &user);
    void refuseLogin(const QString &textKey);
    void joinDeferred(const QString &classInfo, int supervisorReason);
    void checkStreamService();
    void requestClassAction(const ClassEntry *entry, ClassAction action);
    // Runs the notification with argument in the page, or logs
    // "<request>:callback is null" when the page named no function.
    void notifyPage(const char *request, const char *errorLabel, const QString &argument);
    void answerNotify(const QString &params);
    void answerStartClass(const QVariantMap &data, const QString &status);
    void answerEndClass(const QVariantMap &data, const QString &status);
    // False (and nothing changed) when either time is missing or unreadable.
    bool updateClassTime(const QString &actualTime, const QString &serverTime);

    QString m_strClassRoomCallback;
    bool m_bUserLogined = false;
    bool m_bLightWeightClass = false;
    bool m_bLoginFailed = false;
};
