#pragma once

#include "model/classtypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

// One group of a small class.
struct SmallClassGroup
{
    QString groupId;
    QString groupName;
    int totalNum = 0; // the group's reward total
    bool micMuted = false;
    bool onPodium = false;
    QStringList memberIds; // in the order added; an id may appear twice
    QString icon;
    QString color; // the first four groups only

    // The members whose state is online, in member order.
    QStringList userIds() const;
};

/*
 * The groups of the current small class: members, name, reward total, icon
 * and colour, and whether the members are muted or on the podium. Filled from
 * the business server's group list, the in-class "group" message or the
 * teacher's grouping page; each fill replaces every group. GUI thread only.
 */
class SmallClassGroupManager : public QObject
{
    Q_OBJECT

public:
    // A question about one user that a view or controller answers.
    using UserQuery = std::function<bool(const QString &userId)>;

    static SmallClassGroupManager *instance();
    static SmallClassGroupManager *instance_;

    SmallClassGroupManager();
    ~SmallClassGroupManager() override;

    // The teacher's board answers whether a seat is on the podium while it is
    // shown; the device controller whether a microphone is muted. An empty
    // query means nobody can tell: nobody is on the podium, nobody is muted.
    void setSeatUpQuery(UserQuery query) { m_isSeatUp = std::move(query); }
    void setAudioMutedQuery(UserQuery query) { m_isAudioMuted = std::move(query); }

    // The business server's group list, or a received "group" message. Only
    // known students become members.
    void parseGroupJsonFromApi(const QString &json);
    // The teacher's grouping page; every listed user becomes a member.
    void parseGroupJsonFromH5(const QString &json);

    void addUser(const QString &groupId,
                 const QString &groupName,
                 const QString &totalNum,
                 const QString &userId);
    void removeUser(const QString &userId);
    void reset();

    SmallClassGroup *getGroupByGroupId(const QString &groupId) const;
    // The first group, in group-id order, that lists the user.
    SmallClassGroup *getGroupByStudentId(const QString &userId) const;
    QStringList getGroupIds() const;
    SmallClassGroup *changeGroupMicStatus(const QString &groupId, bool muted);

    void distributeGroupIcon();
    void distributeGroupColor();
    void updateGroupStatus();

    // Sends the groups to the room when there are any.
    void sendSmallClassGroupInfo(bool first);
    // The "group" message of the current groups, as the room receives it.
    QString buildGroupMessage(bool first) const;

    void studentSeatUpStatusChanged(const QString &userId);
    void
    studentDeviceStatusChanged(const QString &userId, StreamType type, StreamDeviceStatus status);
    void studentRewardUpdate(const QString &userId, int addedCount, int totalCount);

Q_SIGNALS:
    void signal_updateGroup();
    void signal_showGroupToast();
    void signal_studentSeatUpStatusChanged(const QString &userId);
    void signal_studentDeviceStatusChanged(const QString &userId);
    void signal_studentRewardChanged(const QString &userId);

private:
    bool isOnline(const QString &userId) const;
    // Whether every online member of the group answers the query with value.
    bool allOnlineMembers(const SmallClassGroup &group, const UserQuery &query, bool value) const;

    // Ordered by group id as text, as the groups are shown.
    std::map<QString, std::unique_ptr<SmallClassGroup>> m_groups;
    UserQuery m_isSeatUp;
    UserQuery m_isAudioMuted;
};
