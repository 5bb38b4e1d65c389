#include "modules/cef-web-adapter/cef_web_online_test_adapter.h"

#include "adapter/webonlinetest/webonlinetest.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "report/modules/reportinteractioninfo.h"
#include "utils/json.h"
#include "utils/redpacket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <vector>

Q_LOGGING_CATEGORY(lcOnlineTestAdapter, "classdesk.webadapter.onlinetest")

namespace {

QJsonObject cefWebOnlineTestAdapterObjectOf(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QString cefWebOnlineTestAdapterCompact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The teacher's page may give numbers as text and text as numbers.
QString looseText(const QJsonValue &value)
{
    return value.isDouble() ? QString::number(value.toDouble(), 'g', 15) : value.toString();
}

int looseInt(const QJsonValue &value)
{
    return value.isString() ? value.toString().toInt() : value.toInt();
}

void reportRedPacketStep(int mode, const QString &step, int interactionId, const QString &data)
{
    ReportInteractionInfo::reportInteractionInfo(mode,
                                                 QStringLiteral("redpk_interaction"),
                                                 step,
                                                 QString::number(interactionId),
                                                 data,
                                                 QStringLiteral("success"));
}

// Each online student's share of total, in the order of the list; empty when
// the packet type cannot be split.
QJsonArray splitPacket(const QString &type, int total, const QList<QString> &students)
{
    QJsonArray shares;
    std::vector<int> amounts;
    const int count = students.size();
    if (type == QLatin1String("random")) {
        qCInfo(lcOnlineTestAdapter) << "Start Red packet algorithm.";
        if (CalculateRedPacketValue(total, count, amounts) != 0) {
            qCWarning(lcOnlineTestAdapter) << "calculate red packet fail!";
            return shares;
        }
    } else if (type == QLatin1String("avg")) {
        amounts.assign(count, total / count);
    } else {
        return shares;
    }
    for (int i = 0; i < count; ++i)
        shares.append(QJsonObject{{QStringLiteral("studentId"), students.at(i)},
                                  {QStringLiteral("diamond"), amounts[size_t(i)]}});
    return shares;
}

} // namespace

CefWebOnlineTestAdapter::CefWebOnlineTestAdapter(WebOnlineTest *controller,
                                                 CefWebView *view,
                                                 const QString &jsObjectName)
    : CefWebAdapter(view, jsObjectName)
    , m_controller(controller)
{
    if (!controller)
        return;
    connect(controller,
            &WebOnlineTest::onSignal_Callback,
            this,
            &CefWebOnlineTestAdapter::onWebOnlineTestCallback);
    connect(controller,
            &WebOnlineTest::onSignal_StopTestCallback,
            this,
            &CefWebOnlineTestAdapter::onWebOnlineStopTestCallback);
    connect(controller,
            &WebOnlineTest::signal_ReportRedPacketCallback,
            this,
            &CefWebOnlineTestAdapter::onReportRedPacketCallback);
}

void CefWebOnlineTestAdapter::loadNewPage(const QString &url)
{
    Q_EMIT signal_loadNewPage(url);
}

void CefWebOnlineTestAdapter::startOnlineTest(QString json, QString callback)
{
    if (m_controller)
        m_controller->startOnlineTest(json, callback);
}

void CefWebOnlineTestAdapter::reportOnlineTest(QString result)
{
    if (m_controller)
        m_controller->reportOnlineTest(result);
}

void CefWebOnlineTestAdapter::stopOnlineTest(int testid)
{
    qCInfo(lcOnlineTestAdapter) << "stopOnlineTest"
                                << "testid" << testid;
    if (m_controller)
        m_controller->stopOnlineTest(testid, QString());
}

void CefWebOnlineTestAdapter::stopOnlineTestV2(int testid, QString args)
{
    qCInfo(lcOnlineTestAdapter).noquote() << "stopOnlineTestV2"
                                          << "testid" << testid << "args: " << args;
    if (m_controller)
        m_controller->stopOnlineTest(testid, args);
}

void CefWebOnlineTestAdapter::RegisterTestCallback(QString strCallback)
{
    if (m_controller)
        m_controller->RegisterTestCallback(strCallback);
}

void CefWebOnlineTestAdapter::RegisterStopTestCallback(QString strCallback)
{
    qCInfo(lcOnlineTestAdapter).noquote()
            << "CefWebOnlineTestAdapter::RegisterStopTestCallback:" << strCallback;
    if (m_controller)
        m_controller->RegisterStopTestCallback(strCallback);
}

void CefWebOnlineTestAdapter::onWebOnlineTestCallback(int testId,
                                                      const QString &callback,
                                                      const QString &content)
{
    // The content comes from the channel: a JSON value, never script.
    if (!WebOnlineTest::isScriptIdentifier(callback))
        return;
    eval(QStringLiteral("try{%1(%2, %3)}catch(e){}")
                 .arg(callback, QString::number(testId), ns_json::valueOrQuoted(content)));
}

void CefWebOnlineTestAdapter::onWebOnlineStopTestCallback(const QString &callback)
{
    if (WebOnlineTest::isScriptIdentifier(callback))
        eval(QStringLiteral("try{%1()}catch(e){}").arg(callback));
}

void CefWebOnlineTestAdapter::StartNormalRedPacket(QString json)
{
    qCInfo(lcOnlineTestAdapter).noquote()
            << "CefWebOnlineTestAdapter::StartNormalRedPacket:" << json;
    const UserManager *users = UserManager::soleInstance;
    if (!m_controller || !users || !ClientContext::clientContext)
        return;
    const QList<QString> students = users->getOnlineStudents();
    if (students.isEmpty()) {
        qCWarning(lcOnlineTestAdapter) << "StartNormalRedPacket: no student online";
        return;
    }
    const User *self = appcontext::currentUser();
    if (!self)
        return;
    const QJsonObject page = cefWebOnlineTestAdapterObjectOf(json);
    const QString type = looseText(page.value(QLatin1String("packetType")));
    const QJsonObject args{
            {QStringLiteral("mode"), 2},
            {QStringLiteral("actorId"), self->id},
            {QStringLiteral("interactionId"), 0},
            {QStringLiteral("type"), type},
            {QStringLiteral("toast"), looseText(page.value(QLatin1String("bgName")))},
            {QStringLiteral("studentDiamondList"),
             splitPacket(type, looseInt(page.value(QLatin1String("totalScore"))), students)}};
    const QJsonObject command{{QStringLiteral("cmd"), QStringLiteral("startRP")},
                              {QStringLiteral("args"), args}};
    qCInfo(lcOnlineTestAdapter).noquote()
            << "StartNormalRedPacket command:" << cefWebOnlineTestAdapterCompact(command);
    if (m_controller)
        m_controller->StartNormalRedPacket(cefWebOnlineTestAdapterCompact(command));
    reportRedPacketStep(
            2, QStringLiteral("send_start"), 0, cefWebOnlineTestAdapterCompact(command));
}

void CefWebOnlineTestAdapter::StopNormalRedPacket(QString json)
{
    Q_UNUSED(json)
    const User *self = appcontext::currentUser();
    const QJsonObject args{{QStringLiteral("mode"), 2},
                           {QStringLiteral("actorId"), self ? self->id : QString()},
                           {QStringLiteral("interactionId"), 0},
                           {QStringLiteral("type"), QString()}};
    const QJsonObject command{{QStringLiteral("cmd"), QStringLiteral("closeRP")},
                              {QStringLiteral("args"), args}};
    qCInfo(lcOnlineTestAdapter).noquote()
            << "StopNormalRedPacket command:" << cefWebOnlineTestAdapterCompact(command);
    WebOnlineTest::sendRedPacketCommand(cefWebOnlineTestAdapterCompact(command), QString());
    reportRedPacketStep(
            2, QStringLiteral("send_close"), 0, cefWebOnlineTestAdapterCompact(command));
}

void CefWebOnlineTestAdapter::SnatchRedPacket(QString message)
{
    qCInfo(lcOnlineTestAdapter).noquote() << "CefWebOnlineTestAdapter::SnatchRedPacket:" << message;
    const ClassEntry *entry = appcontext::currentClass();
    if (!entry) {
        qCWarning(lcOnlineTestAdapter) << " currentClass is NULL";
        return;
    }
    const User *self = appcontext::currentUser();
    if (!self) {
        qCWarning(lcOnlineTestAdapter) << " currentUser is NULL:";
        return;
    }
    const QJsonObject page = cefWebOnlineTestAdapterObjectOf(message);
    const int interactionId = page.value(QLatin1String("interactionId")).toInt();
    const int mode = page.value(QLatin1String("mode")).toInt();
    const QJsonObject args{
            {QStringLiteral("mode"), mode},
            {QStringLiteral("interactionId"), interactionId},
            {QStringLiteral("type"), page.value(QLatin1String("type")).toString()},
            {QStringLiteral("studentId"), self->id},
            {QStringLiteral("userName"), self->name},
            {QStringLiteral("userImg"), page.value(QLatin1String("studentAvatarUrl")).toString()},
            {QStringLiteral("score"), page.value(QLatin1String("diamondNum")).toInt()}};
    const QJsonObject command{{QStringLiteral("cmd"), QStringLiteral("reportRP")},
                              {QStringLiteral("targetid"), entry->teacherId},
                              {QStringLiteral("args"), args}};
    qCInfo(lcOnlineTestAdapter).noquote()
            << "SnatchRedPacket command:" << cefWebOnlineTestAdapterCompact(command);
    if (!entry->teacherId.isEmpty())
        WebOnlineTest::sendRedPacketCommand(cefWebOnlineTestAdapterCompact(command),
                                            entry->teacherId);
    // The record is posted without waiting: the page call returns at once.
    if (m_controller && interactionId > 0)
        m_controller->http_report_redpacket_result(cefWebOnlineTestAdapterCompact(command));
    reportRedPacketStep(mode,
                        QStringLiteral("send_report"),
                        interactionId,
                        cefWebOnlineTestAdapterCompact(command));
}

QString CefWebOnlineTestAdapter::GetOnlineStudentCount()
{
    const UserManager *users = UserManager::soleInstance;
    return QString::number(users ? users->getOnlineStudents().size() : 0);
}

void CefWebOnlineTestAdapter::InteractionReady()
{
    if (m_controller)
        m_controller->InteractionReady();
}

void CefWebOnlineTestAdapter::RegisterRPReportCallback(QString strCallback)
{
    if (m_controller)
        m_controller->RegisterRPReportCallback(strCallback);
}

void CefWebOnlineTestAdapter::RegisterRpStopCallback(QString strCallback)
{
    if (m_controller)
        m_controller->RegisterRpStopCallback(strCallback);
}

void CefWebOnlineTestAdapter::setRedPacketParam(QString message)
{
    qCInfo(lcOnlineTestAdapter).noquote()
            << "CefWebOnlineTestAdapter::setRedPacketParam:" << message;
    const QJsonObject object = cefWebOnlineTestAdapterObjectOf(message);
    const QString cmd = object.value(QLatin1String("cmd")).toString();
    const QJsonObject data = object.value(QLatin1String("data")).toObject();
    const auto text = [&data](const char *key) {
        return data.value(QLatin1String(key)).toString();
    };
    const auto number = [&data](const char *key) {
        return data.value(QLatin1String(key)).toInt();
    };
    if (cmd == QLatin1String("startInteraction")) {
        const QJsonObject argument{{QStringLiteral("interactionName"), text("interactionName")},
                                   {QStringLiteral("interactionId"), number("interactionId")},
                                   {QStringLiteral("specialTitle"), text("specialTitle")},
                                   {QStringLiteral("studentName"), text("studentName")},
                                   {QStringLiteral("studentAvatarUrl"), text("studentAvatarUrl")},
                                   {QStringLiteral("diamondNum"), number("diamondNum")},
                                   {QStringLiteral("type"), text("type")},
                                   {QStringLiteral("mode"), number("mode")}};
        qCInfo(lcOnlineTestAdapter).noquote()
                << "exec startInteraction [" << cefWebOnlineTestAdapterCompact(argument) << "]";
        eval(QStringLiteral("interaction.startInteraction(%1)")
                     .arg(cefWebOnlineTestAdapterCompact(argument)));
    } else if (cmd == QLatin1String("stopInteraction")) {
        const QJsonObject argument{
                {QStringLiteral("interactionName"), text("interactionName")},
                {QStringLiteral("interactionId"), QString::number(number("interactionId"))}};
        qCInfo(lcOnlineTestAdapter).noquote()
                << "exec stopInteraction [" << cefWebOnlineTestAdapterCompact(argument) << "]";
        eval(QStringLiteral("interaction.stopInteraction(%1)")
                     .arg(cefWebOnlineTestAdapterCompact(argument)));
    }
}

void CefWebOnlineTestAdapter::ForciblyStopRPInteraction()
{
    if (m_controller)
        m_controller->ForciblyStopRPInteraction();
}

void CefWebOnlineTestAdapter::onReportRedPacketCallback(const QString &callback,
                                                        const QString &result)
{
    // Only a registered page global is called, and only with a JSON object
    // (or nothing): no text from the channel runs as script.
    if (!WebOnlineTest::isScriptIdentifier(callback)) {
        qCWarning(lcOnlineTestAdapter) << "onReportRedPacketCallback: no page callback to call";
        return;
    }
    QString argument;
    if (!result.isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(result.toUtf8());
        if (!document.isObject()) {
            qCWarning(lcOnlineTestAdapter) << "onReportRedPacketCallback: result is no JSON object";
            return;
        }
        argument = QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    }
    eval(QStringLiteral("try{%1(%2)}catch(e){}").arg(callback, argument));
}
