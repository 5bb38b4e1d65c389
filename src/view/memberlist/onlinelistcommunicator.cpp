#include "view/memberlist/onlinelistcommunicator.h"

#include "clientcontext.h"
#include "utils/json.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOnlineList, "classdesk.view.onlinelist")

void OnlineListCommunicator::slot_onRecvMemberStateChange(QString userdata)
{
    Json notice(userdata);
    const QString online = notice.getString(QStringLiteral("online"));
    const QString role = notice.getString(QStringLiteral("role"));
    if (role == QLatin1String("assistant"))
        return;
    if (role == QLatin1String("teacher")) {
        dealTeacherStateChange(online);
        return;
    }
    const QString userId = notice.getString(QStringLiteral("userid"));
    if (online == QLatin1String("login")) {
        OnlineMemberItem item;
        item.uid = userId;
        item.username = notice.getString(QStringLiteral("username"));
        item.avatar = notice.getString(QStringLiteral("avatar"));
        item.device = notice.getInt(QStringLiteral("device"));
        item.talkNum = notice.getInt(QStringLiteral("talkNum"));
        item.canTalk = notice.getInt(QStringLiteral("canTalk")) == 1;
        item.handup = notice.getInt(QStringLiteral("handup")) == 1;
        qCDebug(lcOnlineList).noquote() << "OnlineListCommunicator: login" << userdata;
        Q_EMIT signal_StudentEnterRoom(item);
    } else if (online == QLatin1String("logout") || online == QLatin1String("offline")) {
        qCDebug(lcOnlineList).noquote() << "OnlineListCommunicator:" << online << userdata;
        Q_EMIT signal_StudentOffline(userId, online == QLatin1String("logout"));
    }
}

void OnlineListCommunicator::dealTeacherStateChange(const QString &online)
{
    qCDebug(lcOnlineList).noquote() << "OnlineListCommunicator:teacher state change:" << online;
    ClientContext *context = ClientContext::clientContext;
    if (!context)
        return;
    if (online == QLatin1String("offline") || online == QLatin1String("logout"))
        context->setTeacherOnline(false, online);
    else if (online == QLatin1String("login"))
        context->setTeacherOnline(true, QString());
}
