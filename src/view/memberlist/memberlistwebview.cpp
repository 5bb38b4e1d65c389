#include "view/memberlist/memberlistwebview.h"

#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "controller/contextcontrollers.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "model/largeclassstudentinfo.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "utils/booltext.h"
#include "utils/utility.h"
#include "view/common/uisettings.h"
#include "view/memberlist/cefmemberlistwebadapter.h"
#include "view/memberlist/experiencelessonmute.h"

#include <cefwebviewosr.h>

#include <QDateTime>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcMemberList, "classdesk.view.memberlist")

namespace {

const char kMemberListWebViewLianmaiStartKey[] = "lianmaistart";
const char kWaitKey[] = "waitjoinclassroom";
const char kOfflineKey[] = "memberlistoffline";
constexpr int kExperienceRecoveryMs = 500;
// Avatar addresses this short are no address.
constexpr int kShortestAvatar = 4;

QString memberListWebViewFlagDigit(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

LargeClassStudentInfo *model()
{
    return LargeClassStudentInfo::instance();
}

// A class-size limit from the parameter table: a configured number, or none
// (-1) when the parameter is missing, empty or not a number, so that a class
// without the setting is never limited.
int classSizeLimit(const char *key)
{
    const QString text = appcontext::parameter(key);
    bool ok = false;
    const int limit = text.trimmed().toInt(&ok);
    return ok ? limit : -1;
}

bool reaches(int count, int limit)
{
    return limit >= 0 && count >= limit;
}

} // namespace

MemberListMaskView::MemberListMaskView(QWidget *parent)
    : QFrame(parent)
{}

void MemberListMaskView::setup()
{
    if (m_textLabel)
        return;
    setStyleSheet(QStringLiteral("MemberListMaskView{background:%1;}")
                          .arg(QStringLiteral("rgba(255, 255, 255 ,178)")));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    auto *animation = new QLabel(this);
    auto *movie = new LoopMovie(animation);
    movie->setFileName(QStringLiteral(":/icon/images/merberlist_disconnectmask.gif"));
    animation->setMovie(movie);
    column->addWidget(animation, 0, Qt::AlignHCenter);
    column->addSpacing(10 * m_scale);
    m_textKey = QLatin1String(kWaitKey);
    m_textLabel = new QLabel(UISettings::soleInstance()->getString(m_textKey), this);
    column->addWidget(m_textLabel, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // A movie that cannot be read ends at once, and would be restarted forever.
    if (movie->isValid())
        movie->start();
    else
        qCWarning(lcMemberList) << "MemberListMaskView: no animation" << movie->fileName();
}

void MemberListMaskView::display(bool show, const QString &textKey)
{
    setVisible(show);
    if (!m_textLabel)
        return;
    if (!textKey.isEmpty())
        m_textKey = textKey;
    m_textLabel->setText(UISettings::soleInstance()->getString(m_textKey, QString()));
}

QString MemberListMaskView::text() const
{
    return m_textLabel ? m_textLabel->text() : QString();
}

MemberListWebView::MemberListWebView(QWidget *parent)
    : QFrame(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QToolTip {background-color:white; color: black;}"));
}

MemberListWebView::~MemberListWebView()
{
    uninitialize();
}

bool MemberListWebView::initialize()
{
    if (m_initialized)
        return true;
    qCInfo(lcMemberList) << "MemberListWebView::initialize";
    m_webView = createWebView();
    m_webView->setObjectName(QString());
    m_webView->setAcceptDrops(false);
    connect(m_webView, &CefWebView::loadFinished, this, &MemberListWebView::loadFinished);
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub,
            &NotificationCenter::signal_classStarted,
            this,
            &MemberListWebView::slotMLWClassstatusChanged);
    connect(hub,
            &NotificationCenter::signal_classEnd,
            this,
            &MemberListWebView::slotMLWClassstatusChanged);
    m_webAdapter = new CefMemberListWebAdapter(m_webView, QStringLiteral("webAdapter"));
    m_webAdapter->m_bShowRetry = true;
    m_webAdapter->m_bShowClose = false;
    connect(m_webAdapter, &CefWebAdapter::signal_retry, this, &MemberListWebView::reload);
    connect(m_webAdapter,
            &CefMemberListWebAdapter::signal_readyToRefresh,
            this,
            &MemberListWebView::onReadyToRefresh);
    setup();
    m_initialized = true;
    return true;
}

CefWebView *MemberListWebView::createWebView()
{
    return new CefWebViewOsr(this);
}

void MemberListWebView::setup()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(m_webView);
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub,
            &NotificationCenter::signal_userStreamAuthorizationAccept,
            this,
            &MemberListWebView::onUserStreamAuthorizationAccept);
    connect(hub,
            &NotificationCenter::signal_enableStreamTalk,
            this,
            &MemberListWebView::onEnableStreamTalk);
    if (UserManager::soleInstance)
        connect(UserManager::soleInstance,
                &UserManager::signal_userStateUpdated,
                this,
                &MemberListWebView::onUserStateUpdated);
}

void MemberListWebView::uninitialize()
{
    if (!m_initialized)
        return;
    NotificationCenter *hub = NotificationCenter::instance();
    disconnect(hub, &NotificationCenter::signal_classStarted, this, nullptr);
    disconnect(hub, &NotificationCenter::signal_classEnd, this, nullptr);
    if (m_webAdapter)
        m_webAdapter->reset();
    m_initialized = false;
}

void MemberListWebView::loadPage(const QString &url)
{
    m_resetting = false;
    m_pageUrl = QStringLiteral("%1&pcnewarch=%2").arg(url, QStringLiteral("1"));
    m_badGateway = false;
    if (m_webView)
        m_webView->load(m_pageUrl);
    qCInfo(lcMemberList).noquote() << "MemberListWebView new load url:" + url;
}

void MemberListWebView::reload()
{
    qCCritical(lcMemberList) << "MemberListWebView::reload";
    if (m_webAdapter && !m_pageUrl.isEmpty())
        m_webAdapter->load(m_pageUrl);
}

void MemberListWebView::unloadPage()
{
    m_pageUrl = QStringLiteral("about:blank");
    if (m_webView)
        m_webView->load(m_pageUrl);
}

void MemberListWebView::loadFinished(bool ok)
{
    if (m_resetting)
        return;
    if (!ok) {
        qCWarning(lcMemberList) << "MemberListWebView load failed";
        return;
    }
    qCInfo(lcMemberList) << "MemberListWebView load ok";
    m_pageLoaded = true;
    showMask(true, QLatin1String(kWaitKey));
    if (!isExperienceLesson())
        return;
    auto *recovery = new QTimer(this);
    connect(recovery,
            &QTimer::timeout,
            this,
            &MemberListWebView::recoverExperienceLessonSendMessageStatus);
    recovery->start(kExperienceRecoveryMs);
}

void MemberListWebView::reset()
{
    m_resetting = true;
    showMask(false, QString());
    model()->clearData();
    m_memberDataFlags = 0;
    m_talkingUserId.clear();
    if (m_webAdapter)
        m_webAdapter->reset();
}

void MemberListWebView::clearData()
{
    model()->clearData();
    m_memberDataFlags = 0;
}

void MemberListWebView::showMask(bool show, const QString &textKey)
{
    if (!m_maskView) {
        m_maskView = new MemberListMaskView(this);
        m_maskView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_maskView->setup();
    }
    const bool visible = show && !m_chatLoggedIn;
    if (visible) {
        m_maskView->move(0, 0);
        m_maskView->resize(size());
        m_maskView->raise();
    }
    m_maskView->display(visible, textKey);
}

void MemberListWebView::tabToDisplay(bool show)
{
    setVisible(show);
    showMask(show, QString());
}

int MemberListWebView::getMemberCount() const
{
    return model()->getOnlineStudentCount();
}

void MemberListWebView::evalScript(const QString &script)
{
    if (m_webAdapter)
        m_webAdapter->eval(script);
}

void MemberListWebView::sendMemberData2JS()
{
    const QString script = QStringLiteral("window.stuList.setStudentInfoEx(JSON.stringify(%1))")
                                   .arg(model()->formatMemberData());
    evalScript(script);
    m_memberDataFlags = 0;
    if (isWebDebugEnabled())
        qCInfo(lcMemberList).noquote() << "MemberListWebView::sendMemberData2JS -- " + script;
}

void MemberListWebView::reapplyAllMuted()
{
    if (m_allMuted)
        slotUnspeakOpResult(QStringLiteral("0"), QStringLiteral("enable"), 1);
}

void MemberListWebView::sendWholeListWhenComplete()
{
    if (m_memberDataFlags != FLAG_MEMBER_DATA_ALL)
        return;
    reapplyAllMuted();
    sendMemberData2JS();
}

MemberNode MemberListWebView::memberNode(const OnlineMemberItem &item) const
{
    MemberNode member;
    member.uid = item.uid;
    member.uname = item.username;
    if (item.avatar.size() > kShortestAvatar)
        member.avatar = item.avatar;
    member.online = true;
    member.device = item.device;
    member.talkNum = item.talkNum;
    member.handup = item.handup;
    member.canTalk = item.canTalk;
    MemberNode known;
    member.muted = model()->getStudentInfoById(item.uid, known) && known.muted;
    return member;
}

bool MemberListWebView::isStudentListModified(QVector<OnlineMemberItem> &list)
{
    LargeClassStudentInfo *members = model();
    if (members->getOnlineMemberCount() != list.size())
        return true;
    const QStringList order = members->memberOrder();
    for (int i = 0; i < list.size(); ++i) {
        const OnlineMemberItem &item = list.at(i);
        if (item.uid != order.value(i))
            return true;
        MemberNode known;
        if (!members->getStudentInfoById(item.uid, known))
            return true;
        if (known.canTalk != item.canTalk || known.talkNum != item.talkNum
            || known.handup != item.handup)
            return true;
    }
    return false;
}

void MemberListWebView::parseListVector(QVector<OnlineMemberItem> &list)
{
    for (const OnlineMemberItem &item : qAsConst(list)) {
        MemberNode member = memberNode(item);
        member.talking = !m_talkingUserId.isEmpty() && item.uid == m_talkingUserId;
        model()->addOnstudent(member);
    }
    m_memberDataFlags |= FLAG_MEMBER_DATA_LIST;
}

void MemberListWebView::parseUnspeakList(QString list)
{
    if (list == QLatin1String("[]")) {
        m_allMuted = false;
    } else if (list == QLatin1String("[\"0\"]")) {
        m_allMuted = true;
    } else {
        m_allMuted = false;
        for (const QChar removed :
             {QLatin1Char('['), QLatin1Char(']'), QLatin1Char('"'), QLatin1Char(' ')})
            list.remove(removed);
        for (const QString &uid : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (model()->isStudentExist(uid))
                model()->updateMuteState(uid, true);
        }
    }
    m_memberDataFlags |= FLAG_MEMBER_DATA_UNSPEAK;
}

void MemberListWebView::onRecvOnlineMembersList(QVector<OnlineMemberItem> jsList,
                                                QString unspeakList)
{
    if (isWebDebugEnabled())
        qCInfo(lcMemberList) << "MemberListWebView::onRecvOnlineMembersList";
    Q_EMIT NotificationCenter::instance()->signal_memberCountChanged(0);
    if (!isStudentListModified(jsList) && unspeakList == m_lastUnspeakList) {
        if (isWebDebugEnabled())
            qCInfo(lcMemberList) << "-- members list not changed";
        return;
    }
    m_lastUnspeakList = unspeakList;
    model()->clearData();
    parseListVector(jsList);
    parseUnspeakList(unspeakList);
    if (m_memberDataFlags == FLAG_MEMBER_DATA_ALL)
        sendWholeListWhenComplete();
    else
        qCInfo(lcMemberList)
                << "MemberListWebView::onRecvOnlineMembersList:not FLAG_MEMBER_DATA_ALL";
    applyClassSizeLimits();
}

void MemberListWebView::applyClassSizeLimits()
{
    LargeClassStudentInfo *members = model();
    const int count = members->getOnlineMemberCount();
    const auto send = [this](const char *logPrefix, const QString &script) {
        evalScript(script);
        qCInfo(lcMemberList).noquote() << QLatin1String(logPrefix) + script;
    };
    const QString allowTalk
            = QStringLiteral("window.stuList.setIsAllowTalk(JSON.stringify({'status':'%1'}));");
    if (!reaches(count, classSizeLimit("large_stop_connect_student"))) {
        if (members->getIsAllMic()) {
            send("MemberListWebView::setIsAllowTalk -- ", allowTalk.arg(QStringLiteral("true")));
            members->setIsAllMic(false);
        }
    } else if (!members->getIsAllMic()) {
        send("MemberListWebView::setIsAllowTalk -- ", allowTalk.arg(QStringLiteral("false")));
        send("MemberListWebView::switchMic -- ",
             QStringLiteral("window.stuList.switchMic(JSON.stringify({'status':'%1'}));")
                     .arg(QStringLiteral("false")));
        members->setIsAllMic(true);
    }

    const QString allowChat
            = QStringLiteral("window.stuList.setIsAllowChat(JSON.stringify({'status':'%1'}));");
    const QString muteAll = QStringLiteral(
            "window.webAdapter.setMsgAuth(JSON.stringify({'uid':'%1', 'toAll':'%2', "
            "'mute':'%3', 'error':'%4'}));");
    const auto chatLimit = [&](bool allowed) {
        send("MemberListWebView::setIsAllowChat -- ", allowChat.arg(boolText(allowed)));
        evalScript(muteAll.arg(QStringLiteral("0"),
                               QStringLiteral("true"),
                               boolText(!allowed),
                               QStringLiteral("false")));
        members->setIsAllMute(!allowed);
    };
    if (!reaches(count, classSizeLimit("large_stop_talk_student"))) {
        if (members->getIsAllMute())
            chatLimit(true);
    } else if (!members->getIsAllMute()) {
        chatLimit(false);
    }
}

void MemberListWebView::slotRecvOnlineMembers(QVector<OnlineMemberItem> jsList)
{
    qCInfo(lcMemberList) << "MemberListWebView::slotRecvOnlineMembers";
    parseListVector(jsList);
    sendWholeListWhenComplete();
    Q_EMIT NotificationCenter::instance()->signal_memberCountChanged(0);
}

void MemberListWebView::sendMemberStatus(const MemberNode &member, const QString &type)
{
    notifyMemberChanged(member.uid,
                        member.uname,
                        member.avatar,
                        member.device,
                        member.muted,
                        type == QLatin1String("in") ? 1 : 0,
                        member.handup,
                        member.talkNum,
                        member.canTalk);
}

void MemberListWebView::notifyMemberChanged(QString uid,
                                            QString uname,
                                            QString avatar,
                                            int device,
                                            bool muted,
                                            int inOut,
                                            bool handup,
                                            int talkNum,
                                            bool canTalk)
{
    const QString script
            = QStringLiteral(
                      "window.stuList.setStudentStatusEx(JSON.stringify({'data':{'uid':'%1', "
                      "'uname':'%2', 'muted':'%3', 'avatar':'%4', 'device':%5, "
                      "'talkNum': %6, 'canTalk': %7, 'handup': %8}, 'type':'%9'}));")
                      .arg(jsStringContent(uid),
                           encodeQStringToBase64(uname),
                           boolText(muted),
                           jsStringContent(avatar),
                           QString::number(device),
                           QString::number(talkNum),
                           memberListWebViewFlagDigit(canTalk),
                           memberListWebViewFlagDigit(handup),
                           inOut == 1 ? QStringLiteral("in") : QStringLiteral("out"));
    evalScript(script);
    qCInfo(lcMemberList).noquote() << "MemberListWebView::notifyMemberChanged -- " + script;
}

void MemberListWebView::slotMemberEnterRoom(OnlineMemberItem userinfo)
{
    qCInfo(lcMemberList).noquote() << "MemberListWebView::slotMemberEnterRoom " + userinfo.uid;
    MemberNode member = memberNode(userinfo);
    if (model()->isStudentExist(userinfo.uid))
        qCInfo(lcMemberList).noquote()
                << "user:" + userinfo.uid + ",mute:" + boolText(member.muted);
    if (m_allMuted)
        member.muted = true;
    model()->addOnstudent(member);
    sendMemberStatus(member, QStringLiteral("in"));
}

void MemberListWebView::slotMemberOffline(QString userid, bool islogout)
{
    Q_UNUSED(islogout)
    qCInfo(lcMemberList).noquote() << "MemberListWebView::slotMemberOffline " + userid;
    model()->updateOnlineState(userid, false);
    MemberNode member;
    if (!model()->getStudentInfoById(userid, member)) {
        qCWarning(lcMemberList).noquote() << "WARNING slotMemberOffline at map no uid: " + userid;
        return;
    }
    sendMemberStatus(member, QStringLiteral("out"));
}

void MemberListWebView::slot_onRecvSearchResult(QString data)
{
    if (!m_webAdapter) {
        qCWarning(lcMemberList) << "--slot_onRecvSearchResult,but m_webAdapter is null";
        return;
    }
    m_webAdapter->eval(QStringLiteral("window.stuList.setSearchReslt('%1')").arg(encodeUrl(data)));
    qCInfo(lcMemberList).noquote() << "--slot_onRecvSearchResult=" + data;
}

void MemberListWebView::slotUnspeakList(QString unspeaklist)
{
    qCInfo(lcMemberList) << "MemberListWebView::slotUnspeakList";
    parseUnspeakList(unspeaklist);
    sendWholeListWhenComplete();
}

void MemberListWebView::slotUnspeakOpResult(QString targetid, QString unspeak, int result)
{
    const bool toAll = targetid == QLatin1String("0");
    const bool mute = unspeak == QLatin1String("enable");
    const bool error = result != 1;
    const QString script
            = QStringLiteral("window.stuList.setMsgAuthResult(JSON.stringify({'uid':'%1', "
                             "'toAll':'%2', 'mute':'%3', 'error':'%4'}));")
                      .arg(jsStringContent(targetid),
                           boolText(toAll),
                           boolText(mute),
                           boolText(error));
    evalScript(script);
    qCInfo(lcMemberList).noquote() << "MemberListWebView::slotUnspeakOpResult -- " + script;
    if (result == 1)
        model()->updateMuteState(targetid, mute);
    if (toAll && !error) {
        model()->muteAll(mute);
        m_allMuted = mute;
    }
}

void MemberListWebView::slotUnspeakNotify(QString targetid, QString unspeak)
{
    slotUnspeakOpResult(targetid, unspeak, 1);
}

void MemberListWebView::slotChatLogInSuccess()
{
    m_chatLoggedIn = true;
    showMask(false, QLatin1String(kOfflineKey));
    qCInfo(lcMemberList) << "MemberListWebView::slotChatLogInSuccess";
}

void MemberListWebView::slotChatDisconnect()
{
    qCInfo(lcMemberList) << "MemberListWebView::slotChatDisconnect";
    m_chatLoggedIn = false;
    showMask(true, QLatin1String(kOfflineKey));
    model()->clearData();
    m_memberDataFlags = 0;
}

void MemberListWebView::slotMLWClassstatusChanged(const ClassEntry *classEntry)
{
    const int status = classEntry ? classEntry->status : 0;
    if (status == kClassFinished) {
        model()->updateHandup(QString(), false);
        if (!m_talkingUserId.isEmpty()) {
            model()->updateAudioState(m_talkingUserId, false);
            m_talkingUserId.clear();
        }
        model()->updateTalkable(QString(), false);
        sendMemberData2JS();
    }
    qCInfo(lcMemberList) << "MemberListWebView::slotMLWClassstatusChanged:" << status;
    if (!m_webAdapter)
        return;
    const QString script = QStringLiteral("window.stuList.updateClassStatus(%1);").arg(status);
    m_webAdapter->eval(script);
    qCInfo(lcMemberList).noquote() << "--jsScript=" + script;
}

void MemberListWebView::onUserStreamAuthorizationAccept(QString userId, StreamType type)
{
    qCInfo(lcMemberList).nospace()
            << "MemberListWebView::onUserStreamAuthorizationAccept:userId=" << userId
            << ",streamType=" << int(type);
    const bool talking = type != StreamType_None;
    model()->updateAudioState(userId, talking);
    if (StateLocalSaver *saver = StateLocalSaver::instance()) {
        if (talking)
            saver->saveDataInMemory(QLatin1String(kMemberListWebViewLianmaiStartKey),
                                    QString::number(QDateTime::currentMSecsSinceEpoch()),
                                    true);
        else
            saver->clearDataInMemory(QLatin1String(kMemberListWebViewLianmaiStartKey));
    }
    m_talkingUserId = talking ? userId : QString();
    if (!m_webAdapter)
        return;
    m_webAdapter->updateUserStreamAuthorization(userId, type);
    if (talking)
        m_webAdapter->onRefreshStudentList();
}

void MemberListWebView::onEnableStreamTalk(bool enabled)
{
    qCInfo(lcMemberList).noquote() << "MemberListWebView::onEnableStreamTalk:" + boolText(enabled);
    if (!enabled) {
        model()->updateHandup(QString(), false);
        m_talkingUserId.clear();
        sendMemberData2JS();
    }
    if (m_webAdapter)
        m_webAdapter->onRefreshStudentList();
}

void MemberListWebView::onUserStateUpdated(const UserState *state)
{
    if (!state)
        return;
    qCInfo(lcMemberList).noquote()
            << "MemberListWebView::onUserStateUpdated:userId=" + state->getId()
                       + ",handup=" + boolText(state->isHandup());
    model()->updateHandup(state->getId(), state->isHandup());
    if (m_webAdapter)
        m_webAdapter->updateUserHandupState(state->getId(), state->isHandup());
}

void MemberListWebView::onReadyToRefresh()
{
    qCInfo(lcMemberList) << "MemberListWebView::onReadyToRefresh";
    QTimer::singleShot(0, this, [this] {
        slotMLWClassstatusChanged(appcontext::currentClass());
        reapplyAllMuted();
        const ClassController *controller = appcontext::classController();
        if (controller && controller->isStreamTalkEnabled() && m_webAdapter)
            m_webAdapter->notifyStreamTalk(true);
        sendMemberData2JS();
    });
}

bool MemberListWebView::isPageLoadComplete()
{
    evalScript(QStringLiteral("document.readyState"));
    return true;
}

void MemberListWebView::recoverExperienceLessonSendMessageStatus()
{
    isPageLoadComplete();
    if (auto *timer = qobject_cast<QTimer *>(sender())) {
        timer->stop();
        timer->deleteLater();
    }
    if (!appcontext::currentUser() || !appcontext::currentClass())
        return;
    const bool allMuted = ExperienceLessonMute::isAllMuted();
    slotUnspeakOpResult(QStringLiteral("0"),
                        allMuted ? QStringLiteral("enable") : QStringLiteral("disable"),
                        1);
}
