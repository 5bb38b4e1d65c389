#include "view/memberlist/onlinelistcommunicator.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/largeclassstudentinfo.h"
#include "model/usermanager.h"
#include "report/modules/reportcommonlog.h"
#include "utils/json.h"
#include "utils/utility.h"
#include "view/chatviews/cefchatwebadapter.h"
#include "view/chatviews/cefchatwebview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

#include <cmath>

Q_LOGGING_CATEGORY(lcOnlineList, "classdesk.view.onlinelist")

namespace {

// A member's number: a decimal text, or a whole JSON number; 0 otherwise.
int memberNumber(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().toInt(nullptr, 10);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    return number == std::trunc(number) && std::abs(number) <= INT_MAX ? int(number) : 0;
}

QString memberText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// One element of a reply's "data": the JSON text of a member object. An
// element of another kind, or one that is not an object's text, is no member.
bool parseMember(const QJsonValue &element, OnlineMemberItem *item)
{
    if (!element.isString())
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(element.toString().toUtf8());
    if (!document.isObject())
        return false;
    const QJsonObject member = document.object();
    item->uid = memberText(member.value(QLatin1String("uid")));
    item->username = memberText(member.value(QLatin1String("username")));
    item->avatar = memberText(member.value(QLatin1String("avatar")));
    item->device = memberNumber(member.value(QLatin1String("device")));
    item->talkNum = memberNumber(member.value(QLatin1String("talkNum")));
    item->canTalk = memberNumber(member.value(QLatin1String("canTalk"))) == 1;
    item->handup = memberNumber(member.value(QLatin1String("handup"))) == 1;
    return true;
}

} // namespace

MsgChannelManager *OnlineListCommunicator::channelManager() const
{
    if (auto *owner = qobject_cast<MsgChannelManager *>(parent()))
        return owner;
    return MsgChannelManager::instance();
}

OnlineListCommunicator::OnlineListCommunicator(QObject *parent)
    : CommunicatorBase(parent)
{
    qRegisterMetaType<OnlineMemberItem>("OnlineMemberItem");
    qRegisterMetaType<QVector<OnlineMemberItem>>("QVector<OnlineMemberItem>");
}

void OnlineListCommunicator::reset()
{
    CommunicatorBase::reset();
    m_reqAfterLogIn = false;
    m_members.clear();
    m_requesting = false;
    m_chatLoggedIn = false;
    m_listRequested = false;
}

void OnlineListCommunicator::logInStateChanged(bool logIn)
{
    if (logIn) {
        if (m_reqAfterLogIn)
            sendOnlineMemberListReq(0, Constants::memberListReqCount);
    } else if (m_listRequested) {
        m_reqAfterLogIn = true;
    }
}

void OnlineListCommunicator::sendOnlineMemberListReq(int from, int to)
{
    m_listRequested = true;
    if (!isLogIn()) {
        m_reqAfterLogIn = true;
        return;
    }
    startReqMemberList();
    m_reqAfterLogIn = false;
    channelManager()->sendOnlineMembeListReq(from, to);
    if (isWebDebugEnabled())
        qCDebug(lcOnlineList) << "OnlineListCommunicator:sendOnlineMemberListReq";
}

void OnlineListCommunicator::startReqMemberList()
{
    m_requesting = true;
    m_members.clear();
}

void OnlineListCommunicator::finishReqMemberList()
{
    m_requesting = false;
    const QVector<OnlineMemberItem> members = m_members;
    m_members.clear();
    Q_EMIT recvOnlineMembers(members);
}

void OnlineListCommunicator::slot_onRecvOnlineMemberData(QString dataArray)
{
    if (isWebDebugEnabled())
        qCDebug(lcOnlineList).noquote()
                << "OnlineListCommunicator:onRecvOnlinMemberData" + dataArray;
    if (UserManager::soleInstance)
        UserManager::soleInstance->setMember(dataArray);
    if (!isLogIn()) {
        qCDebug(lcOnlineList)
                << "OnlineListCommunicator::onRecvOnlineMemberData error,already logout";
        return;
    }
    const QJsonObject reply = QJsonDocument::fromJson(dataArray.toUtf8()).object();
    LargeClassStudentInfo::instance()->setOnlineStudentCount(
            memberNumber(reply.value(QLatin1String("onlinestudents"))));
    const QJsonValue fromValue = reply.value(QLatin1String("from"));
    const QJsonValue toValue = reply.value(QLatin1String("to"));
    const int from = fromValue.isUndefined() ? 0 : memberNumber(fromValue);
    const int to = toValue.isUndefined() ? Constants::memberListReqCount : memberNumber(toValue);
    for (const QJsonValue &element : reply.value(QLatin1String("data")).toArray()) {
        OnlineMemberItem item;
        if (parseMember(element, &item))
            m_members.append(item);
    }
    const QString unspeakList = memberText(reply.value(QLatin1String("unspeakList")));
    if (m_members.size() >= to - from) {
        finishReqOnlineMemberList(unspeakList);
        return;
    }
    if (isWebDebugEnabled())
        qCDebug(lcOnlineList) << "OnlineListCommunicator::onRecvOnlineMemberData:list empty";
}

void OnlineListCommunicator::finishReqOnlineMemberList(const QString &unspeakList)
{
    m_requesting = false;
    // The members go with the task: a second list completed in this turn is
    // handed out whole by its own task, not emptied by this one.
    const QVector<OnlineMemberItem> members = m_members;
    m_members.clear();
    QTimer::singleShot(0, this, [this, members, unspeakList] {
        Q_EMIT signal_recvOnlineMembersList(members, unspeakList);
    });
}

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

void OnlineListCommunicator::sendSearchMembersReq(const QString &keyword)
{
    if (!isLogIn()) {
        qCDebug(lcOnlineList) << "OnlineListCommunicator::sendSearchMembersReq:not login yet";
        return;
    }
    channelManager()->sendLargeClassMemberSearchReq(keyword);
}

void OnlineListCommunicator::slot_onRecvSearchResultData(QString dataArray)
{
    if (isWebDebugEnabled())
        qCDebug(lcOnlineList).noquote()
                << "OnlineListCommunicator:slot_onRecvSearchResultData" + dataArray;
    if (!isLogIn()) {
        qCDebug(lcOnlineList)
                << "OnlineListCommunicator::slot_onRecvSearchResultData error,already logout";
        return;
    }
    Q_EMIT signal_recvSearchResult(dataArray);
}

void OnlineListCommunicator::unspeakOperate(const QString &targetid, const QString &unspeak)
{
    const ClientContext *context = ClientContext::clientContext;
    CefChatWebView *chatView = context ? context->chatWebView : nullptr;
    if (CefChatWebAdapter *chat = chatView ? chatView->getChatChannel() : nullptr)
        chat->unspeakOperate(targetid, unspeak);
}

void OnlineListCommunicator::onUnspeakList(QString unspeaklist)
{
    Q_EMIT sigUnspeakList(unspeaklist);
}

void OnlineListCommunicator::onUnspeakResult(QString targetid, QString unspeak, int result)
{
    Q_EMIT sigUnspeakOpResult(targetid, unspeak, result);
    if (result != 1)
        return;
    QMap<QString, QString> params{{QStringLiteral("Mute"), unspeak}};
    if (targetid == QLatin1String("0")) {
        ReportKeyInfoWithParas(QStringLiteral("common"),
                               QStringLiteral("20"),
                               QStringLiteral("mute_all"),
                               params,
                               0,
                               QStringLiteral("mute_all"),
                               QString());
        return;
    }
    params.insert(QStringLiteral("studentid"), targetid);
    ReportKeyInfoWithParas(QStringLiteral("common"),
                           QStringLiteral("19"),
                           QString(),
                           params,
                           0,
                           QStringLiteral("mute_single"),
                           QString());
}

void OnlineListCommunicator::onUnspeakNotify(QString targetid, QString unspeak)
{
    Q_EMIT sigUnspeakNotify(targetid, unspeak);
}

void OnlineListCommunicator::onSelfUnspeakNotify(QString unspeak)
{
    if (unspeak == QLatin1String("enable"))
        Q_EMIT sigSelfUnspeakStateNotify(true);
    else if (unspeak == QLatin1String("disable"))
        Q_EMIT sigSelfUnspeakStateNotify(false);
}

void OnlineListCommunicator::onChatLogInSuccess(int state)
{
    m_chatLoggedIn = state == 1;
}
