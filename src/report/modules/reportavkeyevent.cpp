#include "reportavkeyevent.h"

#include "report/reportmanager/keyeventmsg.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/reporttap.h"
#include "report/reportutils.h"
#include "report/reportvocabulary.h"
#include "report/utils/frequencyfileter/frequencyfilter.h"
#include "utils/utility.h"

#include <QUrl>

namespace {

// The fields of a media key event with parameters.
struct MediaEvent
{
    QString operation;
    QString subOperation;
    QString code;
    QString module;
    QMap<QString, QString> params;
    QString extra; // as setExtraMsg receives it
    int status = 0;
};

bool passesFilter(const QString &key)
{
    return FrequencyFilter::instance()->isPassCheck(key);
}

QString engineOr(const QString &sdkType)
{
    return sdkType.isEmpty() ? ReportStateManager::instance()->curSdkType() : sdkType;
}

void sendMediaEvent(const MediaEvent &event, const QString &sdkType)
{
    ns_report::runOnGuiThread([event, sdkType] {
        auto *msg = new keyTipExtraParamMsg;
        fillReportKeyevent(msg);
        msg->app = QStringLiteral("window_client");
        msg->module = event.module;
        msg->setOperation(event.operation);
        msg->setSubOperation(event.subOperation);
        msg->code = event.code;
        msg->sdkType = sdkType;
        msg->setParamMap(event.params);
        msg->setExtraMsg(event.extra);
        msg->status = event.status;
        ReportManager::instance()->reportMessage(msg, true);
    });
}

// The fixed media events always name the current engine.
void sendFixedMediaEvent(const MediaEvent &event)
{
    sendMediaEvent(event, ReportStateManager::instance()->curSdkType());
}

void fillAvEvent(AVEventMsg *msg,
                 const QString &operation,
                 const QString &code,
                 const QString &subOperation,
                 const QString &extra)
{
    fillReportKeyevent(msg);
    msg->setOperation(operation);
    msg->code = code;
    msg->setSubOperation(subOperation);
    msg->setExtraMsg(extra);
}

QString hostOf(const QString &url)
{
    return QUrl(url).host(QUrl::FullyDecoded);
}

} // namespace

void ReportAVKeyEvent::reportKeyEventWithPara(const QString &prefix,
                                              const QString &code,
                                              const QString &subOperation,
                                              const QString &sdkType,
                                              const QMap<QString, QString> &params,
                                              const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportAVKeyEvent::reportKeyEventWithPara"),
                      {prefix, code, subOperation, sdkType, QVariant::fromValue(params), extra});
    reportKeyEventRetWithPara(prefix, code, subOperation, sdkType, params, 0, extra);
}

void ReportAVKeyEvent::reportKeyEventRetWithPara(const QString &prefix,
                                                 const QString &code,
                                                 const QString &subOperation,
                                                 const QString &sdkType,
                                                 const QMap<QString, QString> &params,
                                                 int status,
                                                 const QString &extra)
{
    ReportTap::notify(
            QStringLiteral("ReportAVKeyEvent::reportKeyEventRetWithPara"),
            {prefix, code, subOperation, sdkType, QVariant::fromValue(params), status, extra});
    if (!passesFilter(prefix + subOperation + sdkType + extra))
        return;
    MediaEvent event{ReportOperation::av_event,
                     subOperation,
                     code,
                     ReportModule::media,
                     params,
                     encodeUrl(extra),
                     status};
    sendMediaEvent(event, engineOr(sdkType));
}

void ReportAVKeyEvent::reportKeyEvent(const QString &operation,
                                      const QString &code,
                                      const QString &subOperation,
                                      const QString &sdkType,
                                      const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportAVKeyEvent::reportKeyEvent"),
                      {operation, code, subOperation, sdkType, extra});
    if (!passesFilter(operation + subOperation + sdkType + extra))
        return;
    const QString engine = engineOr(sdkType);
    ns_report::runOnGuiThread([=] {
        auto *msg = new AVEventMsg;
        fillAvEvent(msg, operation, code, subOperation, encodeUrl(extra));
        msg->sdkType = engine;
        ReportManager::instance()->reportMessage(msg, true);
    });
}

void ReportAVKeyEvent::reportKeyEventRet(const QString &operation,
                                         const QString &code,
                                         const QString &subOperation,
                                         int status,
                                         const QString &extra,
                                         const QString &sdkType)
{
    ReportTap::notify(QStringLiteral("ReportAVKeyEvent::reportKeyEventRet"),
                      {operation, code, subOperation, status, extra, sdkType});
    if (!passesFilter(operation + subOperation + extra))
        return;
    const QString engine = engineOr(sdkType);
    ns_report::runOnGuiThread([=] {
        auto *msg = new AVEventRetMsg;
        fillAvEvent(msg, operation, code, subOperation, extra);
        msg->sdkType = engine;
        msg->status = status;
        ReportManager::instance()->reportMessage(msg, true);
    });
}

void ReportAVKeyEvent::reportChangeDevice(int deviceType,
                                          const QString &deviceName,
                                          int previousState,
                                          int newState)
{
    ReportTap::notify(QStringLiteral("ReportAVKeyEvent::reportChangeDevice"),
                      {deviceType, deviceName, previousState, newState});
    const QString name = encodeUrl(deviceName);
    MediaEvent event;
    event.operation = ReportOperation::key_tip;
    event.subOperation = ReportOperation::device_changed;
    event.code = ReportKeyInfoCode::deviceChanged;
    event.module = ReportModule::media;
    event.params = {{QStringLiteral("device_type"), QString::number(deviceType)},
                    {QStringLiteral("device_name"), name},
                    {QStringLiteral("fore_state"), QString::number(previousState)},
                    {QStringLiteral("new_state"), QString::number(newState)}};
    event.extra = QStringLiteral("name:%1,type:%2,fore:%3,new:%4")
                          .arg(name,
                               QString::number(deviceType),
                               QString::number(previousState),
                               QString::number(newState));
    sendFixedMediaEvent(event);
}

void ReportAVKeyEvent::reportChangeLiveLine(const QString &fromLine, const QString &toLine)
{
    ReportTap::notify(QStringLiteral("ReportAVKeyEvent::reportChangeLiveLine"), {fromLine, toLine});
    MediaEvent event;
    event.operation = ReportOperation::useropt;
    event.subOperation = ReportOperation::live_change_line;
    event.code = ReportKeyInfoCode::liveLineChanged;
    event.module = ReportModule::media;
    event.params = {{QStringLiteral("fromline"), fromLine}, {QStringLiteral("toline"), toLine}};
    event.extra = fromLine + QLatin1Char('-') + toLine;
    sendFixedMediaEvent(event);
}

void ReportAVKeyEvent::reportChangeReplayLine(const QString &fromLine,
                                              const QString &toLine,
                                              const QString &fromUrl,
                                              const QString &toUrl)
{
    ReportTap::notify(QStringLiteral("ReportAVKeyEvent::reportChangeReplayLine"),
                      {fromLine, toLine, fromUrl, toUrl});
    MediaEvent event;
    event.operation = ReportOperation::useropt;
    event.subOperation = ReportOperation::replay_change_line;
    event.code = ReportUserOptCode::replayLineChanged;
    event.module = ReportModule::replay;
    event.params = {{QStringLiteral("fromline"), fromLine},
                    {QStringLiteral("toline"), toLine},
                    {QStringLiteral("fromurl"), encodeUrl(fromUrl)},
                    {QStringLiteral("tourl"), encodeUrl(toUrl)}};
    event.extra = fromLine + QLatin1Char('-') + toLine;
    sendFixedMediaEvent(event);
}

void ReportAVKeyEvent::reportAutoChangeLiveLine(int fromLine, int toLine, const QString &cause)
{
    ReportTap::notify(QStringLiteral("ReportAVKeyEvent::reportAutoChangeLiveLine"),
                      {fromLine, toLine, cause});
    const QString from = QString::number(fromLine);
    const QString to = QString::number(toLine);
    MediaEvent event;
    event.operation = ReportOperation::av_event;
    event.subOperation = ReportOperation::autochangeline;
    event.code = ReportUserOptCode::liveLineAutoChanged;
    event.module = ReportModule::media;
    event.params = {{QStringLiteral("fromline"), from},
                    {QStringLiteral("toline"), to},
                    {QStringLiteral("cause"), cause}};
    event.extra = from + QLatin1Char('-') + to;
    sendFixedMediaEvent(event);
}

void ReportAVKeyEvent::reportInlinePageChange(const QString &fromUrl, const QString &toUrl)
{
    ReportTap::notify(QStringLiteral("ReportAVKeyEvent::reportInlinePageChange"), {fromUrl, toUrl});
    const QString fromHost = encodeUrl(hostOf(fromUrl));
    const QString toHost = encodeUrl(hostOf(toUrl));
    MediaEvent event;
    event.operation = ReportOperation::av_event;
    event.subOperation = ReportOperation::inline_page_change;
    event.code = ReportUserOptCode::inlinePageChanged;
    event.module = ReportModule::media;
    event.params = {{QStringLiteral("from_url"), fromHost}, {QStringLiteral("to_url"), toHost}};
    event.extra = QStringLiteral("fromUrl:%1,toUrl:%2").arg(fromHost, toHost);
    sendFixedMediaEvent(event);
}

void ReportAVKeyEvent::reportDeviceTestResult(int deviceType,
                                              const QString &deviceId,
                                              const QString &deviceName,
                                              bool inClassroom,
                                              int testResult,
                                              int engineResult)
{
    ReportTap::notify(QStringLiteral("ReportAVKeyEvent::reportDeviceTestResult"),
                      {deviceType, deviceId, deviceName, inClassroom, testResult, engineResult});
    const QString name = encodeUrl(deviceName);
    MediaEvent event;
    event.operation = ReportOperation::useropt;
    event.subOperation = ReportOperation::device_test;
    event.code = ReportUserOptCode::deviceTestResult;
    event.module = ReportModule::media;
    event.params = {{QStringLiteral("device_type"), QString::number(deviceType)},
                    {QStringLiteral("device_id"), encodeUrl(deviceId)},
                    {QStringLiteral("device_name"), name},
                    {QStringLiteral("in_classroom"),
                     inClassroom ? QStringLiteral("true") : QStringLiteral("false")},
                    {QStringLiteral("test_result"), QString::number(testResult)},
                    {QStringLiteral("sdk_result"), QString::number(engineResult)}};
    event.extra = QStringLiteral("name:") + name;
    sendFixedMediaEvent(event);
}

void ReportAvEventWithParas(const QString &code,
                            const QString &subOperation,
                            const QMap<QString, QString> &params,
                            const QString &sdkType,
                            const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportAvEventWithParas"),
                      {code, subOperation, QVariant::fromValue(params), sdkType, extra});
    ReportAVKeyEvent::reportKeyEventWithPara(
            ReportOperation::av_event, code, subOperation, sdkType, params, extra);
}

void ReportAvEventRetWithParas(const QString &code,
                               const QString &subOperation,
                               const QMap<QString, QString> &params,
                               int status,
                               const QString &sdkType,
                               const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportAvEventRetWithParas"),
                      {code, subOperation, QVariant::fromValue(params), status, sdkType, extra});
    ReportAVKeyEvent::reportKeyEventRetWithPara(
            ReportOperation::av_event, code, subOperation, sdkType, params, status, extra);
}
