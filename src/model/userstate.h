#pragma once

#include "model/classtypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

class UserManager;

/*
 * What the class knows of one participant: hand, authorisation, stars,
 * presence and counts. Also the end point of the user-state protocol: it sends
 * its commands through its registry's in-class session and applies the ones
 * received for it. GUI thread only.
 */
class UserState : public QObject
{
    Q_OBJECT

public:
    // A state without a registry belongs to UserManager::soleInstance.
    explicit UserState(const QString &id,
                       int starNum = 0,
                       bool starCountKnown = false,
                       bool authorized = false,
                       bool handup = false,
                       UserManager *registry = nullptr);
    // Announces the end of the state with signal_userAuthorized(id, false).
    ~UserState() override;

    // Only the own state tells the room.
    void setHandup(bool handup);
    // Asks the participant to take (or drop) the authorisation; with needAck
    // the flag changes when the participant acknowledges it.
    void setAuthorize(bool authorize, bool docMode, bool needAck);
    // Applies a received user-state command.
    void updateStates(const QString &states);

    void synchronizeHandsUpState(const QString &target);
    void synchronizeAuthorizeState(const QString &target);
    void synchronizeStarState(const QString &target);
    void synchronizeAllState(const QString &target);

    void setAuthorizeCoursware(bool authorized) { m_authorizeCoursware = authorized; }
    bool getAuthorizeCoursware() const { return m_authorizeCoursware; }
    void notifyAuthorizeStatus();
    void notifyAuthorizeCourswareStatus();

    // Takes effect only once the star count is known and when it changes.
    void setStarNum(int starNum);
    void setVolumeLevel(StreamVolumeLevel level);
    // Lowers the hand and drops authorisation, courseware right, joined flag
    // and stars; presence, document mode, volume and counts stay.
    void reset();

    const QString &getId() const { return m_id; }
    bool isHandup() const { return m_handup; }
    bool isAuthorized() const { return m_authorized; }
    bool getDocMode() const { return m_docMode; }
    int getStarNum() const { return m_starNum; }
    bool isStarCountKnown() const { return m_starCountKnown; }
    void setStarCountKnown(bool known) { m_starCountKnown = known; }
    bool isOnline() const { return m_online; }
    void setOnline(bool online) { m_online = online; }
    bool isJoined() const { return m_joined; }
    void setJoined(bool joined) { m_joined = joined; }
    StreamVolumeLevel getVolumeLevel() const { return m_volumeLevel; }
    bool getRequestedAuthorize() const { return m_requestedAuthorize; }
    int getPodiumNum() const { return m_podiumNum; }
    void setPodiumNum(int number) { m_podiumNum = number; }
    int getMikeNum() const { return m_mikeNum; }
    void setMikeNum(int number) { m_mikeNum = number; }

public Q_SLOTS:
    // A reward count from the business server; only this user's counts apply.
    void onRewardChanged(const QString &userId, int all_cnt, int user_cnt);

Q_SIGNALS:
    void signal_userAuthorized(QString userId, bool authorized);
    void signal_userAuthorizedCoursware(QString userId, bool authorized);
    // This client gives or takes another member's drawing right
    // (setAuthorize), before any answer.
    void signal_authorizeRequested(QString userId, bool authorize);
    void signal_userStarCountChanged(QString userId, int starNum);
    void signal_onStreamVolumeChanged(QString userid, StreamVolumeLevel volume);

private:
    UserManager *registry() const;
    bool isSelf() const;
    void send(const QString &states, const QString &target) const;

    const QString m_id;
    bool m_handup;
    bool m_authorized;
    bool m_docMode = false;
    int m_starNum;
    bool m_starCountKnown;
    bool m_online = false;
    bool m_joined = false;
    StreamVolumeLevel m_volumeLevel = StreamVolumeLevel_0;
    bool m_requestedAuthorize;
    bool m_authorizeCoursware = false;
    int m_podiumNum = 0;
    int m_mikeNum = 0;
    QPointer<UserManager> m_registry;
};

Q_DECLARE_METATYPE(const UserState *)
