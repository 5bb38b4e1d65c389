#include "modules/cef-web-adapter/cef_webInteractivedoc.h"

#include "adapter/docadapter/webslidejsapi.h"
#include "adapter/imsession/imsession.h"
#include "adapter/imsession/onlinedoccommand.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"
#include "utils/utility.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace {

Q_LOGGING_CATEGORY(lcCoursewareBridge, "classdesk.webadapter.courseware")

constexpr int kLoadTimeOutSeconds = 30;

// The message function is called by name in the page: a plain or dotted
// identifier, nothing that could run as a script of its own.
bool isFunctionName(const QString &name)
{
    static const QRegularExpression pattern(
            QStringLiteral(R"(^[A-Za-z_$][A-Za-z0-9_$]*(\.[A-Za-z_$][A-Za-z0-9_$]*)*$)"));
    return pattern.match(name).hasMatch();
}

QString ownUserId()
{
    const User *user = appcontext::currentUser();
    return user ? user->id : QString();
}

// A page function that takes exactly one argument, read by read; any other
// number of arguments is logged and refused.
template<typename Read>
CefApiAdapter::Handler withOneArgument(const char *name, Read read)
{
    return [name, read](const QList<QVariant> &args, std::string &) {
        if (args.size() != 1) {
            qCWarning(lcCoursewareBridge)
                    << "CefNBRDocJSSDK:" << name << "argument error, arguments:" << args.size();
            return false;
        }
        read(args.first());
        return true;
    };
}

} // namespace

CefNBRDocJSSDK::CefNBRDocJSSDK(CefWebView *view, CefWebPPTAdapter *player)
    : CefWebAdapter(view, QStringLiteral("webAdapter"))
    , m_player(player)
{
    m_nTimeOutSeconds = kLoadTimeOutSeconds;
    m_bShowClose = false;
    m_bShowRetry = true;
    RegisterJsObject(QStringLiteral("NBRDocJSSDK"));
    registerPageFunctions();
}

void CefNBRDocJSSDK::registerPageFunctions()
{
    const std::string object = "webAdapter";
    Register(object,
             "notifyUpdateScrollOffset",
             withOneArgument(
                     "notifyUpdateScrollOffset",
                     [this](const QVariant &offset) { notifyUpdateScrollOffset(offset.toInt()); }),
             true);
    Register(object,
             "notifyUpdateCanvasArea",
             withOneArgument(
                     "notifyUpdateCanvasArea",
                     [this](const QVariant &height) { notifyUpdateCanvasArea(height.toInt()); }),
             true);
    Register(
            object,
            "notifyPageChanged",
            [this](const QList<QVariant> &, std::string &) {
                notifyPageChanged();
                return true;
            },
            true);
    Register(object,
             "notifyPreviewInfo",
             withOneArgument("notifyPreviewInfo",
                             [this](const QVariant &info) { notifyPreviewInfo(info.toString()); }),
             true);
}

void CefNBRDocJSSDK::OnResponse(uint32_t requestId, const QVariant &result)
{
    if (!m_player) {
        if (m_asyncCallbacks.erase(requestId) > 0)
            qCInfo(lcCoursewareBridge) << "CefNBRDocJSSDK::OnResponse: the player is gone, answer"
                                       << requestId << "dropped";
        return;
    }
    CefWebAdapter::OnResponse(requestId, result);
}

void CefNBRDocJSSDK::notifyUpdateScrollOffset(int offset)
{
    Q_EMIT signal_updateScrollOffset(offset);
}

void CefNBRDocJSSDK::notifyUpdateCanvasArea(int height)
{
    Q_EMIT signal_updateCanvasArea(height);
}

void CefNBRDocJSSDK::notifyPageChanged()
{
    Q_EMIT signal_pageChanged();
}

void CefNBRDocJSSDK::notifyPreviewInfo(QString info)
{
    Q_EMIT signal_previewInfo(info);
}

void CefNBRDocJSSDK::sendMessage(QString msg, QString body)
{
    send(msg, body, QString());
}

void CefNBRDocJSSDK::sendMessageWithTarget(QString msg, QString body, QString targetId)
{
    send(msg, body, targetId);
}

void CefNBRDocJSSDK::send(const QString &msg, const QString &body, const QString &target)
{
    qCInfo(lcCoursewareBridge).noquote()
            << "CefNBRDocJSSDK::sendMessage msg:" << msg << "to:" << target;
    const QString self = ownUserId();
    if (self.isEmpty() || !OnlineDocCommands::mayOperateCourseware(self)) {
        qCWarning(lcCoursewareBridge)
                << "CefNBRDocJSSDK::sendMessage: this user may not operate the courseware, dropped";
        return;
    }
    const QString command = OnlineDocCommands::docSendMessage(getDocId(), msg, body);
    if (command.isEmpty()) {
        qCWarning(lcCoursewareBridge) << "CefNBRDocJSSDK::sendMessage: body is no JSON, dropped";
        return;
    }
    if (ImSession::imSession)
        ImSession::imSession->sendOnlineDocCmd(command, target, false);
    dealPrivateSendMessage(msg, body);
}

void CefNBRDocJSSDK::dealPrivateSendMessage(const QString &msg, const QString &body)
{
    qCInfo(lcCoursewareBridge).noquote()
            << "CefNBRDocJSSDK::dealPrivateSendMessage msg:" << msg << "body:" << body;
}

void CefNBRDocJSSDK::copyToClipboard(QString text)
{
    qCInfo(lcCoursewareBridge) << "CefNBRDocJSSDK::copyToClipboard, characters:" << text.size();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void CefNBRDocJSSDK::setMsgCallback(QString msgcallback)
{
    qCInfo(lcCoursewareBridge) << "CefNBRDocJSSDK::setMsgCallback" << msgcallback;
    if (!isFunctionName(msgcallback)) {
        qCWarning(lcCoursewareBridge) << "CefNBRDocJSSDK::setMsgCallback: not a function name";
        return;
    }
    m_msgCallback = msgcallback;
}

QString CefNBRDocJSSDK::getDocId()
{
    return m_player ? m_player->getDocID() : QString();
}

QString CefNBRDocJSSDK::getUser()
{
    const User *user = appcontext::currentUser();
    if (!user) {
        qCWarning(lcCoursewareBridge) << "ClientSchemeHandler::getUser(): nobody is signed in";
        return QString();
    }
    // The token only for the pages of our own services: courseware addresses
    // also come from other participants.
    const bool trusted = callerIsServiceHost();
    if (!trusted)
        qCInfo(lcCoursewareBridge) << "ClientSchemeHandler::getUser(): no token for a page of"
                                   << callerOrigin().toString();
    QJsonObject description{
            {QStringLiteral("isTeacher"), user->isTeacher()},
            {QStringLiteral("userId"), user->id},
            {QStringLiteral("userName"), user->name},
            {QStringLiteral("userAvatar"), user->avatar},
            {QStringLiteral("type"), QStringLiteral("thum")},
            {QStringLiteral("productVersion"), getMyVersion()},
            {QStringLiteral("phone"), user->mobile},
    };
    if (const ClassEntry *entry = ClientContext::clientContext->currentClass) {
        description.insert(QStringLiteral("classId"), entry->getClassId());
        description.insert(QStringLiteral("classTitle"), entry->title);
        description.insert(QStringLiteral("classType"), entry->getClassMode());
        description.insert(QStringLiteral("InstitutionId"), entry->institutionId);
        description.insert(QStringLiteral("teacherId"), entry->teacherId);
    }
    qCInfo(lcCoursewareBridge).noquote()
            << "ClientSchemeHandler::getUser()"
            << QString::fromUtf8(QJsonDocument(description).toJson(QJsonDocument::Compact));
    description.insert(QStringLiteral("token"), trusted ? user->token : QString());
    return QString::fromUtf8(QJsonDocument(description).toJson(QJsonDocument::Indented));
}

void CefNBRDocJSSDK::icourseReady(bool b)
{
    qCInfo(lcCoursewareBridge) << "CefNBRDocJSSDK::icourseReady" << b;
    Q_EMIT signal_icourseReady(b);
}

void CefNBRDocJSSDK::onError(QString type, QString msg)
{
    qCWarning(lcCoursewareBridge).noquote() << "CefNBRDocJSSDK::onError" << type << msg;
    Q_EMIT signal_onError(type, msg);
}

void CefNBRDocJSSDK::mouseclick(int x, int y)
{
    qCInfo(lcCoursewareBridge) << "mouseclick" << x << y;
    Q_EMIT signal_mouseclick(x, y);
}

void CefNBRDocJSSDK::notifyInternalVersion(QString strversion)
{
    qCInfo(lcCoursewareBridge).noquote() << "CefNBRDocJSSDK::notifyInternalVersion" << strversion;
    Q_EMIT signal_internalVersion(strversion);
}

void CefNBRDocJSSDK::notifyCoursewareLoadCompleted()
{
    qCInfo(lcCoursewareBridge) << "CefNBRDocJSSDK::notifyCoursewareLoadCompleted";
    Q_EMIT signal_coursewareLoadCompleted();
}

void CefNBRDocJSSDK::onDocSendMessage(const QString &msg, const QString &content)
{
    if (!m_pWebView || m_msgCallback.isEmpty())
        return;
    // Written again, so that the other participant's body cannot leave its
    // place in the script.
    const QString body = OnlineDocCommands::rewrittenJson(content);
    if (body.isEmpty()) {
        qCWarning(lcCoursewareBridge) << "CefNBRDocJSSDK::onDocSendMessage: body is no JSON, "
                                         "dropped";
        return;
    }
    // Written so that the text arrives whole, line breaks included.
    const QString data
            = QStringLiteral("{\"msg\": \"%1\", \"body\":%2}").arg(scriptStringContent(msg), body);
    m_pWebView->executeJavaScript(QStringLiteral("%1(%2)").arg(m_msgCallback, data));
}

void CefNBRDocJSSDK::notifyPageChanged(int ipageid, int istepCount)
{
    qCInfo(lcCoursewareBridge).noquote()
            << "DocPT:ppt-change-page:JSSDK:notifyPageChanged pageid=" << ipageid
            << "   stepcount=" << istepCount;
    m_lastPage = ipageid;
    m_lastStep = 0;
    Q_EMIT signal_pageChangedPageIdAndStepCount(ipageid, istepCount);
    Q_EMIT signal_pageChanged();
}

void CefNBRDocJSSDK::notifyPageStepChanged(int ipageid, int istepid)
{
    if (istepid < 0 || (ipageid == m_lastPage && istepid == m_lastStep)) {
        qCInfo(lcCoursewareBridge).noquote()
                << "DocPT:ppt-change-page:JSSDK:notifyPageStepChanged : page have changed:drop "
                   "istepId:"
                << ipageid << " of old page:" << istepid;
        return;
    }
    qCInfo(lcCoursewareBridge).noquote()
            << "DocPT:ppt-change-page:JSSDK:notifyPageStepChanged pageid=" << ipageid
            << "   stepid=" << istepid;
    m_lastPage = ipageid;
    m_lastStep = istepid;
    Q_EMIT signal_pageChangedPageIdAndStepId(ipageid, istepid);
}

void CefNBRDocJSSDK::notifyJsStatusCmd(int ipageid, int istepid, QString strcmd)
{
    qCInfo(lcCoursewareBridge).noquote() << "notifyJsStatusCmd" << ipageid << istepid << strcmd;
    Q_EMIT signal_jsPenetrateCmd(ipageid + 1, istepid, strcmd);
}
