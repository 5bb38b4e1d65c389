#include "userstate.h"

#include "adapter/imsession/imsession.h"
#include "clientcontextaccess.h"
#include "model/businessservice.h"
#include "model/channelmsgdefine/inclasssender.h"
#include "model/recordreports.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "utils/json.h"

namespace {

// The command texts are the protocol: key order and spacing included.
const char kHandupTemplate[] = R"({"cmd": "%1","result": %2,"needAck": 0})";
const char kAuthorizeTemplate[] = R"({"cmd": "%1","result": %2, "docMode":%3, "needAck": %4})";
const char kAuthorizeAckTemplate[] = R"({"cmd":"%1","result":%2})";
const char kSyncHandupTemplate[] = R"({"cmd": "%1","handup": %2})";
const char kSyncAuthorizeTemplate[] = R"({"cmd": "%1","authorize": %2, "docMode":"%3" })";
const char kSyncStarTemplate[] = R"({"cmd": "%1", "starNum": %2})";
const char kSyncAllTemplate[]
        = R"({"cmd": "%1", "handup": %2, "authorize": %3, "docMode": %4, "starNum": %5})";

QString digit(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

UserState::UserState(const QString &id,
                     int starNum,
                     bool starCountKnown,
                     bool authorized,
                     bool handup,
                     UserManager *registry)
    : m_id(id)
    , m_handup(handup)
    , m_authorized(authorized)
    , m_starNum(starNum)
    , m_starCountKnown(starCountKnown)
    , m_requestedAuthorize(authorized)
    , m_registry(registry)
{
    if (BusinessService *service = appcontext::businessService()) {
        connect(service,
                &BusinessService::signal_classRewardCountChanged,
                this,
                &UserState::onRewardChanged);
    }
}

UserState::~UserState()
{
    reset();
}

UserManager *UserState::registry() const
{
    return m_registry ? m_registry.data() : UserManager::soleInstance;
}

bool UserState::isSelf() const
{
    return registry() && registry()->getSelfState() == this;
}

void UserState::send(const QString &states, const QString &target) const
{
    if (ImSession *session = registry() ? registry()->session() : ImSession::imSession)
        session->sendUserState(m_id, states, target);
}

void UserState::setHandup(bool handup)
{
    m_handup = handup;
    if (isSelf())
        send(QString::fromLatin1(kHandupTemplate).arg(QStringLiteral("handup"), digit(handup)),
             QString());
}

void UserState::setAuthorize(bool authorize, bool docMode, bool needAck)
{
    if (!needAck) {
        m_authorized = authorize;
        m_docMode = docMode;
    }
    m_requestedAuthorize = authorize;
    if (isSelf())
        return;
    Q_EMIT signal_authorizeRequested(m_id, authorize);
    send(QString::fromLatin1(kAuthorizeTemplate)
                 .arg(QStringLiteral("authorize"),
                      digit(authorize),
                      digit(docMode),
                      digit(needAck)),
         m_id);
    if (DocumentSessionSender *documents = DocumentSessionSender::current())
        documents->syncNoteState(QString(), QString(), QString(), 1, authorize ? 1 : 0, m_id);
}

void UserState::updateStates(const QString &states)
{
    // A value counts when it is non-empty text, and means true only as "1".
    Json reader(states);
    const QString cmd = reader.getString(QStringLiteral("cmd"));
    if (cmd == QLatin1String("handup")) {
        const QString result = reader.getString(QStringLiteral("result"));
        if (!result.isEmpty())
            m_handup = result == QLatin1String("1");
    } else if (cmd == QLatin1String("authorize")) {
        const QString result = reader.getString(QStringLiteral("result"));
        if (!result.isEmpty()) {
            m_authorized = result == QLatin1String("1");
            Q_EMIT signal_userAuthorized(m_id, m_authorized);
            if (reader.getInt(QStringLiteral("needAck"), 0) != 0)
                send(QString::fromLatin1(kAuthorizeAckTemplate)
                             .arg(QStringLiteral("authorizeAck"), digit(m_authorized)),
                     QString());
        }
        if (RecordReports *reports = RecordReports::current())
            reports->beAuthorized(result == QLatin1String("1"));
    } else if (cmd == QLatin1String("authorizeAck")) {
        const QString result = reader.getString(QStringLiteral("result"));
        if (!result.isEmpty()) {
            m_authorized = result == QLatin1String("1");
            Q_EMIT signal_userAuthorized(m_id, m_authorized);
        }
        const User *user = appcontext::currentUser();
        RecordReports *reports = RecordReports::current();
        if (user && user->type == QLatin1String("teacher") && reports)
            reports->authorizeAcknowledged(!result.isEmpty() && m_authorized, m_id);
    } else if (cmd == QLatin1String("sync")) {
        const QString handup = reader.getString(QStringLiteral("handup"));
        if (!handup.isEmpty())
            m_handup = handup == QLatin1String("1");
        const QString authorize = reader.getString(QStringLiteral("authorize"));
        if (!authorize.isEmpty()) {
            m_authorized = authorize == QLatin1String("1");
            Q_EMIT signal_userAuthorized(m_id, m_authorized);
        }
    }
}

void UserState::synchronizeHandsUpState(const QString &target)
{
    send(QString::fromLatin1(kSyncHandupTemplate).arg(QStringLiteral("sync"), digit(m_handup)),
         target);
}

void UserState::synchronizeAuthorizeState(const QString &target)
{
    send(QString::fromLatin1(kSyncAuthorizeTemplate)
                 .arg(QStringLiteral("sync"), digit(m_authorized), digit(m_docMode)),
         target);
}

void UserState::synchronizeStarState(const QString &target)
{
    send(QString::fromLatin1(kSyncStarTemplate)
                 .arg(QStringLiteral("sync"), QString::number(m_starNum)),
         target);
}

void UserState::synchronizeAllState(const QString &target)
{
    send(QString::fromLatin1(kSyncAllTemplate)
                 .arg(QStringLiteral("sync"),
                      digit(m_handup),
                      digit(m_authorized),
                      digit(m_docMode),
                      QString::number(m_starNum)),
         target);
}

void UserState::notifyAuthorizeStatus()
{
    Q_EMIT signal_userAuthorized(m_id, m_authorized);
}

void UserState::notifyAuthorizeCourswareStatus()
{
    Q_EMIT signal_userAuthorizedCoursware(m_id, m_authorizeCoursware);
}

void UserState::setStarNum(int starNum)
{
    if (!m_starCountKnown || starNum == m_starNum)
        return;
    m_starNum = starNum;
    Q_EMIT signal_userStarCountChanged(m_id, starNum);
    Q_EMIT NotificationCenter::instance()->signal_studentRankUpdatedScore(m_id, starNum);
}

void UserState::onRewardChanged(const QString &userId, int all_cnt, int user_cnt)
{
    Q_UNUSED(all_cnt)
    if (userId != m_id)
        return;
    m_starCountKnown = true;
    setStarNum(user_cnt);
}

void UserState::setVolumeLevel(StreamVolumeLevel level)
{
    m_volumeLevel = level;
    Q_EMIT signal_onStreamVolumeChanged(m_id, level);
}

void UserState::reset()
{
    m_handup = false;
    m_authorized = false;
    m_requestedAuthorize = false;
    m_authorizeCoursware = false;
    m_joined = false;
    m_starCountKnown = false;
    m_starNum = 0;
    Q_EMIT signal_userAuthorized(m_id, false);
}
