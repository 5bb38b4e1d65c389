#include "classentry.h"

#include "clientcontextaccess.h"
#include "model/businessservice.h"
#include "model/classrecordmode.h"
#include "model/recordreports.h"
#include "model/serializationcenter.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "view/common/uisettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcClassEntry, "classdesk.model")

namespace {

const char kServerTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

QString textOf(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toString();
}

int intOf(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toInt();
}

QDateTime timeOf(const QVariantMap &map, const char *key)
{
    return QDateTime::fromString(textOf(map, key), QLatin1String(kServerTimeFormat));
}

} // namespace

int translateStatus(int serverStatus)
{
    return serverStatus >= 0 && serverStatus <= 3 ? serverStatus + 1 : 0;
}

bool ResultStatus::parse(const QString &reply)
{
    if (reply.isEmpty())
        return false;
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    return parse(&map);
}

bool ResultStatus::parse(const QMap<QString, QVariant> *reply)
{
    if (!reply)
        return false;
    if (textOf(*reply, "status") != QLatin1String("ok")) {
        type = BSRC_SERVER_ERROR;
        message = textOf(*reply, "message");
    } else {
        type = BSRC_OK;
    }
    time = timeOf(*reply, "time");
    return isOk();
}

bool ResultStatus::parseReply(const QString &reply, QMap<QString, QVariant> *map)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        type = BSRC_SERVER_ERROR;
        message = QStringLiteral("parse error");
        return false;
    }
    *map = document.object().toVariantMap();
    ResultStatus::parse(map);
    return true;
}

QMap<QString, QVariant> ResultStatus::dataOf(const QMap<QString, QVariant> &reply)
{
    return reply.value(QStringLiteral("data")).toMap();
}

bool ClassActionResult::parse(const QString &reply)
{
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    const QVariantMap data = dataOf(map);
    appId = textOf(data, "app_id");
    roomId = textOf(data, "room_id");
    status = translateStatus(intOf(data, "status"));
    hasStatus = data.contains(QStringLiteral("status"));
    return isOk();
}

bool ClassStatusResult::parse(const QString &reply)
{
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    const QVariantMap data = dataOf(map);
    parse(&data);
    if (map.contains(QStringLiteral("students"))) {
        for (const QVariant &student : map.value(QStringLiteral("students")).toList())
            students.append(student.toMap());
    }
    return isOk();
}

bool ClassStatusResult::parse(const QMap<QString, QVariant> *data)
{
    if (!data)
        return false;
    id = textOf(*data, "id");
    appId = textOf(*data, "app_id");
    roomId = textOf(*data, "room_id");
    classType = textOf(*data, "type");
    category = textOf(*data, "category");
    warnLogCount = textOf(*data, "warn_log_cnt");
    teacherName = textOf(*data, "teacher_name");
    teacherId = textOf(*data, "teacher_id");
    status = translateStatus(intOf(*data, "status"));
    startTime = timeOf(*data, "start_time");
    endTime = timeOf(*data, "end_time");
    actualStartTime = timeOf(*data, "actual_start_time");
    actualEndTime = timeOf(*data, "actual_end_time");
    sdkType = textOf(*data, "sdktype");
    institutionId = intOf(*data, "institution_id");
    supervisorStatus = intOf(*data, "supervisor_status");
    supervisorResolve = intOf(*data, "supervisor_resolve");
    recordMode = intOf(*data, "record_mode");
    command = textOf(*data, "command");
    return isOk();
}

bool LightWeightClassStatusResult::parse(const QString &reply)
{
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    const QVariantMap data = dataOf(map);
    institutionId = intOf(data, "institution_id");
    lessonType = intOf(data, "lesson_type");
    sdkType = textOf(data, "sdk_type");
    return isOk();
}

bool InstitutionInfoResult::parse(const QString &reply)
{
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    const QVariantMap data = dataOf(map);
    id = intOf(data, "id");
    joinMode = intOf(data, "join_mode") == 1 ? 1 : 2;
    return isOk();
}

bool UploadPicResult::parse(const QString &reply)
{
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    const QVariantMap data = dataOf(map);
    name = textOf(data, "name");
    oss = textOf(data, "oss");
    return isOk();
}

bool RoomMemberCountResult::parse(const QString &reply)
{
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    count = intOf(map, "data");
    return isOk();
}

bool StudentListResult::parse(const QString &reply)
{
    QVariantMap map;
    if (!parseReply(reply, &map))
        return false;
    for (const QVariant &id : map.value(QStringLiteral("data")).toList())
        studentIds.append(id.toString());
    return isOk();
}

bool UserInfoResult::parse(const QString &reply)
{
    QVariantMap map;
    parseReply(reply, &map);
    return isOk();
}

namespace {

const int kClassEntryInnerInstIdTimeoutSeconds = 10;

QDateTime serverTimeOf(const QString &text)
{
    return QDateTime::fromString(text, QLatin1String(kServerTimeFormat));
}

QString variantText(const QVariant &value)
{
    return Json::getValueString(QJsonValue::fromVariant(value));
}

} // namespace

ClassEntry::ClassEntry(const QString &json)
{
    qCDebug(lcClassEntry).noquote() << "ClassEntry::ClassEntry:" << maskCredentialValues(json);
    resetData();
    Json reader(json);

    id = reader.getString(QStringLiteral("id"));
    roomId = reader.getString(QStringLiteral("roomid"));
    initialRoomId = roomId;
    title = reader.getString(QStringLiteral("title"));
    type = reader.getString(QStringLiteral("type"));
    m_scenario = reader.getString(QStringLiteral("category"));
    lessonType = reader.getInt(QStringLiteral("lessonType"));
    startTime = serverTimeOf(reader.getString(QStringLiteral("startTime")));
    endTime = serverTimeOf(reader.getString(QStringLiteral("endTime")));
    institutionId = reader.getInt(QStringLiteral("institutionId"));
    status = reader.getInt(QStringLiteral("status"));
    // Institutions and experience lessons already speak the client's numbering.
    if (institutionId <= 0 && lessonType != 2)
        status = translateStatus(status);

    section = reader.getInt(QStringLiteral("section"));
    if (m_scenario.isEmpty())
        m_scenario = reader.getString(QStringLiteral("scenario"));
    appcontext::setAppModeByScenario(m_scenario);

    slideUrl = reader.getString(QStringLiteral("lesson_slide_url"));
    teacherName = reader.getString(QStringLiteral("teacher_name"));
    teacherId = reader.getString(QStringLiteral("teacher_id"));
    if (teacherId.isEmpty())
        teacherId = reader.getString(QStringLiteral("teacherId"));
    initialStatus = status;

    command = reader.getString(QStringLiteral("command"));
    chargingRoom
            = reader.getObjectAsString(QStringLiteral("chargingRoom")) == QLatin1String("true");
    isSpeedClass = reader.getString(QStringLiteral("is_speedClass")) == QLatin1String("true");
    needLianMai = reader.getInt(QStringLiteral("needLianMai")) == 1;
    recordMode = reader.getInt(QStringLiteral("record_mode"));

    if (lessonType == 2) {
        if (appcontext::currentUser())
            setUpExperienceLesson();
    } else {
        dealLiteWeight(reader);
    }

    if (BusinessService *service = appcontext::businessService()) {
        connect(service,
                &BusinessService::signal_endClassResult,
                this,
                &ClassEntry::classActionReturned);
        connect(service,
                &BusinessService::signal_startClassResult,
                this,
                &ClassEntry::classActionReturned);
        connect(service,
                &BusinessService::signal_classStatusResult,
                this,
                &ClassEntry::classStatusReturned);
    }
}

void ClassEntry::resetData()
{
    id.clear();
    roomId.clear();
    initialRoomId.clear();
    title.clear();
    teacherId.clear();
    teacherName.clear();
    type = QStringLiteral("1");
    m_scenario = QStringLiteral("0");
    status = 0;
    elapsedSeconds = 0;
    section = 0;
    institutionId = 0;
    recordMode = 0;
}

void ClassEntry::setUpExperienceLesson()
{
    // The wait below runs other events: take what is needed of the user first.
    const User *user = appcontext::currentUser();
    const QString userId = user->id;
    const bool student = user->isStudent();
    BusinessService *service = appcontext::businessService();
    const QStringList institutions = service ? service->requestInnerInstId(
                                             user->token, kClassEntryInnerInstIdTimeoutSeconds)
                                             : QStringList();
    QString innerInstId = QStringLiteral("0");
    for (const QString &institution : institutions) {
        if (institution != QLatin1String("0")) {
            innerInstId = institution;
            break;
        }
    }
    appcontext::setParameter(QStringLiteral("innerInstId"), innerInstId);
    UserManager::soleInstance->setStudents({}, UserManager::OrderAsGiven);
    title = getExperienceLessonTitle(m_scenario);
    getSerializationCenter()->setLastExperienceLessonScenario(m_scenario, userId);
    getSerializationCenter()->insertExperienceLesson(id, userId, type, m_scenario);
    // A student always waits for the teacher to start an experience lesson.
    if (student)
        status = 1;
}

void ClassEntry::dealLiteWeight(Json &reader)
{
    QString actualStart = reader.getString(QStringLiteral("actulstartTime"));
    if (actualStart.isEmpty())
        actualStart = reader.getString(QStringLiteral("actualStartTime"));
    actualStartTime = serverTimeOf(actualStart);
    QString actualEnd = reader.getString(QStringLiteral("actulendTime"));
    if (actualEnd.isEmpty())
        actualEnd = reader.getString(QStringLiteral("actualEndTime"));
    actualEndTime = serverTimeOf(actualEnd);

    QList<QVariantMap> students;
    for (const QVariant &student : reader.getArray(QStringLiteral("students")))
        students.append(student.toMap());
    UserManager::soleInstance->setStudents(students, UserManager::OrderAsGiven);

    backupSlideUrls.clear();
    if (reader.contains(QStringLiteral("lesson_slide_backup_url"))) {
        for (const QVariant &url : reader.getArray(QStringLiteral("lesson_slide_backup_url"))) {
            backupSlideUrls.append(variantText(url));
            qCDebug(lcClassEntry).noquote()
                    << "ClassEntry::dealLiteWeight:backup url:" << backupSlideUrls.last();
        }
    }
}

void ClassEntry::markSameCity(int supervisorReason)
{
    if (supervisorReason == kSameCityReason && (status == 1 || status == 2))
        sameCity = true;
}

QString ClassEntry::getClassId() const
{
    if (institutionId <= 0 || lessonType == 2)
        return id;
    return QStringLiteral("%1_%2").arg(id, QString::number(institutionId));
}

void ClassEntry::setScenario(const QString &scenario)
{
    m_scenario = scenario;
    appcontext::setAppModeByScenario(scenario);
}

int ClassEntry::getClassMode() const
{
    static const QHash<QString, int> modes = {
            {QStringLiteral("1vs1"), 0},
            {QStringLiteral("1vsN"), 3},
            {QStringLiteral("largeClass"), 1},
            {QStringLiteral("interactiveLargeClass"), 5},
            {QStringLiteral("IBL"), 1000},
            {QStringLiteral("smallClass"), 7},
            {QStringLiteral("largeGroupClass"), 9},
            {QStringLiteral("9"), 9},
    };
    const auto known = modes.constFind(m_scenario);
    if (known != modes.constEnd())
        return known.value();
    // Any other plain decimal number names its mode itself.
    const bool digitsOnly = !m_scenario.isEmpty()
                            && std::all_of(m_scenario.cbegin(), m_scenario.cend(), [](QChar c) {
                                   return c.isDigit();
                               });
    bool ok = false;
    const int mode = m_scenario.toInt(&ok);
    return digitsOnly && ok ? mode : 3;
}

int ClassEntry::getExperienceLessonClassMode() const
{
    return m_scenario.compare(QLatin1String("smallClass"), Qt::CaseInsensitive) == 0
                   ? 7
                   : getClassMode();
}

QString ClassEntry::getClassTime() const
{
    return startTime.toString(QStringLiteral("yyyy.M.d hh:mm")) + QLatin1Char('-')
           + endTime.toString(QStringLiteral("hh:mm"));
}

QString ClassEntry::getExperienceLessonTitle(const QString &scenario) const
{
    const UISettings *texts = UISettings::soleInstance();
    QString experienceTitle = texts->getString(QStringLiteral("ExperienceClassroom"));
    const User *user = appcontext::currentUser();
    if (user && user->isTeacher())
        experienceTitle += texts->getString(QStringLiteral("colon"))
                           + texts->getString(QStringLiteral("classType_") + scenario);
    return experienceTitle;
}

void ClassEntry::setLocalStartTime(const QDateTime &start, const QDateTime &serverTime)
{
    localStartTime = start.addSecs(serverTime.secsTo(QDateTime::currentDateTime()));
    qCDebug(lcClassEntry).noquote()
            << "ClassEntry::setLocalStartTime: startTime:" + start.toString(kServerTimeFormat)
                       + ",sevt:" + serverTime.toString(kServerTimeFormat)
                       + ",local:" + localStartTime.toString(kServerTimeFormat);
}

void ClassEntry::setLocalEndTime(const QDateTime &end, const QDateTime &serverTime)
{
    localEndTime = end.addSecs(serverTime.secsTo(QDateTime::currentDateTime()));
    qCDebug(lcClassEntry).noquote()
            << "ClassEntry::setLocalEndTime: endTime:" + end.toString(kServerTimeFormat)
                       + ",sevt:" + serverTime.toString(kServerTimeFormat)
                       + ",local:" + localEndTime.toString(kServerTimeFormat);
}

void ClassEntry::setLocalEndTime(const QDateTime &end)
{
    localEndTime = end;
    qCDebug(lcClassEntry).noquote()
            << "ClassEntry::setLocalEndTime: endTime:" + end.toString(kServerTimeFormat);
}

void ClassEntry::setServerTime(const QString &serverTime)
{
    if (!isLiteWeightClassEntry() || status != 2)
        return;
    const QDateTime time = serverTimeOf(serverTime);
    if (!time.isValid())
        return;
    elapsedSeconds = int(actualStartTime.secsTo(time));
    qCDebug(lcClassEntry) << "ClassEntry::setServerTime,ElapsedSeconds" << elapsedSeconds;
}

int ClassEntry::start(int &resultCode)
{
    if (status != 1) {
        qCDebug(lcClassEntry) << "start class: class if not waiting";
        if (RecordReports *reports = RecordReports::current())
            reports->error(QStringLiteral("common"),
                           QStringLiteral("2"),
                           QStringLiteral("start class but class state is wrong"),
                           QString());
        return 1;
    }
    if (RecordReports *reports = RecordReports::current())
        reports->classOperate(true, QStringLiteral("startclass"));
    const User *user = appcontext::currentUser();
    if (!user) {
        qCDebug(lcClassEntry) << "start class: user is null";
        return 1;
    }
    NotificationCenter *hub = NotificationCenter::instance();
    if (lessonType == 2) {
        status = 2;
        startTime = QDateTime::currentDateTime();
        Q_EMIT hub->signal_classStarted(this);
        return 0;
    }
    if (isLiteWeightClassEntry()) {
        // The web page starts it; one connection however often this runs.
        resultCode = 1;
        connect(hub,
                &NotificationCenter::signal_lightweight_startClassResponse,
                this,
                &ClassEntry::onLightWeightStartClassResponse,
                Qt::UniqueConnection);
        Q_EMIT hub->signal_startClassReq(this);
        return 0;
    }
    BusinessService *service = appcontext::businessService();
    if (!service) {
        qCWarning(lcClassEntry) << "start class: no business client";
        return 1;
    }
    const int mode = ClassRecordMode::currentMode();
    // Other events run while the request waits: this record may go with them.
    const QPointer<ClassEntry> alive(this);
    const ClassActionResult result
            = service->startClass(appcontext::appId(), user->id, getClassId(), mode, user->token);
    resultCode = result.type;
    if (!alive)
        return 1;
    if (!applyActionResult(true, result))
        return 0;
    if (status == 2) {
        Q_EMIT hub->signal_classStarted(this);
        return 0;
    }
    const bool tooEarly = result.type == BSRC_SERVER_ERROR
                          && result.message == QLatin1String("lesson date > today");
    return tooEarly ? 2 : 1;
}

bool ClassEntry::end(int &resultCode)
{
    if (status != 2) {
        qCDebug(lcClassEntry) << "end class: user is not ongoing";
        if (RecordReports *reports = RecordReports::current())
            reports->error(QStringLiteral("common"),
                           QStringLiteral("3"),
                           QStringLiteral("end class but state is wrong"),
                           QString());
        return false;
    }
    if (RecordReports *reports = RecordReports::current())
        reports->classOperate(false, QStringLiteral("endclass"));
    const User *user = appcontext::currentUser();
    if (!user) {
        qCDebug(lcClassEntry) << "end class: user is null";
        return false;
    }
    NotificationCenter *hub = NotificationCenter::instance();
    if (lessonType == 2) {
        status = 3;
        actualEndTime = QDateTime::currentDateTime();
        endTime = actualEndTime;
        Q_EMIT hub->signal_experienceLessonStatusChanged(this);
        Q_EMIT hub->signal_classEnd(this);
        return true;
    }
    if (isLiteWeightClassEntry()) {
        resultCode = 1;
        connect(hub,
                &NotificationCenter::sinnal_lightweight_endClassResponse,
                this,
                &ClassEntry::onLightWeightEndClassResponse,
                Qt::UniqueConnection);
        Q_EMIT hub->signal_endClassReq(this);
        return true;
    }
    BusinessService *service = appcontext::businessService();
    if (!service) {
        qCWarning(lcClassEntry) << "end class: no business client";
        return false;
    }
    const QPointer<ClassEntry> alive(this);
    const ClassActionResult result
            = service->endClass(appcontext::appId(), user->id, getClassId(), user->token);
    resultCode = result.type;
    if (!alive || !applyActionResult(false, result))
        return false;
    if (status == 3) {
        Q_EMIT hub->signal_classEnd(this);
        return true;
    }
    return false;
}

bool ClassEntry::applyActionResult(bool starting, const ClassActionResult &result)
{
    switch (result.type) {
    case BSRC_NONE:
        return false;
    case BSRC_OK:
        if (starting) {
            status = 2;
            actualStartTime = result.time;
        } else {
            status = 3;
            endTime = result.time;
            actualEndTime = result.time;
        }
        break;
    case BSRC_SERVER_ERROR:
        // A refusal without a class status says nothing about the class: an
        // ongoing class must not turn back into a waiting one.
        if (result.hasStatus)
            status = result.status;
        qCDebug(lcClassEntry).noquote()
                << (starting ? "API:startClass:" : "API:endClass:") << result.message;
        break;
    case BSRC_NETWORK_ERROR:
        qCDebug(lcClassEntry).noquote()
                << (starting ? QStringLiteral("start class API : BSRC_NETWORK_ERROR")
                             : QStringLiteral("API:endClass:") + result.message);
        if (RecordReports *reports = RecordReports::current())
            reports->classOperateFailed(starting, QStringLiteral("neterr"));
        Q_EMIT signal_classActionException(result.message);
        break;
    case BSRC_TIMEOUT:
        qCDebug(lcClassEntry) << (starting ? "start class API : timeout" : "API:endClass:time out");
        if (RecordReports *reports = RecordReports::current())
            reports->classOperateFailed(starting, QStringLiteral("timeout"));
        Q_EMIT signal_classActionException(QStringLiteral("timeout"));
        break;
    default:
        break;
    }
    return true;
}

void ClassEntry::onLightWeightStartClassResponse(const QString &classId, bool ok, QString message)
{
    if (classId != id || status > 1)
        return;
    if (ok) {
        status = 2;
        Q_EMIT NotificationCenter::instance()->signal_classStarted(this);
    } else {
        Q_EMIT NotificationCenter::instance()->signal_startClassFailed(this, message);
    }
}

void ClassEntry::onLightWeightEndClassResponse(const QString &classId, bool ok, QString message)
{
    if (classId != id || status > 2)
        return;
    if (ok) {
        status = 3;
        Q_EMIT NotificationCenter::instance()->signal_classEnd(this);
    } else {
        Q_EMIT NotificationCenter::instance()->signal_endClassFailed(this, message);
    }
}

bool ClassEntry::isFromThisClass(const ClassStatusResult &result) const
{
    return appcontext::exists() && result.appId == appcontext::appId()
           && result.roomId == getClassId();
}

void ClassEntry::classActionReturned(const ClassStatusResult &result)
{
    if (!isFromThisClass(result))
        return;
    if (result.type == BSRC_OK || result.type == BSRC_SERVER_ERROR) {
        status = result.status;
    } else if (result.type == BSRC_NETWORK_ERROR) {
        Q_EMIT signal_classActionException(result.message);
        return;
    }
    NotificationCenter *hub = NotificationCenter::instance();
    if (result.action == QLatin1String("start") && status == 2)
        Q_EMIT hub->signal_classStarted(this);
    else if (result.action == QLatin1String("end") && status == 3)
        Q_EMIT hub->signal_classEnd(this);
}

void ClassEntry::classStatusReturned(const ClassStatusResult &result)
{
    if (!isFromThisClass(result))
        return;
    if (result.type == BSRC_NETWORK_ERROR) {
        Q_EMIT signal_classActionException(result.message);
        return;
    }
    if (result.type != BSRC_OK)
        return;
    const int previous = status;
    status = result.status;
    elapsedSeconds = int(result.actualStartTime.secsTo(result.time));
    if (status == 3)
        endTime = result.endTime;
    if (status != previous)
        Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(this);
}

const int Constants::ratioScale = 1;
const int Constants::memberListReqCount = 50;
const double Constants::memoryWarningLevel1 = 2048.0;
const double Constants::memoryWarningLevel2 = 2560.0;
const int Constants::responderTimeOut = 10;
const int Constants::smallclassMaxStudents = 49;
const QDateTime Constants::InvalidDateTime
        = QDateTime::fromString(QStringLiteral("0001-01-01 00:00"), Qt::TextDate);

int Constants::captureBorderWidth = 2 * Constants::ratioScale;
int Constants::chateditorHeight = 60 * Constants::ratioScale;
int Constants::chateditorWidth = 308 * Constants::ratioScale;
int Constants::connectTipHeight = 36 * Constants::ratioScale;
int Constants::toastTipSpan = 8 * Constants::ratioScale;
int Constants::closeBtnFixedWidth = 15 * Constants::ratioScale;
int Constants::closeBtnRightSpace = 18 * Constants::ratioScale;
int Constants::chatSnapMenuWidth = 200 * Constants::ratioScale;
int Constants::chatSnapMenuHeigh = 150 * Constants::ratioScale;
int Constants::dragHeadBarHeight = 35 * Constants::ratioScale;
int Constants::floatExploerFrameCtrlBarWidth = 54 * Constants::ratioScale;
int Constants::scribbleFrameWidht = 50 * Constants::ratioScale;
