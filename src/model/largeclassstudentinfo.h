#pragma once

#include "utils/safesingleton.h"

#include <QMap>
#include <QString>
#include <QStringList>

// One member of a large class as the member channel reports it.
struct MemberNode
{
    QString uid;
    QString uname;
    QString avatar;
    bool muted = false;
    bool online = true;
    bool talking = false; // the microphone is authorised: the member speaks to the class
    bool handup = false;
    int talkNum = 0;
    bool canTalk = false;
    int device = 0;
};

/*
 * The members of a large class, in the order they arrived, and the text the
 * member-list page shows of them. Updates never create a member. GUI thread.
 */
class LargeClassStudentInfo : public ns_utils::SafeSingleton<LargeClassStudentInfo>
{
public:
    LargeClassStudentInfo();

    // Replaces an earlier record of the uid; a returning member keeps its place.
    void addOnstudent(const MemberNode &member);
    void updateOnlineState(const QString &id, bool online);
    void updateMuteState(const QString &id, bool muted);
    void muteAll(bool muted);
    void updateAudioState(const QString &id, bool talking);
    bool getAudioState(const QString &id) const;
    // An empty id applies to every member.
    void updateHandup(const QString &id, bool handup);
    bool getHandup(const QString &id) const;
    // An empty id applies to every member.
    void updateTalkable(const QString &id, bool canTalk);
    bool canTalk(const QString &id) const;
    void updateTalkNum(const QString &id, int talkNum);
    int getTalkNum(const QString &id) const;
    bool getStudentInfoById(const QString &id, MemberNode &member) const;
    bool isStudentExist(const QString &id) const { return m_members.contains(id); }
    int getOnlineMemberCount() const;
    // Every member's uid, in the order they arrived.
    const QStringList &memberOrder() const { return m_arrivalOrder; }

    void setOnlineStudentCount(int count) { m_onlineStudentCount = count; }
    int getOnlineStudentCount() const { return m_onlineStudentCount; }
    void setIsAllMute(bool allMute) { m_isAllMute = allMute; }
    bool getIsAllMute() const { return m_isAllMute; }
    void setIsAllMic(bool allMic) { m_isAllMic = allMic; }
    bool getIsAllMic() const { return m_isAllMic; }

    // The member list for the page's script: speakers first, then muted
    // members and those allowed to talk, then the rest; online members only.
    QString formatMemberData();
    // Forgets the members; the count and the class-wide flags stay.
    void clearData();

private:
    // Applies the change to the member of the id, or to every member when the
    // id is empty and every is allowed; unknown ids change nothing.
    template<typename Change>
    void update(const QString &id, bool every, Change change);
    template<typename Read>
    auto read(const QString &id, Read value) const -> decltype(value(MemberNode()));

    QMap<QString, MemberNode> m_members;
    QStringList m_arrivalOrder;
    QStringList m_displayOrder;
    int m_onlineStudentCount = 0;
    bool m_isAllMute = false;
    bool m_isAllMic = false;
};
