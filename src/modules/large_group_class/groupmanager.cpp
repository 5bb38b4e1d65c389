#include "modules/large_group_class/groupmanager.h"

#include "model/user.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcGroupManager, "classdesk.largegroup.groups")

GroupManager *GroupManager::instance()
{
    static GroupManager manager;
    return &manager;
}

GroupManager::~GroupManager() = default;

void GroupManager::addUser(const QString &groupId, const QString &groupName, User *user)
{
    if (!user || groupId.isEmpty())
        return;
    qCInfo(lcGroupManager).noquote() << QStringLiteral("addUser groupId=") + groupId
                                                + " groupName=" + groupName + " userId=" + user->id
                                                + " userName=" + user->name;
    LargeGroupClassGroup *group = getGroupByGroupId(groupId);
    if (!group) {
        auto created = std::make_unique<LargeGroupClassGroup>();
        created->groupId = groupId;
        created->groupName = groupName;
        group = created.get();
        m_groups.push_back(std::move(created));
    }
    if (!group->users.contains(user->id))
        group->users.insert(user->id, user);
    updateGroup();
}

void GroupManager::removeUser(const QString &userId)
{
    qCInfo(lcGroupManager).noquote() << QStringLiteral("removeUser userId=") + userId;
    if (!userId.isEmpty()) {
        auto found = std::find_if(m_groups.begin(), m_groups.end(), [&userId](const auto &group) {
            return group->users.contains(userId);
        });
        if (found != m_groups.end()) {
            (*found)->users.remove(userId);
            // The index is left alone: a group gone before the current one
            // makes the index name the group after it.
            if ((*found)->users.isEmpty())
                m_groups.erase(found);
        }
    }
    updateGroup();
}

void GroupManager::addStream(std::unique_ptr<StreamInfo> stream)
{
    if (!stream || stream->actorId.isEmpty())
        return;
    LargeGroupClassGroup *group = firstGroupWithUser(stream->actorId);
    if (!group)
        return;
    stream->addedAt = uint32_t(QDateTime::currentSecsSinceEpoch());
    const QString actorId = stream->actorId;
    group->streams[actorId] = std::move(stream);
    updateGroup();
}

void GroupManager::removeStream(const QString &streamUrl)
{
    LargeGroupClassGroup *group = getGroupByStreamUrl(streamUrl);
    if (!group)
        return;
    auto found = std::find_if(
            group->streams.begin(), group->streams.end(), [&streamUrl](const auto &entry) {
                return entry.second->streamUrl == streamUrl;
            });
    group->streams.erase(found);
    updateGroup();
}

void GroupManager::updateStream(std::unique_ptr<StreamInfo> stream)
{
    if (!stream || stream->actorId.isEmpty())
        return;
    LargeGroupClassGroup *group = firstGroupWithUser(stream->actorId);
    if (!group)
        return;
    auto found = group->streams.find(stream->actorId);
    if (found == group->streams.end())
        return;
    found->second->streamUrl = stream->streamUrl;
    found->second->streamType = stream->streamType;
    found->second->playMode = stream->playMode;
}

LargeGroupClassGroup *GroupManager::getGroupByGroupId(const QString &groupId) const
{
    if (groupId.isEmpty())
        return nullptr;
    for (const auto &group : m_groups) {
        if (group->groupId == groupId)
            return group.get();
    }
    return nullptr;
}

LargeGroupClassGroup *GroupManager::getGroupByUserId(const QString &userId) const
{
    return userId.isEmpty() ? nullptr : firstGroupWithUser(userId);
}

LargeGroupClassGroup *GroupManager::getGroupByStreamUrl(const QString &streamUrl) const
{
    if (streamUrl.isEmpty())
        return nullptr;
    for (const auto &group : m_groups) {
        for (const auto &entry : group->streams) {
            if (entry.second->streamUrl == streamUrl)
                return group.get();
        }
    }
    return nullptr;
}

QList<User *> GroupManager::getStudents(const QString &groupId) const
{
    const LargeGroupClassGroup *group = getGroupByGroupId(groupId);
    return group ? group->users.values() : QList<User *>();
}

bool GroupManager::inCurrentGroup(const QString &userId) const
{
    return m_currentIndex < m_groups.size() && m_groups[m_currentIndex]->users.contains(userId);
}

bool GroupManager::getCurrentGroup(std::vector<StreamInfo *> &streams) const
{
    if (m_currentIndex >= m_groups.size())
        return false;
    for (const auto &entry : m_groups[m_currentIndex]->streams)
        streams.push_back(entry.second.get());
    std::sort(streams.begin(), streams.end(), [](const StreamInfo *a, const StreamInfo *b) {
        return a->addedAt < b->addedAt;
    });
    return true;
}

void GroupManager::gotoNextGroup(const QString &groupId)
{
    if (groupId.isEmpty()) {
        const uint32_t next = m_currentIndex + 1;
        m_currentIndex = next < m_groups.size() ? next : 0;
    } else {
        auto found = std::find_if(m_groups.begin(), m_groups.end(), [&groupId](const auto &group) {
            return group->groupId == groupId;
        });
        if (found != m_groups.end())
            m_currentIndex = uint32_t(found - m_groups.begin());
    }
    updateGroup();
}

void GroupManager::updateGroup()
{
    QString name;
    bool visible = false;
    if (m_currentIndex >= m_groups.size())
        m_currentIndex = 0;
    if (!m_groups.empty()) {
        const LargeGroupClassGroup &current = *m_groups[m_currentIndex];
        // A silent group is passed over while another group has something
        // to play; whoever switches groups calls back here.
        if (current.streams.empty() && anyGroupHasStreams()) {
            Q_EMIT signal_onNextGroup();
            return;
        }
        name = current.groupName;
        visible = m_groups.size() > 1;
    }
    updateGroupSeat();
    Q_EMIT signal_onUpdateGroupName(name);
    Q_EMIT signal_updateNextGroupVisible(visible);
}

void GroupManager::updateGroupSeat()
{
    qCInfo(lcGroupManager) << "updateGroupSeat";
    for (size_t i = 0; i < m_groups.size(); ++i) {
        m_groups[i]->onSeat = (i == m_currentIndex);
        if (m_groups[i]->onSeat)
            qCInfo(lcGroupManager).noquote()
                    << QStringLiteral("groupId=") + m_groups[i]->groupId + " on_seat=true";
    }
}

void GroupManager::reset()
{
    qCInfo(lcGroupManager) << "reset";
    m_currentIndex = 0;
    m_groups.clear();
    updateGroup();
}

LargeGroupClassGroup *GroupManager::firstGroupWithUser(const QString &userId) const
{
    for (const auto &group : m_groups) {
        if (group->users.contains(userId))
            return group.get();
    }
    return nullptr;
}

bool GroupManager::anyGroupHasStreams() const
{
    return std::any_of(m_groups.begin(), m_groups.end(), [](const auto &group) {
        return !group->streams.empty();
    });
}
