#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class User;

// One remote stream as the group registry files it, named after the keys of
// the stream messages.
struct StreamInfo
{
    QString roomId;
    QString actorId;
    QString actorName;
    QString actorType;
    QString streamUrl;
    int32_t streamType = 0;
    int32_t playMode = 0;
    QString streamService;
    // Seconds since 1970 (UTC), stamped when the stream is filed.
    uint32_t addedAt = 0;
};

// One group of a large-group class. Users belong to the user registry; the
// streams, at most one per publishing actor, belong to the group.
struct LargeGroupClassGroup
{
    QString groupId;
    QString groupName;
    QMap<QString, User *> users;
    std::map<QString, std::unique_ptr<StreamInfo>> streams;
    bool onSeat = false;
};

/*
 * The groups of a large-group class: the users filed under the group named in
 * their joined message, every remote stream under its sender's group, and the
 * current group, the one the teacher's board plays.
 *
 * A group is made by its first user and goes with its last one. The current
 * index may point past the end between operations; updateGroup brings it back
 * to the first group. A current group without streams is skipped (through
 * signal_onNextGroup) as long as another group has some.
 *
 * GUI thread only. Signals are delivered directly, so updateGroup re-enters
 * whoever switches groups on signal_onNextGroup.
 */
class GroupManager : public QObject
{
    Q_OBJECT

public:
    static GroupManager *instance();
    ~GroupManager() override;

    void addUser(const QString &groupId, const QString &groupName, User *user);
    void removeUser(const QString &userId);
    void addStream(std::unique_ptr<StreamInfo> stream);
    void removeStream(const QString &streamUrl);
    // Copies the address, type and play mode into the filed stream of the
    // same actor; nothing else, and no signal.
    void updateStream(std::unique_ptr<StreamInfo> stream);

    LargeGroupClassGroup *getGroupByGroupId(const QString &groupId) const;
    LargeGroupClassGroup *getGroupByUserId(const QString &userId) const;
    LargeGroupClassGroup *getGroupByStreamUrl(const QString &streamUrl) const;
    // The users of the group, in user-id order.
    QList<User *> getStudents(const QString &groupId) const;
    bool inCurrentGroup(const QString &userId) const;
    // Appends the current group's streams, oldest first (streams of the same
    // second in no set order); false when there is no current group. The
    // manager keeps owning them.
    bool getCurrentGroup(std::vector<StreamInfo *> &streams) const;
    // To the group with that id (an unknown id stays put), or with an empty
    // id to the next group, wrapping to the first.
    void gotoNextGroup(const QString &groupId);
    void updateGroup();
    void updateGroupSeat();
    void reset();

    int groupCount() const { return int(m_groups.size()); }
    uint32_t currentIndex() const { return m_currentIndex; }

Q_SIGNALS:
    void signal_onNextGroup();
    void signal_onUpdateGroupName(const QString &groupName);
    void signal_updateNextGroupVisible(bool visible);
    // The group page asks to seat (or unseat) a group.
    void signal_updateSeat(const QString &groupId, bool up);
    void signal_seatUpdated();

private:
    GroupManager() = default;

    LargeGroupClassGroup *firstGroupWithUser(const QString &userId) const;
    bool anyGroupHasStreams() const;

    std::vector<std::unique_ptr<LargeGroupClassGroup>> m_groups;
    uint32_t m_currentIndex = 0;
};
