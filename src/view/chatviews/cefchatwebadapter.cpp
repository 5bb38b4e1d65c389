#include "cefchatwebadapter.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/channelmanager/urlgenerator.h"
#include "clientcontext.h"
#include "model/largeclassstudentinfo.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/json.h"
#include "utils/templatefill.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/chatviews/channelconfig.h"
#include "view/common/roomaccess.h"
#include "view/memberlist/onlinelistcommunicator.h"
#include "view/snapshootview/snaputility.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcChatAdapter, "classdesk.chat.bridge")

namespace {

const char kMemberObject[] = "onlinemeber";
constexpr int kJsLogErrorChars = 50;
const QString kImTag = QStringLiteral("im");

bool isHttps(const QString &url)
{
    return url.contains(QLatin1String("https"));
}

bool screenShared()
{
    const QWidget *window = roomaccess::mainWindow();
    return window && roomaccess::isScreenShared();
}

// A page call with each argument as a script string literal's inside.
QString pageCall(const QString &script, const QStringList &texts)
{
    QStringList contents;
    contents.reserve(texts.size());
    for (const QString &text : texts)
        contents << jsStringContent(text);
    return ns_utils::fillTemplate(script, contents);
}

} // namespace

CefChatWebAdapter::CefChatWebAdapter(CefWebView *view, const QString &name)
    : CefWebAdapter(view, name)
{
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_displayClassOperate,
            this,
            &CefChatWebAdapter::displayClassOperate);
}

void CefChatWebAdapter::later(std::function<void()> work, int delayMs)
{
    QTimer::singleShot(delayMs, this, std::move(work));
}

bool CefChatWebAdapter::viewAlive(const char *operation) const
{
    if (m_pWebView)
        return true;
    qCCritical(lcChatAdapter).noquote()
            << QStringLiteral("chat:%1-webView is null").arg(QLatin1String(operation));
    return false;
}

void CefChatWebAdapter::StartLogIn(const QString &pageUrl)
{
    if (m_logIn)
        return;
    if (!viewAlive("StartLogIn"))
        return;
    m_loginUrl = pageUrl;
    m_httpsLoginAttempts = 0;
    startlogInInner(isHttps(m_loginUrl));
}

void CefChatWebAdapter::startlogInInner(bool useHttps)
{
    const QString address = useHttps ? UrlGenerator::getRemoteHttpsServerAdress()
                                     : UrlGenerator::getRemoteHttpServerAdress();
    qCDebug(lcChatAdapter).noquote() << "chat:StartLogIn,use:" + address;
    ChannelConfig config;
    const QString configText = config.getConfigStr(QStringLiteral("2"), address);
    if (configText.isEmpty()) {
        qCCritical(lcChatAdapter) << "CefChatWebAdapter get config failed";
        return;
    }
    if (configText == QLatin1String("NULL")) {
        qCDebug(lcChatAdapter) << "chat: configinfo is null:already leave";
        return;
    }
    const QString roomText = config.getRoomInfoStr();
    if (roomText.isEmpty()) {
        qCDebug(lcChatAdapter) << "chat: logIn stopped:";
        qCCritical(lcChatAdapter) << "CefChatWebAdapter get roominfo failed";
        return;
    }
    // The configuration carries the user's token: only the room is logged.
    qCDebug(lcChatAdapter).noquote() << "chat:LogIn:" + roomText;
    eval(pageCall(QStringLiteral("ENTRY.setConfigInfo('%1');"), {configText}));
    eval(pageCall(QStringLiteral("ENTRY.enterRoom('%1');"), {roomText}));
}

void CefChatWebAdapter::logOut()
{
    if (!viewAlive("logOut"))
        return;
    eval(QStringLiteral("ENTRY.leaveRoom()"));
    qCDebug(lcChatAdapter) << "chat:logout";
    m_unreadMsgNum = 0;
    m_logIn = false;
}

int CefChatWebAdapter::getUnreadMsgNum() const
{
    return viewAlive("getUnreadMsgNum") ? m_unreadMsgNum : 0;
}

void CefChatWebAdapter::sendNoticeMsg(const QString &notice)
{
    if (!viewAlive("sendNoticeMsg"))
        return;
    qCDebug(lcChatAdapter).noquote() << "chat:sendNoticeMsg:" + notice;
    eval(pageCall(QStringLiteral("CHAT.sendNoticeMsg('%1')"), {notice}));
}

void CefChatWebAdapter::unspeakOperate(const QString &targetid, const QString &unspeak)
{
    if (!viewAlive("unspeakOperate"))
        return;
    qCDebug(lcChatAdapter).noquote() << "chat:unspeakOperate:" + targetid + "," + unspeak;
    eval(pageCall(QStringLiteral("CHAT.unspeakOperate('%1','%2')"), {targetid, unspeak}));
}

void CefChatWebAdapter::requestUnspeakList()
{
    if (!viewAlive("requestUnspeakList"))
        return;
    qCDebug(lcChatAdapter) << "CefChatWebAdapter:requestUnspeakList";
    eval(QStringLiteral("CHAT.requestUnspeakListFromClient()"));
}

void CefChatWebAdapter::reset()
{
    m_logIn = false;
    m_pendingClassOperations.clear();
    m_speakingStudents.clear();
}

bool CefChatWebAdapter::isStudentIsSpeak(const QString &userId) const
{
    return m_speakingStudents.value(userId, false);
}

void CefChatWebAdapter::setStudentSpeak(const QString &userId, bool speak)
{
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->currentUser && !context->currentUser->isTeacher())
        return;
    if (userId.isEmpty())
        return;
    if (speak)
        m_speakingStudents.insert(userId, true);
    else
        m_speakingStudents.remove(userId);
}

void CefChatWebAdapter::displayDisconnectHint()
{
    if (!m_logIn || !m_pWebView)
        return;
    eval(QStringLiteral("CHAT.displayCannotSend()"));
    qCDebug(lcChatAdapter) << "chat:displayDisconnectHint";
}

void CefChatWebAdapter::onStartConnect()
{
    if (!m_pWebView)
        return;
    later([this] {
        if (auto *chatView = qobject_cast<CefChatWebView *>(m_pWebView.data()))
            chatView->onPageResponse();
        const QStringList pending = std::exchange(m_pendingClassOperations, {});
        for (const QString &script : pending)
            eval(script);
    });
}

void CefChatWebAdapter::chatloginResponse(int connect)
{
    qCDebug(lcChatAdapter) << "chat:chatloginResponse:" << connect;
    later([this, connect] {
        m_logIn = connect == 1;
        if (m_logIn)
            emit chatLogInSuccess();
        else
            emit chatDisconnect();
    });
}

void CefChatWebAdapter::loginFailed()
{
    later([this] {
        if (m_httpsLoginAttempts == 0) {
            if (!isHttps(m_loginUrl)) {
                startlogInInner(true);
                ReportCommonLog::keyInfo(QStringLiteral("common"),
                                         QStringLiteral("15"),
                                         QStringLiteral("chat connect https address"));
            }
            m_httpsLoginAttempts = 1;
            return;
        }
        ++m_httpsLoginAttempts;
        ReportCommonLog::error(QStringLiteral("common"),
                               QStringLiteral("7"),
                               QStringLiteral("chat join failed"),
                               QString());
    });
}

void CefChatWebAdapter::onRecvUnreadMsg(int num)
{
    later([this, num] {
        m_unreadMsgNum += num;
        emit sigImUnreadMsgNumChanged(m_unreadMsgNum);
    });
}

void CefChatWebAdapter::onReciveNotice(QString message)
{
    qCDebug(lcChatAdapter).noquote() << "chat:receive notice message from js:" + message;
    later([this, message] { emit recivedNotice(message); });
}

void CefChatWebAdapter::onPublishNoticeResult(QString msg, QString ok)
{
    qCDebug(lcChatAdapter).noquote() << "CefChatWebAdapter::onPublishNoticeResult:" + ok;
    later([this, msg, ok] { emit signal_PublishNoticeResult(msg, ok == QLatin1String("true")); });
}

void CefChatWebAdapter::onSendMessage(const QString &message, bool stateok)
{
    if (!viewAlive("onSendMessage"))
        return;
    if (!stateok) {
        displayDisconnectHint();
        return;
    }
    eval(pageCall(QStringLiteral("CHAT.sendChatMsg('%1')"), {message}));
}

void CefChatWebAdapter::onSendUnreadMessage(int number, bool bVisible)
{
    if (!viewAlive("onSendUnreadMessage"))
        return;
    eval(QStringLiteral("CHAT.sendChatView('%1','%2')")
                 .arg(QString::number(bVisible ? 1 : 0), QString::number(number)));
}

void CefChatWebAdapter::onDoubleClickPic(QString url, QString filename, int width, int heigh)
{
    later(
            [url, filename, width, heigh] {
                emit NotificationCenter::instance()->signal_imImageViewerClick(
                        url, filename, width, heigh);
            },
            0);
}

void CefChatWebAdapter::onReSendPic(QString filename, int width, int heigh)
{
    // Asked after the page call has returned: the question waits for the user.
    // The page names a picture of the cached-picture folder only; the upload
    // takes nothing but a plain file name from there.
    later([this, filename, width, heigh] {
        QWidget *parent = m_pWebView;
        if (popInquiryDlgWithKey(QStringLiteral("sendpicagin"), QString(), parent))
            sendpicByChat(filename, width, heigh, QString(), parent);
    });
}

void CefChatWebAdapter::slot_insertImageToWhiteBoard(QString url)
{
    later([url] {
        if (url.isEmpty() || screenShared())
            return;
        emit NotificationCenter::instance()->signal_scribbleInsertRemoteImage(url);
    });
}

void CefChatWebAdapter::uploadpicStart(const QString &sendertag,
                                       const QString &filename,
                                       int width,
                                       int height,
                                       const QByteArray &picture)
{
    if (sendertag != kImTag || !m_logIn || !m_pWebView)
        return;
    const QString data = QString::fromLatin1(picture.constData(),
                                             qstrnlen(picture.constData(), picture.size()));
    eval(QStringLiteral("CHAT.sendpicstart('%1',%2,%3,'%4')")
                 .arg(jsStringContent(filename),
                      QString::number(width),
                      QString::number(height),
                      jsStringContent(data)));
}

void CefChatWebAdapter::uploadpicProcess(QString sendertag, QString filename, int percent)
{
    if (sendertag != kImTag || !m_logIn || !m_pWebView)
        return;
    eval(QStringLiteral("CHAT.updateuploadprocess('%1',%2)")
                 .arg(jsStringContent(filename), QString::number(percent)));
}

void CefChatWebAdapter::uploadpicFinished(const QString &sendertag,
                                          const QString &filename,
                                          const QString &url,
                                          int width,
                                          int height)
{
    if (sendertag != kImTag || !m_pWebView)
        return;
    QString script = QStringLiteral("CHAT.sendpicfinished('%1','%2',%3,%4)")
                             .arg(jsStringContent(filename),
                                  jsStringContent(m_logIn ? url : QString()),
                                  QString::number(width),
                                  QString::number(height));
    const ClientContext *context = ClientContext::clientContext;
    if (isExperienceLesson() && context->currentUser)
        script = QStringLiteral("window.ENTRY.configInfoObj=\"%1\";%2")
                         .arg(jsStringContent(context->currentUser->avatar), script);
    eval(script);
}

void CefChatWebAdapter::onRecordJsLog(QString level, QString msg)
{
    qCDebug(lcChatAdapter).noquote() << "chat:JsLog:" + level + ":" + msg;
    later([level, msg] {
        if (level == QLatin1String("e"))
            qCCritical(lcChatAdapter).noquote()
                    << "chat-error-happen:" + msg.left(kJsLogErrorChars);
    });
}

void CefChatWebAdapter::displayClassOperate(QString type, QString unixtime)
{
    if (!viewAlive("displayClassOperate"))
        return;
    const QString script = pageCall(QStringLiteral("CHAT.displayClassOperateFromClient('%1','%2')"),
                                    {type, unixtime});
    if (m_logIn) {
        eval(script);
        qCDebug(lcChatAdapter).noquote() << "chat:displayClassOperate:" + type + "," + unixtime;
        return;
    }
    m_pendingClassOperations.append(script);
    qCDebug(lcChatAdapter) << "chat:displayClassOperate-not-log-in";
}

void CefChatWebAdapter::onScanQRCodeUpload(QString json)
{
    qCDebug(lcChatAdapter).noquote() << "CefChatWebAdapter::onScanQRCodeUpload:" + json;
    const QString provider = Json(json).getString(QStringLiteral("provider"));
    if (provider.isEmpty())
        return;
    later([provider] { emit NotificationCenter::instance()->signal_scanUploadSuccess(provider); });
}

void CefChatWebAdapter::onAuthorizeAudioNotify(QString userId, StreamType streamType)
{
    qCDebug(lcChatAdapter).noquote()
            << QStringLiteral("chat:onAuthorizeAudioNotify,userid:%1,stremtype:%2")
                       .arg(userId, QString::number(int(streamType)));
    later([this, userId, streamType] { broadcastMicrophone(userId, streamType); });
}

void CefChatWebAdapter::broadcastMicrophone(const QString &userId, StreamType streamType)
{
    MemberNode student;
    if (!LargeClassStudentInfo::instance()->getStudentInfoById(userId, student)
        || student.uname.isEmpty())
        return;
    const QString script = QStringLiteral("CHAT.sendGiveMicBroadcast('%1',%2)");
    const bool speaking = isStudentIsSpeak(userId);
    if (!speaking && (streamType == 2 || streamType == 3)) {
        eval(script.arg(jsStringContent(student.uname), QStringLiteral("1")));
        LargeClassStudentInfo::instance()->updateAudioState(userId, true);
        setStudentSpeak(userId, true);
    } else if (speaking && streamType == StreamType_None) {
        eval(script.arg(jsStringContent(student.uname), QStringLiteral("0")));
        LargeClassStudentInfo::instance()->updateAudioState(userId, false);
        setStudentSpeak(userId, false);
    }
}

void CefChatWebAdapter::registerMemberHandler(const char *name,
                                              int argumentCount,
                                              std::function<void(const QList<QVariant> &)> forward)
{
    Register(
            kMemberObject,
            name,
            [this, argumentCount, forward](const QList<QVariant> &args, std::string &) {
                if (!m_onlineListCommunicator)
                    return true;
                if (args.size() != argumentCount)
                    return false;
                forward(args);
                return true;
            },
            true);
}

void CefChatWebAdapter::registerOnlineListCommunicatorJsApi()
{
    OnlineListCommunicator *communicator
            = MsgChannelManager::instance()->getOnlineListCommunicator();
    qCDebug(lcChatAdapter) << "CefChatWebAdapter::registerOnlineListCommunicatorJsApi"
                           << communicator << m_onlineListCommunicator.data();
    if (communicator == m_onlineListCommunicator.data())
        return; // the same one still alive, or neither exists
    m_onlineListCommunicator = communicator;
    if (!communicator)
        return;

    const auto text = [](const QList<QVariant> &args, int at) {
        return args.at(at).toString();
    };
    registerMemberHandler("slot_onRecvOnlineMemberData", 1, [this, text](const QList<QVariant> &a) {
        qCDebug(lcChatAdapter).noquote()
                << "CefChatWebAdapter::slot_onRecvOnlineMemberDataApi:" + text(a, 0);
        m_onlineListCommunicator->slot_onRecvOnlineMemberData(text(a, 0));
    });
    registerMemberHandler(
            "slot_onRecvMemberStateChange", 1, [this, text](const QList<QVariant> &a) {
                qCDebug(lcChatAdapter).noquote()
                        << "CefChatWebAdapter::slot_onRecvMemberStateChangeApi:" + text(a, 0);
                m_onlineListCommunicator->slot_onRecvMemberStateChange(text(a, 0));
            });
    registerMemberHandler("onUnspeakList", 1, [this, text](const QList<QVariant> &a) {
        qCDebug(lcChatAdapter).noquote()
                << "unspeak:CefChatWebAdapter::onUnspeakListApi:" + text(a, 0);
        m_onlineListCommunicator->onUnspeakList(text(a, 0));
    });
    registerMemberHandler("onUnspeakResult", 3, [this, text](const QList<QVariant> &a) {
        qCDebug(lcChatAdapter).noquote() << "CefChatWebAdapter::onUnspeakResultApi:" + text(a, 0)
                                                    + "," + text(a, 1) + "," + text(a, 2);
        m_onlineListCommunicator->onUnspeakResult(text(a, 0), text(a, 1), a.at(2).toInt());
    });
    registerMemberHandler("onUnspeakNotify", 2, [this, text](const QList<QVariant> &a) {
        qCDebug(lcChatAdapter).noquote()
                << "CefChatWebAdapter::onUnspeakNotifyApi:" + text(a, 0) + "," + text(a, 1);
        m_onlineListCommunicator->onUnspeakNotify(text(a, 0), text(a, 1));
    });
    registerMemberHandler("onSelfUnspeakNotify", 1, [this, text](const QList<QVariant> &a) {
        qCDebug(lcChatAdapter).noquote()
                << "CefChatWebAdapter::onSelfUnspeakNotifyApi:" + text(a, 0);
        m_onlineListCommunicator->onSelfUnspeakNotify(text(a, 0));
    });
    registerMemberHandler("onChatLogInSuccess", 1, [this](const QList<QVariant> &a) {
        qCDebug(lcChatAdapter) << "CefChatWebAdapter::onChatLogInSuccessApi:" << a.at(0).toInt();
        m_onlineListCommunicator->onChatLogInSuccess(a.at(0).toInt());
    });
}
