#include "view/memberlist/cefmemberlistwebadapter.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/booltext.h"
#include "utils/json.h"
#include "utils/utility.h"
#include "view/memberlist/experiencelessonmute.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMemberListAdapter, "classdesk.view.memberlistadapter")

namespace {

const char kLianmaiStartKey[] = "lianmaistart";
const QString kMedia = QStringLiteral("media");

OnlineListCommunicator *onlineList()
{
    return MsgChannelManager::instance()->getOnlineListCommunicator();
}

void cefMemberListWebAdapterMetricpost(const QString &event)
{
    MetricpostManager::instance()->metricpost(event);
}

} // namespace

CefMemberListWebAdapter::CefMemberListWebAdapter(CefWebView *view, QString name)
    : CefWebAdapter(view, name)
{
    connect(&m_refreshTimer,
            &QTimer::timeout,
            this,
            &CefMemberListWebAdapter::onRefreshStudentList);
    m_refreshTimer.start(kRefreshMs);
}

CefMemberListWebAdapter::~CefMemberListWebAdapter()
{
    m_refreshTimer.stop();
}

bool CefMemberListWebAdapter::callerMayControl(const char *operation) const
{
    // Outside a page call the caller is the client itself.
    if (callerOrigin().isEmpty() || callerIsServiceHost())
        return true;
    const ClientContext *context = ClientContext::clientContext;
    if (context && callerIsFrom(context->getParameter(QStringLiteral("userListPageUrl"))))
        return true;
    qCWarning(lcMemberListAdapter).noquote()
            << QStringLiteral("CefMemberListWebAdapter::%1 refused from ")
                               .arg(QLatin1String(operation))
                       + callerOrigin().toString();
    return false;
}

void CefMemberListWebAdapter::onRefreshStudentList()
{
    if (OnlineListCommunicator *members = onlineList())
        members->sendOnlineMemberListReq(0, Constants::memberListReqCount);
}

void CefMemberListWebAdapter::getUserList()
{
    qCInfo(lcMemberListAdapter) << "CefMemberListWebAdapter::getUserList";
    onRefreshStudentList();
    Q_EMIT signal_readyToRefresh();
}

void CefMemberListWebAdapter::setMsgAuth(QString cmd)
{
    qCInfo(lcMemberListAdapter).noquote() << "CefMemberListWebAdapter::setMsgAuth cmd - " + cmd;
    if (!callerMayControl("setMsgAuth"))
        return;
    Json command(cmd);
    const QString toAll = command.getString(QStringLiteral("toAll"));
    const QString uid = command.getString(QStringLiteral("uid"));
    const QString mute = command.getString(QStringLiteral("mute"));
    const bool muting = mute != QLatin1String("false");
    const QString operation = muting ? QStringLiteral("enable") : QStringLiteral("disable");
    const QString target = toAll == QLatin1String("true") ? QStringLiteral("0") : uid;

    OnlineListCommunicator *members = onlineList();
    if (!members)
        return;
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->currentUser && context->currentClass && isExperienceLesson()) {
        // No chat message leaves an experience lesson: the mute is the
        // client's own, taken as done at once and kept for the next load.
        Q_EMIT members->sigUnspeakOpResult(target, operation, 1);
        ExperienceLessonMute::save(muting);
        return;
    }
    members->unspeakOperate(target, operation);
    qCInfo(lcMemberListAdapter).noquote() << "-- unspeak opt " + target + " " + operation;
}

void CefMemberListWebAdapter::setAudioAndVideoAuth(QString cmd)
{
    if (cmd.isEmpty() || !callerMayControl("setAudioAndVideoAuth"))
        return;
    cefMemberListWebAdapterMetricpost(QStringLiteral("PC_Lianmai_Click"));
    qCInfo(lcMemberListAdapter).noquote() << "CefMemberListWebAdapter::setAudioAndVideoAuth:" + cmd;
    Json command(cmd);
    const QString uid = command.getString(QStringLiteral("uid"));
    int type = command.getInt(QStringLiteral("type"));
    if (type > 0)
        type = StreamType_Video | StreamType_Audio;
    // The class board grants or withdraws the stream after the page's call.
    QTimer::singleShot(0, this, [uid, type] {
        Q_EMIT NotificationCenter::instance()->signal_controlUserStream(uid, StreamType(type));
    });

    if (m_lianmaiStartTime.remove(uid) > 0) {
        // A second request before the answer ends the first one.
        reportLianmaiEnd(uid, type);
        return;
    }
    if (type == 0) {
        reportLianmaiEnd(uid, type);
        return;
    }
    if (StateLocalSaver *saver = StateLocalSaver::instance())
        saver->clearDataInMemory(QLatin1String(kLianmaiStartKey));
    m_lianmaiStartTime.insert(uid, QDateTime::currentDateTime());
    const QString typeText = QString::number(type);
    ReportUserOptWithParas(kMedia,
                           QStringLiteral("1010"),
                           QStringLiteral("lianmaiStu"),
                           {{QStringLiteral("guestid"), uid},
                            {QStringLiteral("way"), QStringLiteral("manual")},
                            {QStringLiteral("type"), typeText}},
                           QStringLiteral("lianmaiStu:%1,type:%2").arg(uid, typeText),
                           0);
}

void CefMemberListWebAdapter::reportLianmaiEnd(const QString &uid, int type)
{
    const StateLocalSaver *saver = StateLocalSaver::instance();
    bool valid = false;
    const qint64 acceptedMs
            = saver ? saver->getDataInMemory(QLatin1String(kLianmaiStartKey)).toLongLong(&valid)
                    : 0;
    const qint64 seconds
            = valid ? (QDateTime::currentMSecsSinceEpoch() - acceptedMs) / 1000 : qint64(0);
    const QString typeText = QString::number(type);
    ReportUserOptWithParas(kMedia,
                           QStringLiteral("1012"),
                           QStringLiteral("end_lianmaiStu"),
                           {{QStringLiteral("guestid"), uid},
                            {QStringLiteral("reason"), QStringLiteral("2")},
                            {QStringLiteral("sktime"), QString::number(seconds)},
                            {QStringLiteral("type"), typeText}},
                           QStringLiteral("end_lianmaiStu:%1,type:%2").arg(uid, typeText),
                           0);
}

void CefMemberListWebAdapter::enableStreamTalk(bool enabled)
{
    qCInfo(lcMemberListAdapter).noquote()
            << "CefMemberListWebAdapter::enableStreamTalk:enabled=" + boolText(enabled);
    if (!callerMayControl("enableStreamTalk"))
        return;
    Q_EMIT NotificationCenter::instance()->signal_enableStreamTalk(enabled);
    const QString state = enabled ? QStringLiteral("on") : QStringLiteral("off");
    ReportUserOptWithParas(kMedia,
                           QStringLiteral("1009"),
                           QStringLiteral("lianmai_switch"),
                           {{QStringLiteral("btn_name"), state}},
                           QStringLiteral("lianmai_switch:") + state,
                           0);
}

void CefMemberListWebAdapter::searchMembers(QString searchStr)
{
    qCInfo(lcMemberListAdapter).noquote() << "MemberListWebAdapter::searchMembers:" + searchStr;
    if (OnlineListCommunicator *members = onlineList())
        members->sendSearchMembersReq(decodeUrl(searchStr));
}

void CefMemberListWebAdapter::updateUserStreamAuthorization(const QString &uid, StreamType type)
{
    qCInfo(lcMemberListAdapter).nospace()
            << "CefMemberListWebAdapter::updateUserStreamAuthorization:userId=" << uid
            << ", streamType=" << int(type);
    eval(QStringLiteral("window.stuList.setAudioAndVedioInfo(JSON.stringify({'uid':'%1', "
                        "'type':%2}))")
                 .arg(jsStringContent(uid), QString::number(int(type))));
    const auto requested = m_lianmaiStartTime.constFind(uid);
    if (requested == m_lianmaiStartTime.cend())
        return;
    const qint64 duration = requested->msecsTo(QDateTime::currentDateTime());
    m_lianmaiStartTime.remove(uid);
    const QString typeText = QString::number(int(type));
    ReportUserOptWithParas(kMedia,
                           QStringLiteral("1011"),
                           QStringLiteral("lianmaiStu_ret"),
                           {{QStringLiteral("guestid"), uid},
                            {QStringLiteral("way"), QStringLiteral("manual")},
                            {QStringLiteral("duration"), QString::number(duration)},
                            {QStringLiteral("type"), typeText}},
                           QStringLiteral("lianmaiStu_ret:%1,type:%2").arg(uid, typeText),
                           type == StreamType_None ? 1 : 0);
    QMap<QString, QString> properties{
            {QStringLiteral("lianmai_status"),
             type == StreamType_None ? QStringLiteral("fail") : QStringLiteral("success")}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Lianmai_Status_Click"),
                                              properties);
}

void CefMemberListWebAdapter::updateUserHandupState(const QString &uid, bool handup)
{
    qCInfo(lcMemberListAdapter).noquote()
            << "CefMemberListWebAdapter::updateUserHandupState:userId=" + uid
                       + ", handup=" + boolText(handup);
    eval(QStringLiteral("window.stuList.setStudentHandupStatus(JSON.stringify({'uid':'%1', "
                        "'handup':'%2'}))")
                 .arg(jsStringContent(uid), boolText(handup)));
}

void CefMemberListWebAdapter::notifyStreamTalk(bool on)
{
    eval(QStringLiteral("window.stuList.notifyStreamTalk(%1)").arg(boolText(on)));
}

void CefMemberListWebAdapter::updateUserTalkNum(const QString &uid, int talkNum)
{
    qCInfo(lcMemberListAdapter).nospace()
            << "CefMemberListWebAdapter::setStudentTalkNum:userId=" << uid
            << ", talkNum=" << talkNum;
    eval(QStringLiteral("window.stuList.setStudentTalkNum(JSON.stringify({'uid':'%1', "
                        "'talkNum':%2}))")
                 .arg(jsStringContent(uid), QString::number(talkNum)));
}

void CefMemberListWebAdapter::reset()
{
    m_lianmaiStartTime.clear();
}
