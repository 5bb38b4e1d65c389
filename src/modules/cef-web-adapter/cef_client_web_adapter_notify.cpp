// CefClientWebAdapter: the class requests the client sends to the start page,
// the page's answers, experience lessons and the local courseware functions.

#include "cef_client_web_adapter.h"
#include "cef_client_web_adapter_p.h"

#include "docmanager/pptcachemanager/webpptcachemanager.h"
#include "model/serializationcenter.h"
#include "notificationcenter.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/templatefill.h"
#include "view/smallblackboard/smallblackboardmanager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

using namespace client_adapter;

namespace {

const char kCefClientWebAdapterServerTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// One member of a notification's body: its name and its value as JSON text.
using BodyMember = QPair<const char *, QString>;

// The argument of a notification: {"notify": name, "body": {members}}, the
// members in the order given.
QString notifyArgument(const QString &notify, const QList<BodyMember> &body)
{
    QStringList members;
    for (const BodyMember &member : body)
        members.append(ns_json::quotedString(QLatin1String(member.first)) + QLatin1Char(':')
                       + member.second);
    return QStringLiteral("{\"notify\":%1,\"body\":{%2}}")
            .arg(ns_json::quotedString(notify), members.join(QLatin1Char(',')));
}

// Text a page hands over as a JSON value (help text, device information):
// written again by the JSON writer when it is one value, else as a string.
QString jsonValueOrString(const QString &text)
{
    const QJsonArray values
            = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]")).array();
    if (values.size() != 1)
        return ns_json::quotedString(text);
    const QByteArray array = QJsonDocument(values).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// A page's time: "yyyy-MM-dd hh:mm:ss" when it holds a colon, else seconds
// since 1970; invalid when it is neither.
QDateTime pageTime(const QString &text)
{
    if (text.contains(QLatin1Char(':')))
        return QDateTime::fromString(text, QLatin1String(kCefClientWebAdapterServerTimeFormat));
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    return ok ? QDateTime::fromSecsSinceEpoch(seconds) : QDateTime();
}

QString textOfMember(const QVariantMap &map, const char *key)
{
    return ns_json::textOf(map.value(QLatin1String(key)));
}

} // namespace

// ---- Requests the client sends to the page ----

void CefClientWebAdapter::requestStartClass(const ClassEntry *entry)
{
    requestClassAction(entry, ClassAction::Start);
}

void CefClientWebAdapter::requestEndClass(const ClassEntry *entry)
{
    requestClassAction(entry, ClassAction::End);
}

void CefClientWebAdapter::requestClassAction(const ClassEntry *entry, ClassAction action)
{
    const bool start = action == ClassAction::Start;
    const QString request = start ? QStringLiteral("CefClientWebAdapter::requestStartClass:")
                                  : QStringLiteral("CefClientWebAdapter::requestEndClass:");
    // The request was queued: only the class still current may be read.
    if (!entry || entry != currentClass()) {
        qCDebug(lcClientAdapter).noquote() << request + "the class is no longer current";
        return;
    }
    qCDebug(lcClientAdapter).noquote() << request << entry->id;
    const User *user = currentUser();
    if (!user || (!start && !user->isTeacher()))
        return;
    // The notification carries the user's token.
    if (!pageIsServiceHost()) {
        qCWarning(lcClientAdapter).noquote()
                << request + "the page is served by no service host, nothing sent";
        return;
    }
    const QString argument
            = notifyArgument(start ? QStringLiteral("startClass") : QStringLiteral("endClass"),
                             {{"room_id", ns_json::bareOrQuotedId(entry->id)},
                              {"userid", ns_json::bareOrQuotedId(user->id)},
                              {"token", ns_json::quotedString(user->token)},
                              {"institution_id", QString::number(entry->institutionId)}});
    const QString wrapper = start ? QStringLiteral("try{%1(%2)} catch(e) "
                                                   "{window.webAdapter.web_log('error: class start "
                                                   "' + e.toString());}")
                                  : QStringLiteral("try{%1(%2)}catch(e) { "
                                                   "window.webAdapter.web_log('error: class end ' "
                                                   "+ e.toString()); }");
    const QString function = getCallbackFuncName();
    if (!function.isEmpty()) {
        const QString script = ns_utils::fillTemplate(wrapper, {function, argument});
        qCDebug(lcClientAdapter).noquote()
                << request + "excute cmd:" << maskCredentialsInText(script);
        eval(script);
    } else if (appcontext::directJoinFromWeb()) {
        // Runs with the page's name once the page names its callback.
        const QString script = ns_utils::fillTemplate(wrapper, {m_strCallbackReplacer, argument});
        m_cachedCmds.append(script);
        qCDebug(lcClientAdapter).noquote()
                << request + "cache cmd:" << maskCredentialsInText(script);
    } else {
        qCDebug(lcClientAdapter).noquote() << request + "callback is null";
    }
}

void CefClientWebAdapter::notifyPage(const char *request,
                                     const char *errorLabel,
                                     const QString &argument)
{
    const QString function = getCallbackFuncName();
    if (function.isEmpty()) {
        qCDebug(lcClientAdapter).noquote()
                << QStringLiteral("CefClientWebAdapter::%1:callback is null").arg(request);
        return;
    }
    eval(ns_utils::fillTemplate(QStringLiteral("try{%1(%2)}catch(e) { "
                                               "window.webAdapter.web_log('error: %3 ' + "
                                               "e.toString()); }"),
                                {function, argument, QLatin1String(errorLabel)}));
}

void CefClientWebAdapter::requestCallhelp(int code, QString msg)
{
    qCDebug(lcClientAdapter).noquote() << "CefClientWebAdapter::requestCallhelp,code:" << code
                                       << ",msg:" << maskCredentialsInText(msg);
    const User *user = currentUser();
    const ClassEntry *entry = currentClass();
    if (!user || !entry)
        return;
    if (msg.isEmpty())
        msg = QStringLiteral("none");
    notifyPage("requestCallhelp",
               "callhelp",
               notifyArgument(QStringLiteral("callhelp"),
                              {{"room_id", ns_json::bareOrQuotedId(entry->id)},
                               {"userid", ns_json::bareOrQuotedId(user->id)},
                               {"reasoncode", QString::number(code)},
                               {"reasontext", jsonValueOrString(msg)}}));
}

void CefClientWebAdapter::requestEnterClassRoom(QString clsID, QString uID)
{
    qCDebug(lcClientAdapter) << "CefClientWebAdapter::requestEnterClassRoom";
    const ClassEntry *entry = currentClass();
    if ((entry && entry->lessonType == 2) || !currentUser())
        return;
    notifyPage("requestEnterClassRoom",
               "enterClassRoom",
               notifyArgument(QStringLiteral("enterClassRoom"),
                              {{"room_id", ns_json::bareOrQuotedId(clsID)},
                               {"userid", ns_json::bareOrQuotedId(uID)}}));
}

void CefClientWebAdapter::requestLeaveClassRoom(QString clsID, QString uID)
{
    qCDebug(lcClientAdapter) << "CefClientWebAdapter::requestLeaveClassRoom.";
    if (!currentUser())
        return;
    notifyPage("requestLeaveClassRoom",
               "leaveClassRoom",
               notifyArgument(QStringLiteral("leaveClassRoom"),
                              {{"room_id", ns_json::bareOrQuotedId(clsID)},
                               {"userid", ns_json::bareOrQuotedId(uID)}}));
}

void CefClientWebAdapter::requestRefreshClassRoom(const QString &clsID,
                                                  const QString &uID,
                                                  eLeaveFrom reason)
{
    qCDebug(lcClientAdapter) << "CefClientWebAdapter::requestRefreshClassRoom:" << int(reason);
    if (!currentUser())
        return;
    notifyPage("requestRefreshClassRoom",
               "leaveClassRoom",
               notifyArgument(QStringLiteral("refreshClassRoom"),
                              {{"room_id", ns_json::bareOrQuotedId(clsID)},
                               {"userid", ns_json::bareOrQuotedId(uID)},
                               {"reason", QString::number(int(reason))}}));
}

void CefClientWebAdapter::callbackInfo(QString notify, QString content)
{
    if (!currentUser())
        return;
    const QString function = getCallbackFuncName();
    if (function.isEmpty()) {
        qCDebug(lcClientAdapter) << "CefClientWebAdapter::callbackInfo:callback is null";
        return;
    }
    const QString script = ns_utils::fillTemplate(
            QStringLiteral("try{%1(%2)}catch(e) { window.webAdapter.web_log('error: "
                           "callbackDeviceInfo ' + e.toString()); }"),
            {function, notifyArgument(notify, {{"content", jsonValueOrString(content)}})});
    qCDebug(lcClientAdapter).noquote()
            << "CefClientWebAdapter::callbackInfo:" << maskCredentialsInText(script);
    eval(script);
}

// ---- The page's answers ----

void CefClientWebAdapter::commonNotifyCallback(int id, QString params)
{
    qCDebug(lcClientAdapter).noquote()
            << "CefClientWebAdapter::commonNotifyCallback " << id << maskCredentialsInText(params);
    QTimer::singleShot(0, this, [this, params] { answerNotify(params); });
}

void CefClientWebAdapter::answerNotify(const QString &params)
{
    if (!currentClass()) {
        qCWarning(lcClientAdapter) << "got a js requst after leaving room.";
        return;
    }
    const QVariantMap answer = QJsonDocument::fromJson(params.toUtf8()).object().toVariantMap();
    const QString notify = textOfMember(answer, "notify");
    const QVariantMap body = answer.value(QStringLiteral("body")).toMap();
    const QString status = textOfMember(body, "status");
    const QVariant data = body.value(QStringLiteral("data"));
    // "data" comes as an object or as a text holding one.
    const bool object = data.userType() == QMetaType::QVariantMap;
    const bool text = data.userType() == QMetaType::QString;
    const QVariantMap values
            = object ? data.toMap()
                     : QJsonDocument::fromJson(data.toString().toUtf8()).object().toVariantMap();
    if (notify == QLatin1String("startClass")) {
        if (!object && !text)
            qCWarning(lcClientAdapter) << "commonNotifyCallback-startClass-error data format";
        answerStartClass(object || text ? values : QVariantMap(), status);
    } else if (notify == QLatin1String("endClass")) {
        if (object || text)
            answerEndClass(values, status);
        else
            qCWarning(lcClientAdapter).noquote()
                    << "end _class - unrecongnized format: " << maskCredentialsInText(params);
    }
}

void CefClientWebAdapter::answerStartClass(const QVariantMap &data, const QString &status)
{
    NotificationCenter *hub = NotificationCenter::instance();
    const QString lesson = textOfMember(data, "lesson");
    if (status != QLatin1String("1")) {
        emit hub->signal_lightweight_startClassResponse(lesson, false, textOfMember(data, "msg"));
        return;
    }
    if (!updateClassTime(textOfMember(data, "actual_time"), textOfMember(data, "server_time")))
        qCWarning(lcClientAdapter)
                << "commonNotifyCallback-startClass: no usable times, class time kept";
    ClassEntry *entry = currentClass();
    if (entry->status == 1)
        emit hub->signal_lightweight_startClassResponse(lesson, true, QString());
    else
        emit hub->signal_classStatusUpdated(entry);
}

void CefClientWebAdapter::answerEndClass(const QVariantMap &data, const QString &status)
{
    const bool ended = status == QLatin1String("1");
    emit NotificationCenter::instance()->sinnal_lightweight_endClassResponse(
            textOfMember(data, "lesson"), ended, ended ? QString() : textOfMember(data, "msg"));
}

bool CefClientWebAdapter::updateClassTime(const QString &actualTime, const QString &serverTime)
{
    const QDateTime start = pageTime(actualTime);
    const QDateTime server = pageTime(serverTime);
    ClassEntry *entry = currentClass();
    if (!entry || !start.isValid() || !server.isValid())
        return false;
    entry->elapsedSeconds = int(start.secsTo(server));
    entry->setLocalEndTime(entry->endTime, server);
    return true;
}

void CefClientWebAdapter::updateClassTimeFromPage(const QString &lessonId,
                                                  const QString &actualTime,
                                                  const QString &serverTime)
{
    const ClassEntry *entry = currentClass();
    if (!entry || lessonId != entry->id) {
        qCDebug(lcClientAdapter) << "CefClientWebAdapter::updateClassTimeFromPage:lessonid is not "
                                    "right";
        return;
    }
    if (updateClassTime(actualTime, serverTime))
        qCDebug(lcClientAdapter) << "CefClientWebAdapter::updateClassTimeFromPage:elapse:"
                                 << entry->elapsedSeconds;
}

// ---- Courseware cache and experience lessons ----

void CefClientWebAdapter::getPPTCacheStatus(const QString &pptInfo, const QString &callback)
{
    if (callback.isEmpty()) {
        qCDebug(lcClientAdapter) << "getPPTCacheStatus failed: callback function was empty";
        return;
    }
    QJsonArray status;
    const QJsonArray addresses = QJsonDocument::fromJson(pptInfo.toUtf8()).array();
    for (const QJsonValue &address : addresses) {
        const QString url = address.toString();
        status.append(QJsonObject{{QStringLiteral("url"), url},
                                  {QStringLiteral("offline"), WebPPTCacheWrapper::isCached(url)}});
    }
    // The page takes the list as one text.
    const QString list = QString::fromUtf8(QJsonDocument(status).toJson(QJsonDocument::Compact));
    eval(ns_utils::fillTemplate(QStringLiteral("try{  (%1)(%2)} catch(e) {  "
                                               "window.webAdapter.web_log('error: "
                                               "getPPTCacheStatus callback failed ' + "
                                               "e.toString());}"),
                                {callback, ns_json::quotedString(list)}));
}

QString CefClientWebAdapter::getExperienceLesson(const QString &user_id)
{
    QString classId;
    QString classType;
    QString scenario;
    int classStatus = -1;
    QDateTime start;
    QDateTime end;
    if (!getSerializationCenter()->getExperienceLessonByUserID(
                user_id, classId, classType, scenario, classStatus, start, end))
        return QStringLiteral("{\"ret\":\"none\"}");
    const QJsonObject lesson{
            {QStringLiteral("ret"), QStringLiteral("OK")},
            {QStringLiteral("user_id"), user_id},
            {QStringLiteral("class_id"), classId},
            {QStringLiteral("class_type"), classType},
            {QStringLiteral("scenario"), scenario},
            {QStringLiteral("class_status"), QString::number(classStatus)},
            {QStringLiteral("start_time"),
             start.toString(QLatin1String(kCefClientWebAdapterServerTimeFormat))},
            {QStringLiteral("end_time"),
             end.toString(QLatin1String(kCefClientWebAdapterServerTimeFormat))},
    };
    const QString text = QString::fromUtf8(QJsonDocument(lesson).toJson(QJsonDocument::Compact));
    qCDebug(lcClientAdapter).noquote() << text;
    return text;
}

void CefClientWebAdapter::endExperienceLesson(
        QString cls_id, QString user_id, QString class_type, QString scenario, QString callBack)
{
    qCDebug(lcClientAdapter).noquote()
            << "endExperienceLesson cls_id:" << cls_id << "user_id:" << user_id
            << "class_type:" << class_type << "scenario:" << scenario << "callBack:" << callBack;
    getSerializationCenter()->endExperienceLesson(cls_id, user_id, class_type, scenario);
    if (!callBack.isEmpty())
        eval(callBack);
}

QString CefClientWebAdapter::getLastExperienceLessonScenario(const QString &user_id)
{
    return getSerializationCenter()->getLastExperienceLessonScenario(user_id);
}

// ---- Local courseware ----

void CefClientWebAdapter::setCourseware(QString courseware)
{
    smallblackBoardManager::instance()->showView(courseware);
}

void CefClientWebAdapter::setLoaclCourseware(QString courseware)
{
    smallblackBoardManager::instance()->showlocalView(courseware);
}

void CefClientWebAdapter::beginDownLoadCommonWeb(QString commonWeb)
{
    smallblackBoardManager::instance()->beginDownLoadCommonWeb(commonWeb);
}

void CefClientWebAdapter::beginDownLoadCourseware(QString courseware)
{
    smallblackBoardManager::instance()->beginDownLoadCourseware(courseware);
}

void CefClientWebAdapter::getCoursewareLastUpdateTime(QString coursewareKey)
{
    smallblackBoardManager::instance()->getCoursewareLastUpdateTime(coursewareKey);
}

void CefClientWebAdapter::coursewareStopDownload()
{
    smallblackBoardManager::instance()->stopDownload();
}
