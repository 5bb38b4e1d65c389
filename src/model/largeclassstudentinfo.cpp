#include "largeclassstudentinfo.h"

#include "utils/utility.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcLargeClass, "classdesk.model")

namespace {

// Text that ends up inside a single-quoted string of the page's script: no
// character of it may close the string, end the line or open a tag.
QString escapeForScript(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '\'':
            escaped += QLatin1String("\\'");
            break;
        case '"':
            escaped += QLatin1String("\\\"");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        case '<':
            escaped += QLatin1String("\\x3C");
            break;
        case 0x2028:
            escaped += QLatin1String("\\u2028");
            break;
        case 0x2029:
            escaped += QLatin1String("\\u2029");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString flagDigit(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

QString memberEntry(const MemberNode &member)
{
    return QStringLiteral("{'uid':'%1', 'uname':'%2', 'avatar':'%3', 'muted':'%4','device':%5, "
                          "'talkNum': %6, "
                          "'handup': %7, 'canTalk': %8, 'talking': %9}")
            .arg(escapeForScript(member.uid),
                 encodeQStringToBase64(member.uname),
                 escapeForScript(member.avatar),
                 member.muted ? QStringLiteral("true") : QStringLiteral("false"),
                 QString::number(member.device),
                 QString::number(member.talkNum),
                 flagDigit(member.handup),
                 flagDigit(member.canTalk),
                 flagDigit(member.talking));
}

} // namespace

LargeClassStudentInfo::LargeClassStudentInfo()
    : SafeSingleton(true)
{}

template<typename Change>
void LargeClassStudentInfo::update(const QString &id, bool every, Change change)
{
    if (every && id.isEmpty()) {
        for (const QString &member : qAsConst(m_arrivalOrder))
            change(m_members[member]);
        return;
    }
    const auto it = m_members.find(id);
    if (it != m_members.end())
        change(*it);
}

template<typename Read>
auto LargeClassStudentInfo::read(const QString &id, Read value) const
        -> decltype(value(MemberNode()))
{
    const auto it = m_members.constFind(id);
    return it == m_members.constEnd() ? decltype(value(MemberNode()))() : value(*it);
}

void LargeClassStudentInfo::addOnstudent(const MemberNode &member)
{
    m_members.insert(member.uid, member);
    if (!m_arrivalOrder.contains(member.uid))
        m_arrivalOrder.append(member.uid);
}

void LargeClassStudentInfo::updateOnlineState(const QString &id, bool online)
{
    update(id, false, [online](MemberNode &member) { member.online = online; });
}

void LargeClassStudentInfo::updateMuteState(const QString &id, bool muted)
{
    if (!m_members.contains(id))
        return;
    m_members[id].muted = muted;
    qCDebug(lcLargeClass) << "LargeClassStudentInfo mute user:" << id << (muted ? "true" : "false");
}

void LargeClassStudentInfo::muteAll(bool muted)
{
    for (MemberNode &member : m_members)
        member.muted = muted;
}

void LargeClassStudentInfo::updateAudioState(const QString &id, bool talking)
{
    update(id, false, [talking](MemberNode &member) { member.talking = talking; });
}

bool LargeClassStudentInfo::getAudioState(const QString &id) const
{
    return read(id, [](const MemberNode &member) { return member.talking; });
}

void LargeClassStudentInfo::updateHandup(const QString &id, bool handup)
{
    update(id, true, [handup](MemberNode &member) { member.handup = handup; });
}

bool LargeClassStudentInfo::getHandup(const QString &id) const
{
    return read(id, [](const MemberNode &member) { return member.handup; });
}

void LargeClassStudentInfo::updateTalkable(const QString &id, bool canTalk)
{
    update(id, true, [canTalk](MemberNode &member) { member.canTalk = canTalk; });
}

bool LargeClassStudentInfo::canTalk(const QString &id) const
{
    return read(id, [](const MemberNode &member) { return member.canTalk; });
}

void LargeClassStudentInfo::updateTalkNum(const QString &id, int talkNum)
{
    update(id, false, [talkNum](MemberNode &member) { member.talkNum = talkNum; });
}

int LargeClassStudentInfo::getTalkNum(const QString &id) const
{
    return read(id, [](const MemberNode &member) { return member.talkNum; });
}

bool LargeClassStudentInfo::getStudentInfoById(const QString &id, MemberNode &member) const
{
    const auto it = m_members.constFind(id);
    if (it == m_members.constEnd())
        return false;
    member = *it;
    return true;
}

int LargeClassStudentInfo::getOnlineMemberCount() const
{
    return int(std::count_if(m_members.cbegin(), m_members.cend(), [](const MemberNode &member) {
        return member.online;
    }));
}

QString LargeClassStudentInfo::formatMemberData()
{
    m_displayOrder = m_arrivalOrder;
    int count = m_displayOrder.size();
    int i = 0;
    while (i < count) {
        const QString id = m_displayOrder.at(i);
        const MemberNode &member = m_members[id];
        if (member.talking) {
            // Speakers go to the front; the one met last ends first.
            m_displayOrder.removeOne(id);
            m_displayOrder.prepend(id);
            ++i;
        } else if (!member.muted && !member.canTalk) {
            // Neither muted nor allowed to talk: to the back, in arrival order.
            m_displayOrder.removeOne(id);
            m_displayOrder.append(id);
            --count;
        } else {
            ++i;
        }
    }
    QStringList entries;
    for (const QString &id : qAsConst(m_displayOrder)) {
        const MemberNode &member = m_members[id];
        if (member.online)
            entries.append(memberEntry(member));
    }
    return QStringLiteral("{'data':[") + entries.join(QLatin1Char(',')) + QStringLiteral("]}");
}

void LargeClassStudentInfo::clearData()
{
    m_members.clear();
    m_arrivalOrder.clear();
    m_displayOrder.clear();
}
