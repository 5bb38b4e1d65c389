#include "modules/cef-web-adapter/cef_webInteractivedoc.h"

#include "adapter/docadapter/webslidejsapi.h"
#include "adapter/imsession/imsession.h"
#include "adapter/imsession/onlinedoccommand.h"
#include "clientcontext.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"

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
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentUser ? context->currentUser->id : QString();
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
            << "CefNBRDocJSSDK::sendMessage msg:" << msg << "body:" << body << "to:" << target;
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

void CefNBRDocJSSDK::onDocSendMessage(const QString &msg, const QString &content)
{
    if (!m_pWebView || m_msgCallback.isEmpty())
        return;
    // Written so that the text arrives whole, line breaks included.
    const QString data = QStringLiteral("{\"msg\": \"%1\", \"body\":%2}")
                                 .arg(scriptStringContent(msg), content);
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
