#include "small_class_group_manager.h"

#include "clientcontextaccess.h"
#include "model/businessservice.h"
#include "model/channelmsgdefine/inclasssender.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "utils/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcGroups, "classdesk.model")

namespace {

const char *const kGroupColors[] = {"#FF847A", "#FFDB76", "#6DC7FF", "#74DACF"};

struct GroupFields
{
    QString id;
    QString name;
    QString total;
    QVariantList users;
};

GroupFields groupFieldsOf(const QVariant &group)
{
    const QVariantMap map = group.toMap();
    return {ns_json::textOf(map.value(QStringLiteral("group_id"))),
            ns_json::textOf(map.value(QStringLiteral("group_name"))),
            ns_json::textOf(map.value(QStringLiteral("total_num"))),
            map.value(QStringLiteral("group_users")).toList()};
}

} // namespace

SmallClassGroupManager *SmallClassGroupManager::instance_ = nullptr;

QStringList SmallClassGroup::userIds() const
{
    QStringList online;
    for (const QString &id : memberIds) {
        if (UserManager::soleInstance->getUserState(id)->isOnline())
            online.append(id);
    }
    return online;
}

SmallClassGroupManager *SmallClassGroupManager::instance()
{
    if (!instance_)
        instance_ = new SmallClassGroupManager;
    return instance_;
}

SmallClassGroupManager::SmallClassGroupManager() = default;

SmallClassGroupManager::~SmallClassGroupManager()
{
    reset();
}

bool SmallClassGroupManager::isOnline(const QString &userId) const
{
    return UserManager::soleInstance->getUserState(userId)->isOnline();
}

void SmallClassGroupManager::addUser(const QString &groupId,
                                     const QString &groupName,
                                     const QString &totalNum,
                                     const QString &userId)
{
    if (groupId.isEmpty() || userId.isEmpty())
        return;
    qCDebug(lcGroups).noquote() << "addUser"
                                << " groupId=" << groupId << " groupName=" << groupName
                                << " userId=" << userId;
    std::unique_ptr<SmallClassGroup> &slot = m_groups[groupId];
    if (!slot)
        slot = std::make_unique<SmallClassGroup>();
    SmallClassGroup &group = *slot;
    const bool online = isOnline(userId);
    group.groupId = groupId;
    group.groupName = groupName;
    group.totalNum = totalNum.toInt();
    if (m_isAudioMuted)
        group.micMuted = online && m_isAudioMuted(userId);
    if (m_isSeatUp)
        group.onPodium = online && m_isSeatUp(userId);
    group.memberIds.append(userId);
    if (User *student = UserManager::soleInstance->getStudent(userId)) {
        student->groupId = groupId;
        student->groupName = groupName;
    }
}

void SmallClassGroupManager::parseGroupJsonFromApi(const QString &json)
{
    Json reader(json);
    const QString first = reader.getString(QStringLiteral("first"));
    const QVariantList groups = reader.getArray(QStringLiteral("data"));
    if (groups.isEmpty())
        return;
    reset();
    for (const QVariant &entry : groups) {
        const GroupFields group = groupFieldsOf(entry);
        for (const QVariant &user : group.users) {
            const QString userId = ns_json::textOf(user);
            // Users who are not students of this class have no seat to group.
            if (UserManager::soleInstance->getStudent(userId))
                addUser(group.id, group.name, group.total, userId);
        }
    }
    if (m_groups.empty())
        return;
    updateGroupStatus();
    if (first == QLatin1String("true"))
        Q_EMIT signal_showGroupToast();
}

void SmallClassGroupManager::parseGroupJsonFromH5(const QString &json)
{
    Json reader(json);
    const QVariantList groups = reader.getArray(QStringLiteral("groups"));
    if (groups.isEmpty())
        return;
    reset();
    for (const QVariant &entry : groups) {
        const GroupFields group = groupFieldsOf(entry);
        for (const QVariant &user : group.users)
            addUser(group.id,
                    group.name,
                    group.total,
                    ns_json::textOf(user.toMap().value(QStringLiteral("user_id"))));
    }
    if (!m_groups.empty())
        updateGroupStatus();
}

void SmallClassGroupManager::reset()
{
    if (m_groups.empty())
        return;
    m_groups.clear();
    Q_EMIT signal_updateGroup();
}

void SmallClassGroupManager::removeUser(const QString &userId)
{
    User *student = UserManager::soleInstance->getStudent(userId);
    if (!student)
        return;
    if (SmallClassGroup *group = getGroupByGroupId(student->groupId))
        group->memberIds.removeAll(userId);
    student->groupId.clear();
    student->groupName.clear();
}

SmallClassGroup *SmallClassGroupManager::getGroupByGroupId(const QString &groupId) const
{
    const auto it = m_groups.find(groupId);
    return it == m_groups.end() ? nullptr : it->second.get();
}

SmallClassGroup *SmallClassGroupManager::getGroupByStudentId(const QString &userId) const
{
    for (const auto &entry : m_groups) {
        if (entry.second->memberIds.contains(userId))
            return entry.second.get();
    }
    return nullptr;
}

QStringList SmallClassGroupManager::getGroupIds() const
{
    QStringList ids;
    for (const auto &entry : m_groups)
        ids.append(entry.first);
    return ids;
}

SmallClassGroup *SmallClassGroupManager::changeGroupMicStatus(const QString &groupId, bool muted)
{
    SmallClassGroup *group = getGroupByGroupId(groupId);
    if (group)
        group->micMuted = muted;
    return group;
}

void SmallClassGroupManager::distributeGroupIcon()
{
    int position = 0;
    for (const auto &entry : m_groups)
        entry.second->icon = QStringLiteral("icon_lu_group_icon%1").arg(++position);
}

void SmallClassGroupManager::distributeGroupColor()
{
    auto group = m_groups.begin();
    for (const char *color : kGroupColors) {
        if (group == m_groups.end())
            break;
        group->second->color = QLatin1String(color);
        ++group;
    }
}

void SmallClassGroupManager::updateGroupStatus()
{
    distributeGroupIcon();
    distributeGroupColor();
    Q_EMIT signal_updateGroup();
}

void SmallClassGroupManager::sendSmallClassGroupInfo(bool first)
{
    InClassSender *sender = InClassSender::current();
    if (!m_groups.empty() && sender)
        sender->sendSmallClassGroupInfo(first);
}

QString SmallClassGroupManager::buildGroupMessage(bool first) const
{
    QJsonArray groups;
    for (const auto &entry : m_groups) {
        const SmallClassGroup &group = *entry.second;
        QJsonArray users;
        for (const QString &id : group.memberIds)
            users.append(id.toLongLong());
        groups.append(QJsonObject{{QStringLiteral("group_id"), group.groupId.toLongLong()},
                                  {QStringLiteral("group_name"), group.groupName},
                                  {QStringLiteral("group_users"), users},
                                  {QStringLiteral("total_num"), group.totalNum}});
    }
    const QJsonObject message{
            {QStringLiteral("api"), QStringLiteral("group")},
            {QStringLiteral("first"), first ? QStringLiteral("true") : QStringLiteral("false")},
            {QStringLiteral("version"), QStringLiteral("1.0")},
            {QStringLiteral("data"), groups}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

bool SmallClassGroupManager::allOnlineMembers(const SmallClassGroup &group,
                                              const UserQuery &query,
                                              bool value) const
{
    const QStringList online = group.userIds();
    return std::all_of(
            online.cbegin(), online.cend(), [&](const QString &id) { return query(id) == value; });
}

void SmallClassGroupManager::studentSeatUpStatusChanged(const QString &userId)
{
    if (!m_isSeatUp)
        return;
    const bool up = m_isSeatUp(userId);
    BusinessService *service = appcontext::businessService();
    const ClassEntry *entry = appcontext::currentClass();
    const User *user = appcontext::currentUser();
    if (up && service && entry && user)
        service->recordPodium(entry->getClassId(), user->token, {userId});
    // One member up puts the group on the podium; it leaves only when no
    // online member is up any more.
    if (SmallClassGroup *group = getGroupByStudentId(userId)) {
        if (up || allOnlineMembers(*group, m_isSeatUp, up))
            group->onPodium = up;
    }
    Q_EMIT signal_studentSeatUpStatusChanged(userId);
}

void SmallClassGroupManager::studentDeviceStatusChanged(const QString &userId,
                                                        StreamType type,
                                                        StreamDeviceStatus status)
{
    Q_UNUSED(status)
    const UserQuery isMuted = m_isAudioMuted ? m_isAudioMuted : [](const QString &) {
        return false;
    };
    const bool muted = isMuted(userId);
    SmallClassGroup *group = getGroupByStudentId(userId);
    if (type == StreamType_Audio && group && allOnlineMembers(*group, isMuted, muted))
        group->micMuted = muted;
    Q_EMIT signal_studentDeviceStatusChanged(userId);
}

void SmallClassGroupManager::studentRewardUpdate(const QString &userId,
                                                 int addedCount,
                                                 int totalCount)
{
    Q_UNUSED(totalCount)
    if (SmallClassGroup *group = getGroupByStudentId(userId))
        group->totalNum += addedCount;
    Q_EMIT signal_studentRewardChanged(userId);
}
