#include "view/memberlist/studentrankdatas.h"

#include "model/usermanager.h"
#include "notificationcenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using FullUpdate = void (StudentRankDatas::*)(QString, QString, QString, int);
using ScoreUpdate = void (StudentRankDatas::*)(QString, int);

bool isKnownStudent(const QString &uid)
{
    const UserManager *users = UserManager::soleInstance;
    return users && users->getStudent(uid);
}

} // namespace

StudentRankDatas *getStudentRankDatas()
{
    static StudentRankDatas *const datas = new StudentRankDatas;
    return datas;
}

void StudentRankDatas::initialize()
{
    if (m_initialized)
        return;
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub,
            &NotificationCenter::signal_studentRankUpdatedUser,
            this,
            static_cast<FullUpdate>(&StudentRankDatas::updateStudentRankData));
    connect(hub,
            &NotificationCenter::signal_studentRankUpdatedScore,
            this,
            static_cast<ScoreUpdate>(&StudentRankDatas::updateStudentRankData));
    m_initialized = true;
}

void StudentRankDatas::reset()
{
    NotificationCenter *hub = NotificationCenter::instance();
    disconnect(hub,
               &NotificationCenter::signal_studentRankUpdatedUser,
               this,
               static_cast<FullUpdate>(&StudentRankDatas::updateStudentRankData));
    disconnect(hub,
               &NotificationCenter::signal_studentRankUpdatedScore,
               this,
               static_cast<ScoreUpdate>(&StudentRankDatas::updateStudentRankData));
    m_rankMap.clear();
    m_initialized = false;
}

void StudentRankDatas::updateStudentRankData(QString uid,
                                             QString avatar,
                                             QString uname,
                                             int irewardNum)
{
    auto found = m_rankMap.find(uid);
    if (found == m_rankMap.end()) {
        m_rankMap.insert(uid, StudentRankData{uid, uname, avatar, irewardNum});
    } else {
        if (!avatar.isEmpty())
            found->avatar = avatar;
        if (!uname.isEmpty())
            found->uname = uname;
        found->reward = qMax(found->reward, irewardNum);
    }
    Q_EMIT notifyRewardChanged();
}

void StudentRankDatas::updateStudentRankData(QString uid, int irewardNum)
{
    auto found = m_rankMap.find(uid);
    if (found == m_rankMap.end())
        m_rankMap.insert(uid, StudentRankData{uid, QString(), QString(), irewardNum});
    else
        found->reward = qMax(found->reward, irewardNum);
    Q_EMIT notifyRewardChanged();
}

QString StudentRankDatas::toJsonStr() const
{
    QJsonArray list;
    for (const StudentRankData &data : m_rankMap) {
        if (!isKnownStudent(data.uid))
            continue;
        list.append(QJsonObject{{QStringLiteral("uid"), data.uid},
                                {QStringLiteral("uname"), data.uname},
                                {QStringLiteral("avatar"), data.avatar},
                                {QStringLiteral("reward"), data.reward}});
    }
    const QJsonObject root{{QStringLiteral("list"), list}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}
