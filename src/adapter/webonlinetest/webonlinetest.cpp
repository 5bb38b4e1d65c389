#include "adapter/webonlinetest/webonlinetest.h"

#include "adapter/defaultbusinessservice.h"
#include "adapter/imsession/imsession.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "report/modules/reportinteractioninfo.h"
#include "utils/json.h"
#include "utils/templatefill.h"
#include "utils/utility.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringList>

Q_LOGGING_CATEGORY(lcWebOnlineTest, "classdesk.adapter.webonlinetest")

namespace {

const char kStartedNotification[] = "{\"notify\": \"started\"}";
const int kCourseType = 1;
const int kAnswerRecordType = 3;
const int kRandomPacketRecordType = 4;
const int kAveragePacketRecordType = 5;
// The tests this client starts in the program's life: 1, 2, 3 ...
int s_nextTestId = 1;
int s_recordTimeoutMs = 30000;

bool isCurrentTeacher()
{
    const User *self = appcontext::currentUser();
    return self && self->isTeacher();
}

// Whether a command from senderId may steer the class: only the class's
// teacher may; a command handed over without a sender keeps the plain
// behaviour.
bool fromClassTeacher(const QString &senderId)
{
    if (senderId.isEmpty())
        return true;
    const ClassEntry *entry = appcontext::currentClass();
    return entry && !entry->teacherId.isEmpty() && senderId == entry->teacherId;
}

// Answers come from students: not from the class's teacher or an assistant.
bool fromStudent(const QString &senderId)
{
    if (senderId.isEmpty())
        return true;
    const ClassEntry *entry = appcontext::currentClass();
    if (entry && senderId == entry->teacherId)
        return false;
    const UserManager *users = UserManager::soleInstance;
    return !users || !users->getAssistants().contains(senderId);
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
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

int interactionIdOf(const QJsonObject &object)
{
    return object.value(QLatin1String("interactionId")).toInt();
}

void reportTestStep(int mode, int interactionId, const QString &step, const QString &data)
{
    ReportInteractionInfo::reportInteractionInfo(mode,
                                                 QStringLiteral("xz_interaction"),
                                                 step,
                                                 QString::number(interactionId),
                                                 data,
                                                 QStringLiteral("success"));
}

// The mode of a step's report: 1 for an interaction the server knows.
int modeOf(int interactionId)
{
    return interactionId > 0 ? 1 : 2;
}

void sendTestCommand(const QString &command, const QString &target)
{
    if (ImSession *session = ImSession::imSession)
        session->sendOnlineTestCmd(command, target);
}

// The student's answer as the teacher reads it: an object written with
// single or double quotes (a JSON string), or an object already.
QJsonObject answerOf(const QJsonValue &qoption)
{
    if (qoption.isObject())
        return qoption.toObject();
    QString text = qoption.toString();
    text.replace(QLatin1Char('\''), QLatin1Char('"'));
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        qCWarning(lcWebOnlineTest).noquote() << "parse json erro:" << qoption.toString();
        return QJsonObject();
    }
    return document.object();
}

} // namespace

bool WebOnlineTest::isScriptIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return identifier.match(name).hasMatch();
}

void WebOnlineTest::setRecordTimeoutMs(int milliseconds)
{
    s_recordTimeoutMs = milliseconds;
}

int WebOnlineTest::startOnlineTest(const QString &json, const QString &callback)
{
    m_isLecture = false;
    const User *self = appcontext::currentUser();
    if (!self || !self->isTeacher())
        return -1;
    // The question goes to every student's page: only a JSON object.
    const QJsonDocument question = QJsonDocument::fromJson(json.toUtf8());
    if (!question.isObject()) {
        qCWarning(lcWebOnlineTest) << "startOnlineTest: the question is no JSON object";
        return -1;
    }
    if (m_currentTestId != -1) {
        qCInfo(lcWebOnlineTest) << "startOnlineTest";
        stopOnlineTest(m_currentTestId, QString());
    }
    m_currentTestId = s_nextTestId++;
    m_callback = isScriptIdentifier(callback) ? callback : QString();
    const QJsonObject args = question.object();
    m_tid = Json::getValueString(args.value(QLatin1String("tid")));
    m_type = Json::getValueString(args.value(QLatin1String("type")));
    m_interactionId = interactionIdOf(args);
    const ClientContext *context = ClientContext::clientContext;
    const QString command = ns_utils::fillTemplate(
            uR"({"cmd": "start","id": "%1","args": %2,"url": "%3"})",
            {QString::number(m_currentTestId),
             compact(args),
             ns_json::escapedText(context->getParameter(QStringLiteral("onlinetestAnswerUrl")))});
    sendTestCommand(command, QString());
    Q_EMIT onSignal_Callback(m_currentTestId, m_callback, QLatin1String(kStartedNotification));
    reportTestStep(2, 0, QStringLiteral("send_start"), command);
    return m_currentTestId;
}

void WebOnlineTest::stopOnlineTest(int testId, const QString &args)
{
    qCInfo(lcWebOnlineTest).noquote() << "WebOnlineTest::stopOnlineTest" << testId << args;
    if (m_isLecture) {
        // A test the teacher's app started ends there.
        qCInfo(lcWebOnlineTest) << " isLecture:"
                                << "true";
        return;
    }
    if (!isCurrentTeacher())
        return;
    const QString stopArgs = ns_utils::fillTemplate(
            uR"({"reason": "stop_by_teacher", "qoption":%1})",
            {args.isEmpty() ? QStringLiteral("{}") : ns_json::valueOrQuoted(args)});
    const QString command = ns_utils::fillTemplate(uR"({"cmd": "stop","id": "%1","args":%2 })",
                                                   {QString::number(testId), stopArgs});
    qCInfo(lcWebOnlineTest) << " testid: " << testId;
    sendTestCommand(command, QString());
    if (testId == m_currentTestId)
        resetTest();
    reportTestStep(2, 0, QStringLiteral("send_close"), command);
}

void WebOnlineTest::reportOnlineTest(const QString &answer)
{
    qCInfo(lcWebOnlineTest).noquote() << "WebOnlineTest::reportOnlineTest:" << answer;
    const User *self = appcontext::currentUser();
    if (!self || self->isTeacher() || m_currentTestId == -1)
        return;
    // The answer is the page's text: a JSON string, whatever it holds.
    const QString args
            = ns_utils::fillTemplate(uR"({"qid": "%1", "qoption": "%2"})",
                                     {ns_json::escapedText(m_tid), ns_json::escapedText(answer)});
    const QString command = ns_utils::fillTemplate(
            uR"({"cmd": "report","id": "%1", "args":%2, "interactionId":%3 })",
            {QString::number(m_currentTestId), args, QString::number(m_reportInteractionId)});
    // Read before the record goes out: a command may arrive meanwhile.
    const int reportMode = m_reportMode;
    const int reportInteractionId = m_reportInteractionId;
    if (const ClassEntry *entry = appcontext::currentClass()) {
        // To the teacher alone: an empty target would be the whole room.
        if (!entry->teacherId.isEmpty())
            sendTestCommand(command, entry->teacherId);
        if (m_interactionId != -1 && entry->sameCity)
            http_report_answer_result(answer);
        if (DefaultBusinessService *business = ClientContext::clientContext->businessService)
            business->updateOnlineTest(self->token,
                                       {{QStringLiteral("cid"), entry->getClassId()},
                                        {QStringLiteral("ctype"), entry->type},
                                        {QStringLiteral("uid"), self->id},
                                        {QStringLiteral("uname"), self->name},
                                        {QStringLiteral("tid"), m_tid},
                                        {QStringLiteral("option"), answer},
                                        {QStringLiteral("type"), m_type}});
    }
    reportTestStep(reportMode, reportInteractionId, QStringLiteral("send_report"), command);
}

void WebOnlineTest::forceCloseDialog(int testId)
{
    if (!isCurrentTeacher())
        return;
    sendTestCommand(ns_utils::fillTemplate(uR"({"cmd": "closedialog","id": "%1"})",
                                           {QString::number(testId)}),
                    QString());
    if (testId == m_currentTestId)
        resetTest();
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("84"),
                           QStringLiteral("close_onlinetest"),
                           {{QStringLiteral("extra_id"), QString::number(testId)}},
                           QStringLiteral("close_onlinetest"),
                           0);
}

void WebOnlineTest::RegisterTestCallback(const QString &callback)
{
    qCInfo(lcWebOnlineTest).noquote() << "WebOnlineTest::RegisterTestCallback:" << callback;
    if (!isScriptIdentifier(callback)) {
        qCWarning(lcWebOnlineTest) << "WebOnlineTest: refused a callback that is no identifier";
        return;
    }
    m_callback = callback;
    Q_EMIT onSignal_Callback(m_currentTestId, m_callback, QLatin1String(kStartedNotification));
}

void WebOnlineTest::RegisterStopTestCallback(const QString &callback)
{
    qCInfo(lcWebOnlineTest).noquote() << "WebOnlineTest::RegisterStopTestCallback:" << callback;
    if (!isScriptIdentifier(callback)) {
        qCWarning(lcWebOnlineTest) << "WebOnlineTest: refused a callback that is no identifier";
        return;
    }
    m_stopCallback = callback;
}

void WebOnlineTest::runCallback(int testId, const QString &content)
{
    if (testId == m_currentTestId)
        Q_EMIT onSignal_Callback(testId, m_callback, content);
}

void WebOnlineTest::http_report_answer_result(const QString &answer)
{
    const User *self = appcontext::currentUser();
    if (!ClientContext::clientContext || !self)
        return;
    postRecord(QJsonObject{{QStringLiteral("course_type"), kCourseType},
                           {QStringLiteral("type"), kAnswerRecordType},
                           {QStringLiteral("interaction_id"), m_interactionId},
                           {QStringLiteral("student_id"), self->id},
                           {QStringLiteral("student_name"), self->name},
                           {QStringLiteral("answer"), answer}},
               "http_report_answer_result");
}

void WebOnlineTest::http_report_redpacket_result(const QString &reportCommand)
{
    const User *self = appcontext::currentUser();
    if (!ClientContext::clientContext || !self)
        return;
    const QJsonObject command = QJsonDocument::fromJson(reportCommand.toUtf8()).object();
    const QJsonObject args = command.value(QLatin1String("args")).toObject();
    const QString packetType = args.value(QLatin1String("type")).toString();
    int recordType = 0;
    if (packetType == QLatin1String("avg"))
        recordType = kAveragePacketRecordType;
    else if (packetType == QLatin1String("random"))
        recordType = kRandomPacketRecordType;
    else
        return;
    postRecord(QJsonObject{{QStringLiteral("course_type"), kCourseType},
                           {QStringLiteral("type"), recordType},
                           {QStringLiteral("interaction_id"), interactionIdOf(args)},
                           {QStringLiteral("student_id"), self->id.toLongLong()},
                           {QStringLiteral("student_name"), self->name},
                           {QStringLiteral("answer"), command}},
               "http_report_redpacket_result");
}

void WebOnlineTest::postRecord(const QJsonObject &record, const char *logName)
{
    const ClientContext *context = ClientContext::clientContext;
    const User *self = appcontext::currentUser();
    const QUrl url(QStringLiteral("%1/api/interaction/record")
                           .arg(context->getParameter(QStringLiteral("interactionServerUrl"))),
                   QUrl::TolerantMode);
    const QByteArray body = QJsonDocument(record).toJson(QJsonDocument::Indented);
    qCInfo(lcWebOnlineTest).noquote().nospace()
            << "WebOnlineTest::" << logName << " data:" << QString::fromUtf8(body);
    QNetworkRequest request(url);
    // The interaction server takes the token as it is, without a scheme.
    request.setRawHeader("Authorization", self->token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setTransferTimeout(s_recordTimeoutMs);
    // One manager per record; the answer is only logged, so nothing waits
    // for it (a page call that waited could outlive its window).
    auto *network = new QNetworkAccessManager(this);
    QNetworkReply *reply = network->post(request, body);
    const QString name = QLatin1String(logName);
    connect(reply, &QNetworkReply::finished, network, [reply, network, name] {
        qCInfo(lcWebOnlineTest).noquote().nospace()
                << "WebOnlineTest::" << name << " res:" << QString::fromUtf8(reply->readAll());
        if (reply->error() != QNetworkReply::NoError)
            qCWarning(lcWebOnlineTest).noquote()
                    << "WebOnlineTest:" << name << "failed:" << reply->errorString();
        reply->deleteLater();
        network->deleteLater();
    });
}

void WebOnlineTest::StartNormalRedPacket(const QString &command)
{
    sendRedPacketCommand(command, QString());
}

void WebOnlineTest::sendRedPacketCommand(const QString &command, const QString &target)
{
    ImSession *session = ImSession::imSession;
    if (!session)
        return;
    const QString message
            = formatMsgWithCommad(QStringLiteral("redPacket"), command, QStringLiteral("1.0"));
    if (target.isEmpty())
        session->sendStreamMessage(message, QString(), false);
    else
        session->sendSyncMsgToUser(message, target);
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
    const User *self = appcontext::currentUser();
    if (!self)
        return;
    const QJsonObject object = QJsonDocument::fromJson(command.toUtf8()).object();
    const QString cmd = object.value(QLatin1String("cmd")).toString();
    const QString args = compact(object.value(QLatin1String("args")).toObject());
    // A student's answer report is the only command not the teacher's.
    const bool report = cmd == QLatin1String("report");
    if (report ? !fromStudent(senderId) : !fromClassTeacher(senderId)) {
        qCWarning(lcWebOnlineTest).noquote()
                << "WebOnlineTest: online-test command from a sender not allowed dropped:" << cmd
                << senderId;
        return;
    }
    if (self->isStudent())
        receiveAsStudent(cmd, object, args);
    else if (self->isTeacher())
        receiveAsTeacher(cmd, object, args, senderId, command);
}

void WebOnlineTest::receiveAsStudent(const QString &cmd,
                                     const QJsonObject &command,
                                     const QString &args)
{
    const QJsonObject argsObject = command.value(QLatin1String("args")).toObject();
    const int interactionId = interactionIdOf(argsObject);
    const QString whole = compact(command);
    if (cmd == QLatin1String("start")) {
        if (m_currentTestId != -1) {
            Q_EMIT signal_stopTest(m_currentTestId, args);
            resetTest();
        }
        m_currentTestId = testIdOf(command);
        m_tid = Json::getValueString(argsObject.value(QLatin1String("tid")));
        m_type = Json::getValueString(argsObject.value(QLatin1String("type")));
        m_interactionId = interactionId;
        m_reportMode = modeOf(interactionId);
        m_reportInteractionId = interactionId;
        Q_EMIT signal_startTest(
                m_currentTestId, command.value(QLatin1String("url")).toString(), args);
        reportTestStep(modeOf(interactionId), interactionId, QStringLiteral("recv_start"), whole);
    } else if (cmd == QLatin1String("stop")) {
        // Whatever test it names, the one in progress ends.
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
        reportTestStep(modeOf(interactionId), interactionId, QStringLiteral("recv_close"), whole);
    }
}

void WebOnlineTest::receiveAsTeacher(const QString &cmd,
                                     const QJsonObject &command,
                                     const QString &args,
                                     const QString &senderId,
                                     const QString &text)
{
    const QJsonObject argsObject = command.value(QLatin1String("args")).toObject();
    const QString whole = compact(command);
    if (cmd == QLatin1String("report")) {
        receiveReport(command, args, senderId);
    } else if (cmd.isEmpty()) {
        Q_EMIT onSignal_Callback(m_currentTestId, m_callback, text);
    } else if (cmd == QLatin1String("start")) {
        // The teacher's app started a test: the desktop window it replaces
        // closes, then the board opens the app's question.
        Q_EMIT signal_closeDialog_from_web(m_currentTestId, args);
        m_currentTestId = testIdOf(command);
        m_tid = Json::getValueString(argsObject.value(QLatin1String("tid")));
        m_type = Json::getValueString(argsObject.value(QLatin1String("type")));
        m_interactionId = interactionIdOf(argsObject);
        QStringList answers;
        for (const QJsonValue &answer : argsObject.value(QLatin1String("rightAnswer")).toArray())
            answers << answer.toString();
        m_isLecture = true;
        Q_EMIT NotificationCenter::instance()->signal_startTestFromApp(
                m_type, answers.join(QLatin1Char('_')));
        reportTestStep(1, m_interactionId, QStringLiteral("recv_start"), whole);
    } else if (cmd == QLatin1String("closedialog")) {
        // The teacher's app closed its test: the page hears it.
        m_isLecture = false;
        Q_EMIT onSignal_StopTestCallback(m_stopCallback);
        reportTestStep(1, interactionIdOf(argsObject), QStringLiteral("recv_close"), whole);
    }
}

void WebOnlineTest::receiveReport(const QJsonObject &command,
                                  const QString &args,
                                  const QString &senderId)
{
    if (m_currentTestId == -1 || testIdOf(command) != m_currentTestId)
        return;
    const QJsonObject argsObject = command.value(QLatin1String("args")).toObject();
    const int interactionId = interactionIdOf(command);
    qCInfo(lcWebOnlineTest) << "report interactionId:" << interactionId
                            << " test_id:" << m_currentTestId;
    if (Json::getValueString(argsObject.value(QLatin1String("qid"))) != m_tid)
        return;
    Q_EMIT onSignal_Callback(m_currentTestId, m_callback, args);
    const QJsonObject answer = answerOf(argsObject.value(QLatin1String("qoption")));
    reportTestStep(
            modeOf(interactionId), interactionId, QStringLiteral("recv_report"), compact(command));
    if (!answer.value(QLatin1String("result")).toBool(false))
        return;
    const QJsonValue userId = answer.value(QLatin1String("userid"));
    const QJsonValue score = answer.value(QLatin1String("score"));
    const QString student = userId.isString() ? userId.toString() : QString();
    // A student earns the reward for its own answer only.
    if (student.isEmpty() || student != senderId) {
        qCWarning(lcWebOnlineTest).noquote()
                << "WebOnlineTest: no reward for" << student << "reported by" << senderId;
        return;
    }
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = appcontext::currentClass();
    const User *self = appcontext::currentUser();
    if (!entry || !self || !context->businessService)
        return;
    context->businessService->sendClassReward(entry->getClassId(),
                                              self->token,
                                              {student},
                                              score.isString() ? score.toString().toInt() : 0,
                                              false);
}

void WebOnlineTest::resetTest()
{
    m_currentTestId = -1;
    m_callback.clear();
    m_stopCallback.clear();
    m_tid.clear();
    m_type.clear();
}
