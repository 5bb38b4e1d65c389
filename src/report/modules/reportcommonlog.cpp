#include "reportcommonlog.h"

#include "report/reportmanager/keyeventmsg.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/reporttap.h"
#include "report/reportutils.h"
#include "report/reportvocabulary.h"
#include "report/utils/frequencyfileter/frequencyfilter.h"
#include "utils/clientlog/logbridge.h"
#include "utils/utility.h"

namespace {

// The client log's critical lines become common error reports: registered
// when the program loads, before any bridge is made.
const bool reportCommonLogTakesCriticalLines
        = (LogBridge::setDefaultErrorReporter(&ReportCommonLog::error), true);

bool reportCommonLogPassesFilter(const QString &key)
{
    return FrequencyFilter::instance()->isPassCheck(key);
}

QString currentSdkType()
{
    return ReportStateManager::instance()->curSdkType();
}

void reportCommonLogSend(ReportMsgBase *msg)
{
    ReportManager::instance()->reportMessage(msg, true);
}

// The common steps of the key-tip reports; the caller sets the engine type.
void fillKeyTip(keyTipmsg *msg,
                const QString &operation,
                const QString &module,
                const QString &code,
                const QString &message)
{
    fillReportKeyevent(msg);
    msg->app = QStringLiteral("window_client");
    msg->setOperation(operation);
    msg->module = module;
    msg->code = code;
    msg->setExtraMsg(encodeUrl(message));
}

QString orDefault(const QString &code, const QString &defaultCode)
{
    return code.isEmpty() ? defaultCode : code;
}

} // namespace

void ReportCommonLog::fataerror(const QString &module, const QString &code, const QString &message)
{
    ReportTap::notify(QStringLiteral("ReportCommonLog::fataerror"), {module, code, message});
    if (!reportCommonLogPassesFilter(module + code + message))
        return;
    ns_report::runOnGuiThread([=] {
        auto *msg = new keyTipmsg;
        fillKeyTip(msg, ReportOperation::fatal_error_happen, module, code, message);
        reportCommonLogSend(msg);
    });
}

void ReportCommonLog::error(const QString &module,
                            const QString &code,
                            const QString &message,
                            const QString &sdkType)
{
    ReportTap::notify(QStringLiteral("ReportCommonLog::error"), {module, code, message, sdkType});
    if (!reportCommonLogPassesFilter(module + code + message))
        return;
    ns_report::runOnGuiThread([=] {
        auto *msg = new keyTipmsg;
        fillKeyTip(msg, ReportOperation::error, module, code, message);
        msg->sdkType = sdkType;
        reportCommonLogSend(msg);
    });
}

void ReportCommonLog::mediaError(const QString &code,
                                 const QString &message,
                                 const QString &sdkType,
                                 const QString &rawCode)
{
    ReportTap::notify(QStringLiteral("ReportCommonLog::mediaError"),
                      {code, message, sdkType, rawCode});
    if (!reportCommonLogPassesFilter(QStringLiteral("media-") + code + message))
        return;
    ns_report::runOnGuiThread([=] {
        auto *msg = new mediaTipmsg;
        fillKeyTip(msg, ReportOperation::error, ReportModule::media, code, message);
        msg->sdkType = sdkType;
        msg->origCode = rawCode;
        reportCommonLogSend(msg);
    });
}

void ReportCommonLog::keyInfo(const QString &module, const QString &code, const QString &message)
{
    ReportTap::notify(QStringLiteral("ReportCommonLog::keyInfo"), {module, code, message});
    if (!reportCommonLogPassesFilter(module + code + message))
        return;
    const QString sdkType = currentSdkType();
    ns_report::runOnGuiThread([=] {
        auto *msg = new keyTipmsg;
        fillKeyTip(msg, ReportOperation::key_tip, module, code, message);
        msg->sdkType = sdkType;
        reportCommonLogSend(msg);
    });
}

void ReportCommonLog::keyEventWithParas(const QString &module,
                                        const QString &operation,
                                        const QString &code,
                                        const QString &subOperation,
                                        const QMap<QString, QString> &params,
                                        const QString &extra,
                                        int status,
                                        const QString &sdkType)
{
    ReportTap::notify(QStringLiteral("ReportCommonLog::keyEventWithParas"),
                      {module,
                       operation,
                       code,
                       subOperation,
                       QVariant::fromValue(params),
                       extra,
                       status,
                       sdkType});
    const QString engine = sdkType.isEmpty() ? currentSdkType() : sdkType;
    ns_report::runOnGuiThread([=] {
        auto *msg = new keyTipExtraParamMsg;
        fillKeyTip(msg, operation, module, code, extra);
        msg->setSubOperation(subOperation);
        msg->sdkType = engine;
        msg->setParamMap(params);
        msg->status = status;
        reportCommonLogSend(msg);
    });
}

void ReportCommonLog::keyInfoWithParas(const QString &module,
                                       const QString &code,
                                       const QString &subOperation,
                                       const QMap<QString, QString> &params,
                                       int status,
                                       const QString &extra,
                                       const QString &sdkType)
{
    ReportTap::notify(
            QStringLiteral("ReportCommonLog::keyInfoWithParas"),
            {module, code, subOperation, QVariant::fromValue(params), status, extra, sdkType});
    keyEventWithParas(
            module, ReportOperation::key_tip, code, subOperation, params, extra, status, sdkType);
}

void ReportCommonLog::errorWithParas(const QString &module,
                                     const QString &code,
                                     const QString &subOperation,
                                     const QMap<QString, QString> &params,
                                     const QString &extra,
                                     const QString &sdkType,
                                     int status)
{
    ReportTap::notify(
            QStringLiteral("ReportCommonLog::errorWithParas"),
            {module, code, subOperation, QVariant::fromValue(params), extra, sdkType, status});
    keyEventWithParas(
            module, ReportOperation::error, code, subOperation, params, extra, status, sdkType);
}

void ReportCommonLog::useOptWithParas(const QString &module,
                                      const QString &code,
                                      const QString &subOperation,
                                      const QMap<QString, QString> &params,
                                      const QString &extra,
                                      int status)
{
    ReportTap::notify(QStringLiteral("ReportCommonLog::useOptWithParas"),
                      {module, code, subOperation, QVariant::fromValue(params), extra, status});
    keyEventWithParas(
            module, ReportOperation::useropt, code, subOperation, params, extra, status, QString());
}

void ReportCommonLog::reportmsg(const QString &type, const QString &text)
{
    ReportTap::notify(QStringLiteral("ReportCommonLog::reportmsg"), {type, text});
    ns_report::runOnGuiThread([=] {
        auto *msg = new commonTipmsg;
        fillReportBase(msg);
        msg->setGifChannel(QStringLiteral("common.gif"));
        msg->setType(type);
        msg->setExtraMsg(encodeUrl(text));
        reportCommonLogSend(msg);
    });
}

void ReportCommonLog::info(const QString &text)
{
    ReportTap::notify(QStringLiteral("ReportCommonLog::info"), {text});
    if (reportCommonLogPassesFilter(text))
        reportmsg(ReportOperation::info, text);
}

void ReportCommonLog::infoWithType(const QString &type, const QString &text)
{
    ReportTap::notify(QStringLiteral("ReportCommonLog::infoWithType"), {type, text});
    if (reportCommonLogPassesFilter(text))
        reportmsg(type, text);
}

void ReportCommonLog::reportKeyEvent(const QString &operation,
                                     const QString &subOperation,
                                     const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportCommonLog::reportKeyEvent"),
                      {operation, subOperation, extra});
    ns_report::runOnGuiThread([=] {
        auto *msg = new KeyEventMsg;
        fillReportKeyevent(msg);
        msg->setOperation(operation);
        msg->setSubOperation(subOperation);
        msg->setExtraMsg(encodeUrl(extra));
        reportCommonLogSend(msg);
    });
}

void ReportCommonLog::reportKeyEventRet(const QString &operation,
                                        const QString &subOperation,
                                        const QString &extra,
                                        int status)
{
    ReportTap::notify(QStringLiteral("ReportCommonLog::reportKeyEventRet"),
                      {operation, subOperation, extra, status});
    ns_report::runOnGuiThread([=] {
        auto *msg = new KeyEventRetMsg;
        fillReportKeyevent(msg);
        msg->setOperation(operation);
        msg->setSubOperation(subOperation);
        msg->setExtraMsg(encodeUrl(extra));
        msg->status = status;
        reportCommonLogSend(msg);
    });
}

void error(const QString &module,
           const QString &code,
           const QString &message,
           const QString &sdkType)
{
    ReportTap::notify(QStringLiteral("error"), {module, code, message, sdkType});
    ReportCommonLog::error(module, code, message, sdkType);
}

void mediaError(const QString &code,
                const QString &message,
                const QString &sdkType,
                const QString &rawCode)
{
    ReportTap::notify(QStringLiteral("mediaError"), {code, message, sdkType, rawCode});
    ReportCommonLog::mediaError(code, message, sdkType, rawCode);
}

void keyInfo(const QString &module, const QString &code, const QString &message)
{
    ReportTap::notify(QStringLiteral("keyInfo"), {module, code, message});
    ReportCommonLog::keyInfo(module, code, message);
}

void ReportClientLog(const QString &type, const QString &text)
{
    ReportTap::notify(QStringLiteral("ReportClientLog"), {type, text});
    ReportCommonLog::infoWithType(type, text);
}

void ReportErrorWithParas(const QString &module,
                          const QString &code,
                          const QString &subOperation,
                          const QMap<QString, QString> &params,
                          const QString &extra,
                          const QString &sdkType,
                          int status)
{
    ReportTap::notify(
            QStringLiteral("ReportErrorWithParas"),
            {module, code, subOperation, QVariant::fromValue(params), extra, sdkType, status});
    ReportCommonLog::errorWithParas(module, code, subOperation, params, extra, sdkType, status);
}

void ReportKeyInfoWithParas(const QString &module,
                            const QString &code,
                            const QString &subOperation,
                            const QMap<QString, QString> &params,
                            int status,
                            const QString &extra,
                            const QString &sdkType)
{
    ReportTap::notify(
            QStringLiteral("ReportKeyInfoWithParas"),
            {module, code, subOperation, QVariant::fromValue(params), status, extra, sdkType});
    ReportCommonLog::keyInfoWithParas(module, code, subOperation, params, status, extra, sdkType);
}

void ReportStudentHandsUp(bool up)
{
    if (up)
        ReportUserOptWithParas(QStringLiteral("common"),
                               QStringLiteral("55"),
                               QStringLiteral("handup"),
                               {},
                               QStringLiteral("student_handup"),
                               0);
    else
        ReportUserOptWithParas(QStringLiteral("common"),
                               QStringLiteral("63"),
                               QStringLiteral("cancel_hand_up"),
                               {},
                               QStringLiteral("cancel_hand_up"),
                               0);
}

void ReportUserOptWithParas(const QString &module,
                            const QString &code,
                            const QString &subOperation,
                            QMap<QString, QString> params,
                            const QString &extra,
                            int status)
{
    ReportTap::notify(QStringLiteral("ReportUserOptWithParas"),
                      {module, code, subOperation, QVariant::fromValue(params), extra, status});
    ReportCommonLog::useOptWithParas(module, code, subOperation, params, extra, status);
}

void keyInfoWithResult(const QString &module,
                       const QString &subOperation,
                       const QString &code,
                       int status,
                       const QString &extra)
{
    ReportTap::notify(QStringLiteral("keyInfoWithResult"),
                      {module, subOperation, code, status, extra});
    ReportKeyInfoWithParas(module, code, subOperation, {}, status, extra, QString());
}

void reportChannelError(const QString &message, const QString &code)
{
    ReportTap::notify(QStringLiteral("reportChannelError"), {message, code});
    ReportCommonLog::error(ReportModule::channel,
                           orDefault(code, ReportErrorCode::channelDefault),
                           message,
                           QString());
}

void reportScribbleError(const QString &message, const QString &code)
{
    ReportTap::notify(QStringLiteral("reportScribbleError"), {message, code});
    ReportCommonLog::error(ReportModule::scribble,
                           orDefault(code, ReportErrorCode::scribbleDefault),
                           message,
                           QString());
}

void reportDocError(const QString &message, const QString &code)
{
    ReportTap::notify(QStringLiteral("reportDocError"), {message, code});
    ReportCommonLog::error(
            ReportModule::doc, orDefault(code, ReportErrorCode::docDefault), message, QString());
}

void reportReplayError(const QString &message, const QString &code)
{
    ReportTap::notify(QStringLiteral("reportReplayError"), {message, code});
    ReportCommonLog::error(ReportModule::replay,
                           orDefault(code, ReportErrorCode::replayDefault),
                           message,
                           QString());
}

void reportChannelTip(const QString &message, const QString &code)
{
    ReportTap::notify(QStringLiteral("reportChannelTip"), {message, code});
    ReportCommonLog::keyInfo(
            ReportModule::channel, orDefault(code, ReportKeyInfoCode::channelDefault), message);
}

void reportScribbleTip(const QString &message, const QString &code)
{
    ReportTap::notify(QStringLiteral("reportScribbleTip"), {message, code});
    ReportCommonLog::keyInfo(
            ReportModule::scribble, orDefault(code, ReportKeyInfoCode::scribbleDefault), message);
}

void reportDocTip(const QString &message, const QString &code)
{
    ReportTap::notify(QStringLiteral("reportDocTip"), {message, code});
    ReportCommonLog::keyInfo(
            ReportModule::doc, orDefault(code, ReportKeyInfoCode::docDefault), message);
}

void reportReplayTip(const QString &message, const QString &code)
{
    ReportTap::notify(QStringLiteral("reportReplayTip"), {message, code});
    ReportCommonLog::keyInfo(
            ReportModule::replay, orDefault(code, ReportKeyInfoCode::replayDefault), message);
}

void reportNetworkOffline(const QString &message)
{
    ReportTap::notify(QStringLiteral("reportNetworkOffline"), {message});
    ReportCommonLog::keyInfo(ReportModule::common, ReportKeyInfoCode::networkOffline, message);
}
