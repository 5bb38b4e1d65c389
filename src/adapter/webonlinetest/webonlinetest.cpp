#include "adapter/webonlinetest/webonlinetest.h"

#include "adapter/imsession/imsession.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "report/modules/reportinteractioninfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>

Q_LOGGING_CATEGORY(lcWebOnlineTest, "classdesk.adapter.webonlinetest")

namespace {

const User *currentUser()
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->currentUser.data() : nullptr;
}

// Whether a command from senderId may steer the class: only the class's
// teacher may; a command handed over without a sender keeps the plain
// behaviour.
bool fromClassTeacher(const QString &senderId)
{
    if (senderId.isEmpty())
        return true;
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    return entry && !entry->teacherId.isEmpty() && senderId == entry->teacherId;
}

// "id" as a JSON number or as a string of digits; -1 otherwise.
int testIdOf(const QJsonObject &command)
{
    const QJsonValue id = command.value(QLatin1String("id"));
    if (id.isDouble())
        return id.toInt();
    bool ok = false;
    const int value = id.toString().toInt(&ok);
    return ok ? value : -1;
}

void reportTestStep(int interactionId, const QString &step, const QString &data)
{
    ReportInteractionInfo::reportInteractionInfo(interactionId > 0 ? 1 : 2,
                                                 QStringLiteral("xz_interaction"),
                                                 step,
                                                 QString::number(interactionId),
                                                 data,
                                                 QStringLiteral("success"));
}

} // namespace

bool WebOnlineTest::isScriptIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return identifier.match(name).hasMatch();
}

void WebOnlineTest::forceCloseDialog(int testId)
{
    const User *self = currentUser();
    if (!self || !self->isTeacher())
        return;
    const QString command
            = QStringLiteral(R"({"cmd": "closedialog","id": "%1"})").arg(QString::number(testId));
    if (ImSession *session = ImSession::imSession)
        session->sendOnlineTestCmd(command, QString());
    if (testId == m_currentTestId)
        resetTest();
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("84"),
                           QStringLiteral("close_onlinetest"),
                           {{QStringLiteral("extra_id"), QString::number(testId)}},
                           QStringLiteral("close_onlinetest"),
                           0);
}

void WebOnlineTest::RegisterRPReportCallback(const QString &callback)
{
    qCInfo(lcWebOnlineTest).noquote() << "WebOnlineTest::RegisterRPReportCallback:" << callback;
    if (!isScriptIdentifier(callback)) {
        qCWarning(lcWebOnlineTest) << "WebOnlineTest: refused a callback that is no identifier";
        return;
    }
    m_strRedPacketCallback = callback;
}

void WebOnlineTest::RegisterRpStopCallback(const QString &callback)
{
    qCInfo(lcWebOnlineTest).noquote() << "WebOnlineTest::RegisterRpStopCallback:" << callback;
    if (!isScriptIdentifier(callback)) {
        qCWarning(lcWebOnlineTest) << "WebOnlineTest: refused a callback that is no identifier";
        return;
    }
    m_strRpStopCallback = callback;
}

void WebOnlineTest::InteractionReady()
{
    Q_EMIT signal_ReadyNty();
}

void WebOnlineTest::ForciblyStopRPInteraction()
{
    qCInfo(lcWebOnlineTest) << "WebOnlineTest::ForciblyStopRPInteraction";
    Q_EMIT signal_ForciblyStopRPInteraction();
}

void WebOnlineTest::onReceivedRedReport(const QString &callback, const QString &json)
{
    qCInfo(lcWebOnlineTest).noquote().nospace()
            << "WebOnlineTest::onReceivedRedReport: callback=" << callback << ",json=" << json;
    Q_EMIT signal_ReportRedPacketCallback(callback, json);
}

void WebOnlineTest::onReceivedRedPacketCmd(const QString &command,
                                           const QString &version,
                                           const QString &senderId)
{
    qCInfo(lcWebOnlineTest).noquote().nospace()
            << "WebOnlineTest::onReceivedRedPacketCmd: msg=" << command << ",version=" << version;
    // Starting and closing a packet is the teacher's; any participant
    // reports the packet it opened.
    const QJsonObject object = QJsonDocument::fromJson(command.toUtf8()).object();
    const QString cmd = object.value(QLatin1String("cmd")).toString();
    // The tools' envelope names no sender: the command's own "actorId" does.
    const QString sender = senderId.isEmpty() ? object.value(QLatin1String("args"))
                                                        .toObject()
                                                        .value(QLatin1String("actorId"))
                                                        .toString()
                                              : senderId;
    if (cmd != QLatin1String("reportRP") && !fromClassTeacher(sender)) {
        qCWarning(lcWebOnlineTest).noquote()
                << "WebOnlineTest: red-packet command not from the teacher dropped:" << cmd
                << sender;
        return;
    }
    Q_EMIT signal_onRecievedRedPacketCmdPro(command, version);
}

void WebOnlineTest::onRecivedOnlineTestCmd(const QString &command,
                                           const QString &version,
                                           const QString &senderId)
{
    if (command.isEmpty())
        return;
    qCInfo(lcWebOnlineTest).noquote().nospace()
            << "WebOnlineTest::onReceiveOnlineTestCmd: msg:[" << command << "] version=" << version;
    const User *self = currentUser();
    if (!self)
        return;
    const QJsonObject object = QJsonDocument::fromJson(command.toUtf8()).object();
    const QString cmd = object.value(QLatin1String("cmd")).toString();
    const QString args
            = QString::fromUtf8(QJsonDocument(object.value(QLatin1String("args")).toObject())
                                        .toJson(QJsonDocument::Compact));
    // A student's answer report is the only command not the teacher's.
    if (cmd != QLatin1String("report") && !fromClassTeacher(senderId)) {
        qCWarning(lcWebOnlineTest).noquote()
                << "WebOnlineTest: online-test command not from the teacher dropped:" << cmd
                << senderId;
        return;
    }
    if (self->isStudent())
        receiveAsStudent(cmd, object, args);
    else if (self->isTeacher())
        receiveAsTeacher(cmd, object, args);
}

void WebOnlineTest::receiveAsStudent(const QString &cmd,
                                     const QJsonObject &command,
                                     const QString &args)
{
    const QJsonObject argsObject = command.value(QLatin1String("args")).toObject();
    const int interactionId = argsObject.value(QLatin1String("interactionId")).toInt();
    const QString whole = QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
    if (cmd == QLatin1String("start")) {
        if (m_currentTestId != -1) {
            Q_EMIT signal_stopTest(m_currentTestId, args);
            resetTest();
        }
        m_currentTestId = testIdOf(command);
        Q_EMIT signal_startTest(
                m_currentTestId, command.value(QLatin1String("url")).toString(), args);
        reportTestStep(interactionId, QStringLiteral("recv_start"), whole);
    } else if (cmd == QLatin1String("stop")) {
        if (m_currentTestId != -1) {
            Q_EMIT signal_stopTest(m_currentTestId, args);
            resetTest();
        }
    } else if (cmd == QLatin1String("closedialog")) {
        if (m_currentTestId != -1) {
            qCInfo(lcWebOnlineTest) << "current_test_id_: " << m_currentTestId;
            Q_EMIT signal_delayCloseDialog(m_currentTestId, args);
            resetTest();
        }
        reportTestStep(interactionId, QStringLiteral("recv_close"), whole);
    }
}

void WebOnlineTest::receiveAsTeacher(const QString &cmd,
                                     const QJsonObject &command,
                                     const QString &args)
{
    // The teacher's app started a test: the desktop window it replaces
    // closes, then the board opens the app's question.
    if (cmd != QLatin1String("start"))
        return;
    const QJsonObject argsObject = command.value(QLatin1String("args")).toObject();
    Q_EMIT signal_closeDialog_from_web(m_currentTestId, args);
    m_currentTestId = testIdOf(command);
    QStringList answers;
    for (const QJsonValue &answer : argsObject.value(QLatin1String("rightAnswer")).toArray())
        answers << answer.toString();
    Q_EMIT NotificationCenter::instance()->signal_startTestFromApp(
            argsObject.value(QLatin1String("type")).toString(), answers.join(QLatin1Char('_')));
    ReportInteractionInfo::reportInteractionInfo(
            1,
            QStringLiteral("xz_interaction"),
            QStringLiteral("recv_start"),
            QString::number(argsObject.value(QLatin1String("interactionId")).toInt()),
            QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)),
            QStringLiteral("success"));
}

void WebOnlineTest::resetTest()
{
    m_currentTestId = -1;
}
