#include "businessreplies.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackimsession.h"
#include "reportrecorder.h"
#include "webpagesupport.h"

#include "adapter/webonlinetest/webonlinetest.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/cef-web-adapter/cef_web_online_test_adapter.h"
#include "notificationcenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kTeacher = QStringLiteral("700");
const QString kStudent = QStringLiteral("801");
const QString kToken = QStringLiteral("secret-token-81");
const QString kRecordPath = QStringLiteral("/api/interaction/record");
const QString kResultPath = QStringLiteral("/question/result");
const QString kRecordReply = QStringLiteral("{\"code\":0,\"msg\":\"kept\"}");

QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

/*
 * The online-test controller and its page bridge, on both sides of a test:
 * what the teacher's page starts and stops, what a student hears and
 * answers, the reward a report earns, the records the interaction server
 * gets, and the red packets' split and snatch. The business and the
 * interaction server are one HTTP server on the loopback; the in-class
 * session records what is sent; pages are recording views.
 */
class tst_WebOnlineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void teacherStartsAndStopsTests();
    void pageArgumentsAreRefusedOrEscaped();
    void studentFollowsTheTeacher();
    void studentAnswerGoesOut_data();
    void studentAnswerGoesOut();
    void recordWaitsForNothing();
    void reportEarnsItsReward_data();
    void reportEarnsItsReward();
    void teacherAppStartsAndCloses();
    void bridgesRunTheNotifications();
    void redPacketSplits_data();
    void redPacketSplits();
    void snatchRecords_data();
    void snatchRecords();

private:
    void enter(const QString &role, bool sameCity = false);
    CefWebOnlineTestAdapter *addBridge();
    // The command texts the session was asked to send (any path), with
    // their targets.
    QList<QPair<QString, QString>> sentCommands(const char *api) const;
    QList<HttpServer::Request> requestsOf(const QString &path);

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<WebOnlineTest> m_test;
    std::vector<std::unique_ptr<RecordingView>> m_views;
};

void tst_WebOnlineTest::initTestCase()
{
    QVERIFY(m_loopback.listen());
    HttpServer &server = m_loopback.server();
    server.route(kRecordPath, 200, kRecordReply.toUtf8());
    server.route(kResultPath, 200, BusinessReplies::ok({}));
    server.setFallback([](const HttpServer::Request &request) {
        // The reward: the business server's answer in its form.
        if (request.path.endsWith(QLatin1String("/new/award")))
            return BusinessReplies::response(R"({"status":"ok","data":[]})");
        return BusinessReplies::response("not found", 404);
    });
}

void tst_WebOnlineTest::init()
{
    m_context = m_loopback.reset();
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    m_session->inclassOpen = true;
    ImSession::imSession = m_session.get();
    m_test = std::make_unique<WebOnlineTest>();
}

void tst_WebOnlineTest::cleanup()
{
    m_views.clear();
    m_test.reset();
    ImSession::imSession = nullptr;
    m_session.reset();
}

void tst_WebOnlineTest::enter(const QString &role, bool sameCity)
{
    const QString self = role == QLatin1String("teacher") ? kTeacher : kStudent;
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"%1","name":"Zoë \"Z\"","type":"%2","token":"%3"})")
                    .arg(self, role, kToken));
    m_context->currentUser->token = kToken;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c9","roomid":"c9"})"));
    m_context->currentClass->setParent(m_context);
    m_context->currentClass->teacherId = kTeacher;
    m_context->currentClass->type = QStringLiteral("4");
    m_context->currentClass->sameCity = sameCity;
    m_context->setParameter(QStringLiteral("interactionServerUrl"),
                            m_loopback.server().url().toString());
    m_context->setParameter(QStringLiteral("onlinetestAnswerUrl"),
                            QStringLiteral("http://127.0.0.1/answer?x=\"1\""));
}

CefWebOnlineTestAdapter *tst_WebOnlineTest::addBridge()
{
    m_views.push_back(std::make_unique<RecordingView>());
    return new CefWebOnlineTestAdapter(
            m_test.get(), m_views.back().get(), QStringLiteral("webAdapter"));
}

QList<QPair<QString, QString>> tst_WebOnlineTest::sentCommands(const char *api) const
{
    QList<QPair<QString, QString>> found;
    for (const LoopbackImSession::Message &message : m_session->messages) {
        const QString command
                = LoopbackImSession::commandTextOf(message.message, QLatin1String(api));
        if (!command.isEmpty())
            found.append({command, message.target});
    }
    return found;
}

QList<HttpServer::Request> tst_WebOnlineTest::requestsOf(const QString &path)
{
    return m_loopback.server().requests(path);
}

void tst_WebOnlineTest::teacherStartsAndStopsTests()
{
    enter(QStringLiteral("teacher"));
    CefWebOnlineTestAdapter *page = addBridge();
    RecordingView *view = m_views.back().get();
    ReportRecorder reports;

    page->RegisterTestCallback(QStringLiteral("onTest"));
    // Before any test the page hears the notification for test -1.
    QCOMPARE(view->scripts, QStringList{R"(try{onTest(-1, {"notify":"started"})}catch(e){})"});

    const QString question = QStringLiteral(R"({"tid":"q7","type":"single","interactionId":0})");
    const int first = m_test->startOnlineTest(question, QStringLiteral("onTest"));
    QVERIFY(first > 0);
    QCOMPARE(m_test->currentTestId(), first);
    page->startOnlineTest(question, QStringLiteral("onTest"));
    const int second = m_test->currentTestId();
    QCOMPARE(second, first + 1);

    // The second start stops the first for the room, then starts the next.
    const QString url = QStringLiteral(R"(http:\/\/127.0.0.1\/answer?x=\"1\")");
    const QString startTemplate
            = QStringLiteral(R"({"cmd": "start","id": "%1","args": %2,"url": "%3"})");
    const QString args = compact(objectOf(question));
    QCOMPARE(sentCommands("onlineTest"),
             (QList<QPair<QString, QString>>{
                     {startTemplate.arg(QString::number(first), args, url), QString()},
                     {QStringLiteral(R"({"cmd": "stop","id": "%1","args":{"reason": )"
                                     R"("stop_by_teacher", "qoption":{}} })")
                              .arg(first),
                      QString()},
                     {startTemplate.arg(QString::number(second), args, url), QString()}}));
    QCOMPARE(view->scripts.last(),
             QStringLiteral(R"(try{onTest(%1, {"notify":"started"})}catch(e){})").arg(second));
    QCOMPARE(interactionReports(reports, "send_start").size(), 2);
    QCOMPARE(interactionReports(reports, "send_start").at(0),
             (QVariantList{2,
                           "xz_interaction",
                           "send_start",
                           "0",
                           startTemplate.arg(QString::number(first), args, url),
                           "success"}));

    // The page's stop with its answer options ends the test; a later stop
    // of an old id still goes out.
    m_session->messages.clear();
    page->stopOnlineTestV2(second, QStringLiteral(R"({"right":["A"]})"));
    QCOMPARE(m_test->currentTestId(), -1);
    page->stopOnlineTest(first);
    const auto stops = sentCommands("onlineTest");
    QCOMPARE(stops.size(), 2);
    QCOMPARE(objectOf(stops.at(0).first).value("args").toObject(),
             (QJsonObject{{"reason", "stop_by_teacher"},
                          {"qoption", QJsonObject{{"right", QJsonArray{"A"}}}}}));
    QCOMPARE(objectOf(stops.at(1).first).value("id").toString(), QString::number(first));
    QCOMPARE(interactionReports(reports, "send_close").size(), 3);

    // A student's client starts nothing.
    m_session->messages.clear();
    m_context->currentUser->type = QStringLiteral("student");
    QCOMPARE(m_test->startOnlineTest(question, QStringLiteral("onTest")), -1);
    m_test->stopOnlineTest(first, QString());
    QVERIFY(m_session->messages.isEmpty());
}

void tst_WebOnlineTest::pageArgumentsAreRefusedOrEscaped()
{
    enter(QStringLiteral("teacher"));
    // A question that is no JSON object never reaches the students.
    QCOMPARE(m_test->startOnlineTest(QStringLiteral(R"("x"}, "evil": {)"), QString()), -1);
    QCOMPARE(m_test->startOnlineTest(QStringLiteral("[1]"), QString()), -1);
    QVERIFY(m_session->messages.isEmpty());

    // Stop options that are no JSON stay one string.
    const int id = m_test->startOnlineTest(QStringLiteral("{}"), QString());
    m_session->messages.clear();
    const QString options = QStringLiteral(R"(1}, "reason": "forged)");
    m_test->stopOnlineTest(id, options);
    const QJsonObject stop = objectOf(sentCommands("onlineTest").value(0).first);
    QCOMPARE(stop.value("args").toObject(),
             (QJsonObject{{"reason", "stop_by_teacher"}, {"qoption", options}}));
}

void tst_WebOnlineTest::studentFollowsTheTeacher()
{
    enter(QStringLiteral("student"));
    ReportRecorder reports;
    QSignalSpy started(m_test.get(), &WebOnlineTest::signal_startTest);
    QSignalSpy stopped(m_test.get(), &WebOnlineTest::signal_stopTest);
    QSignalSpy closing(m_test.get(), &WebOnlineTest::signal_delayCloseDialog);
    const auto receive = [this](const QJsonObject &command, const QString &sender = kTeacher) {
        m_test->onRecivedOnlineTestCmd(compact(command), QStringLiteral("1.0"), sender);
    };

    // "closedialog" with no test running is still reported.
    const QJsonObject close{{"cmd", "closedialog"}, {"id", "-1"}};
    receive(close);
    QVERIFY(closing.isEmpty());
    QCOMPARE(interactionReports(reports, "recv_close"),
             (QList<QVariantList>{
                     {2, "xz_interaction", "recv_close", "0", compact(close), "success"}}));

    const QJsonObject firstArgs{{"tid", "q1"}, {"interactionId", 12}};
    receive({{"cmd", "start"}, {"id", "3"}, {"args", firstArgs}, {"url", "http://a/t"}});
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.at(0), (QVariantList{3, "http://a/t", compact(firstArgs)}));
    QCOMPARE(interactionReports(reports, "recv_start").value(0).mid(0, 4),
             (QVariantList{1, "xz_interaction", "recv_start", "12"}));

    // A new start stops the old test with the new args first.
    const QJsonObject secondArgs{{"tid", "q2"}};
    receive({{"cmd", "start"}, {"id", "4"}, {"args", secondArgs}});
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(stopped.at(0), (QVariantList{3, compact(secondArgs)}));
    QCOMPARE(started.size(), 2);
    QCOMPARE(started.at(1).at(0).toInt(), 4);

    // Anyone but the teacher is not obeyed.
    receive({{"cmd", "stop"}, {"id", "4"}}, QStringLiteral("802"));
    QCOMPARE(m_test->currentTestId(), 4);

    // A stop naming another test stops the current one all the same.
    receive({{"cmd", "stop"}, {"id", "99"}});
    QCOMPARE(stopped.size(), 2);
    QCOMPARE(stopped.at(1).at(0).toInt(), 4);
    QCOMPARE(m_test->currentTestId(), -1);

    receive({{"cmd", "start"}, {"id", 5}, {"args", QJsonObject()}});
    receive(close);
    QCOMPARE(closing.size(), 1);
    QCOMPARE(closing.at(0).at(0).toInt(), 5);
    QCOMPARE(m_test->currentTestId(), -1);
}

void tst_WebOnlineTest::studentAnswerGoesOut_data()
{
    QTest::addColumn<bool>("sameCity");
    QTest::newRow("same-city-class") << true;
    QTest::newRow("other-class") << false;
}

void tst_WebOnlineTest::studentAnswerGoesOut()
{
    QFETCH(bool, sameCity);
    enter(QStringLiteral("student"), sameCity);
    CefWebOnlineTestAdapter *page = addBridge();
    ReportRecorder reports;
    LogCapture log;
    m_test->onRecivedOnlineTestCmd(
            compact({{"cmd", "start"},
                     {"id", "6"},
                     {"args",
                      QJsonObject{{"tid", "q6"}, {"type", "multi"}, {"interactionId", 31}}}}),
            QStringLiteral("1.0"),
            kTeacher);

    // An answer that would close the string and add members stays one text.
    const QString answer = QStringLiteral(R"({'result':true}", "qid": "forged", "x": "ü)");
    page->reportOnlineTest(answer);
    const auto sent = sentCommands("onlineTest");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).second, kTeacher);
    const QJsonObject report = objectOf(sent.at(0).first);
    QCOMPARE(report,
             (QJsonObject{{"cmd", "report"},
                          {"id", "6"},
                          {"args", QJsonObject{{"qid", "q6"}, {"qoption", answer}}},
                          {"interactionId", 31}}));
    QCOMPARE(interactionReports(reports, "send_report"),
             (QList<QVariantList>{
                     {1, "xz_interaction", "send_report", "31", sent.at(0).first, "success"}}));

    // The question result goes to the business server.
    QTRY_COMPARE(requestsOf(kResultPath).size(), 1);
    const HttpServer::Request result = requestsOf(kResultPath).at(0);
    QCOMPARE(BusinessReplies::field(result, "cid"), QStringLiteral("c9"));
    QCOMPARE(BusinessReplies::field(result, "ctype"), QStringLiteral("4"));
    QCOMPARE(BusinessReplies::field(result, "uid"), kStudent);
    QCOMPARE(BusinessReplies::field(result, "tid"), QStringLiteral("q6"));
    QCOMPARE(BusinessReplies::field(result, "type"), QStringLiteral("multi"));
    QCOMPARE(BusinessReplies::field(result, "option"), answer);

    // The answer record, for a same-city class only.
    if (!sameCity) {
        QTest::qWait(0);
        QVERIFY(requestsOf(kRecordPath).isEmpty());
        return;
    }
    QTRY_VERIFY(log.contains("WebOnlineTest::http_report_answer_result res:" + kRecordReply));
    const QList<HttpServer::Request> records = requestsOf(kRecordPath);
    QCOMPARE(records.size(), 1);
    const HttpServer::Request &record = records.at(0);
    QCOMPARE(record.method, QByteArray("POST"));
    QCOMPARE(record.headers.value("authorization"), kToken.toUtf8());
    QCOMPARE(record.headers.value("content-type"), QByteArray("application/json"));
    QVERIFY(record.body.contains("\n    \"answer\""));
    QCOMPARE(QJsonDocument::fromJson(record.body).object(),
             (QJsonObject{{"course_type", 1},
                          {"type", 3},
                          {"interaction_id", 31},
                          {"student_id", kStudent},
                          {"student_name", "Zoë \"Z\""},
                          {"answer", answer}}));
    QVERIFY(log.contains("WebOnlineTest::http_report_answer_result data:"
                         + QString::fromUtf8(record.body)));
    QVERIFY(!log.contains(kToken));
}

void tst_WebOnlineTest::recordWaitsForNothing()
{
    // A server that never answers in time: the call returns at once and the
    // request ends as a failure; the controller may go meanwhile.
    enter(QStringLiteral("student"), true);
    HttpServer slow;
    QVERIFY(slow.listen());
    slow.route(kRecordPath, [](const HttpServer::Request &) {
        return BusinessReplies::response("{}", 200, 5000);
    });
    m_context->setParameter(QStringLiteral("interactionServerUrl"), slow.url().toString());
    WebOnlineTest::setRecordTimeoutMs(200);
    LogCapture log;
    m_test->http_report_answer_result(QStringLiteral("A"));
    QVERIFY(log.contains("WebOnlineTest::http_report_answer_result data:"));
    QVERIFY(!log.contains("WebOnlineTest::http_report_answer_result res:"));
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("WebOnlineTest: http_report_answer_result failed:"),
                             20000);
    QCOMPARE(slow.requests(kRecordPath).size(), 1);

    m_test->http_report_answer_result(QStringLiteral("B"));
    m_test.reset();
    WebOnlineTest::setRecordTimeoutMs(30000);
}

void tst_WebOnlineTest::reportEarnsItsReward_data()
{
    QTest::addColumn<QString>("qid");
    QTest::addColumn<QString>("testId");
    QTest::addColumn<QString>("qoption");
    QTest::addColumn<bool>("heardByPage");
    // -1: no reward asked for.
    QTest::addColumn<int>("reward");

    const QString own = QStringLiteral("{'result':true,'userid':'%1','score':'3'}").arg(kStudent);
    QTest::newRow("own-answer") << "q1"
                                << "current" << own << true << 3;
    QTest::newRow("numeric-score")
            << "q1"
            << "current" << QStringLiteral("{'result':true,'userid':'%1','score':3}").arg(kStudent)
            << true << 0;
    QTest::newRow("another-student") << "q1"
                                     << "current"
                                     << "{'result':true,'userid':'802','score':'3'}" << true << -1;
    QTest::newRow("wrong-answer")
            << "q1"
            << "current"
            << QStringLiteral("{'result':false,'userid':'%1','score':'3'}").arg(kStudent) << true
            << -1;
    QTest::newRow("not-an-object") << "q1"
                                   << "current"
                                   << "true" << true << -1;
    QTest::newRow("other-question") << "q0"
                                    << "current" << own << false << -1;
    QTest::newRow("older-test") << "q1"
                                << "older" << own << false << -1;
}

void tst_WebOnlineTest::reportEarnsItsReward()
{
    QFETCH(QString, qid);
    QFETCH(QString, testId);
    QFETCH(QString, qoption);
    QFETCH(bool, heardByPage);
    QFETCH(int, reward);
    enter(QStringLiteral("teacher"));
    const int id
            = m_test->startOnlineTest(QStringLiteral(R"({"tid":"q1"})"), QStringLiteral("onTest"));
    QSignalSpy heard(m_test.get(), &WebOnlineTest::onSignal_Callback);
    ReportRecorder reports;

    const QJsonObject args{{"qid", qid}, {"qoption", qoption}};
    const QString report = compact({{"cmd", "report"},
                                    {"id", QString::number(testId == "older" ? id - 1 : id)},
                                    {"args", args},
                                    {"interactionId", 0}});
    m_test->onRecivedOnlineTestCmd(report, QStringLiteral("1.0"), kStudent);
    QCOMPARE(heard.size(), heardByPage ? 1 : 0);
    if (heardByPage) {
        QCOMPARE(heard.at(0), (QVariantList{id, "onTest", compact(args)}));
        QCOMPARE(interactionReports(reports, "recv_report").size(), 1);
    }
    if (reward < 0) {
        QTest::qWait(50);
        QVERIFY(reports.arguments("DefaultBusinessService::sendClassReward").isEmpty());
        for (const HttpServer::Request &request : m_loopback.server().requests())
            QVERIFY(!request.path.endsWith(QLatin1String("/new/award")));
        return;
    }
    QList<HttpServer::Request> awards;
    QTRY_VERIFY([&] {
        awards.clear();
        for (const HttpServer::Request &request : m_loopback.server().requests()) {
            if (request.path.endsWith(QLatin1String("/new/award")))
                awards << request;
        }
        return awards.size() == 1;
    }());
    QVERIFY(awards.at(0).path.contains(QLatin1String("c9")));
    QCOMPARE(BusinessReplies::field(awards.at(0), "target_id"), kStudent);
    QCOMPARE(BusinessReplies::field(awards.at(0), "award_num"), QString::number(reward));
}

void tst_WebOnlineTest::teacherAppStartsAndCloses()
{
    enter(QStringLiteral("teacher"));
    CefWebOnlineTestAdapter *page = addBridge();
    RecordingView *view = m_views.back().get();
    page->RegisterStopTestCallback(QStringLiteral("onStopped"));
    ReportRecorder reports;
    QSignalSpy fromApp(NotificationCenter::instance(),
                       &NotificationCenter::signal_startTestFromApp);
    QSignalSpy desktopCloses(m_test.get(), &WebOnlineTest::signal_closeDialog_from_web);

    m_test->onRecivedOnlineTestCmd(compact({{"cmd", "start"},
                                            {"id", "9"},
                                            {"args",
                                             QJsonObject{{"type", "choice"},
                                                         {"interactionId", 4},
                                                         {"rightAnswer", QJsonArray{"A", "C"}}}}}),
                                   QStringLiteral("1.0"),
                                   kTeacher);
    QCOMPARE(desktopCloses.size(), 1);
    QCOMPARE(fromApp.size(), 1);
    QCOMPARE(fromApp.at(0), (QVariantList{"choice", "A_C"}));
    QCOMPARE(interactionReports(reports, "recv_start").value(0).mid(0, 4),
             (QVariantList{1, "xz_interaction", "recv_start", "4"}));

    // The app's test is not the desktop page's to stop.
    m_session->messages.clear();
    page->stopOnlineTest(9);
    QVERIFY(m_session->messages.isEmpty());

    // The app closes it: the page's stop callback runs.
    view->scripts.clear();
    m_test->onRecivedOnlineTestCmd(
            compact({{"cmd", "closedialog"}, {"id", "9"}}), QStringLiteral("1.0"), kTeacher);
    QCOMPARE(view->scripts, QStringList{"try{onStopped()}catch(e){}"});
    QCOMPARE(interactionReports(reports, "recv_close").size(), 1);

    // The desktop window closing tells the students, with its user report.
    m_test->forceCloseDialog(5);
    QCOMPARE(sentCommands("onlineTest").value(0).first,
             QStringLiteral(R"({"cmd": "closedialog","id": "5"})"));
    const QList<QVariantList> closes = reports.arguments(QStringLiteral("ReportUserOptWithParas"));
    QCOMPARE(closes.size(), 1);
    QCOMPARE(closes.at(0).value(1).toString(), QStringLiteral("84"));
    using Params = QMap<QString, QString>;
    QCOMPARE(closes.at(0).value(3).value<Params>(), (Params{{"extra_id", "5"}}));
}

void tst_WebOnlineTest::bridgesRunTheNotifications()
{
    enter(QStringLiteral("teacher"));
    CefWebOnlineTestAdapter *window = addBridge();
    addBridge();
    window->RegisterTestCallback(QStringLiteral("onTest"));
    const int id = m_test->startOnlineTest(QStringLiteral("{}"), QStringLiteral("onTest"));
    for (const auto &view : m_views)
        view->scripts.clear();

    // A received command without "cmd", as it came; text that is no JSON
    // as a string; a name that is no identifier is never called.
    m_test->onRecivedOnlineTestCmd(
            QStringLiteral(R"({"note":"hi"})"), QStringLiteral("1.0"), kTeacher);
    m_test->runCallback(id, QStringLiteral("1);alert(2"));
    m_test->runCallback(id + 1, QStringLiteral("{}"));
    const QStringList expected{
            QStringLiteral(R"(try{onTest(%1, {"note":"hi"})}catch(e){})").arg(id),
            QStringLiteral(R"(try{onTest(%1, "1);alert(2")}catch(e){})").arg(id)};
    for (const auto &view : m_views)
        QCOMPARE(view->scripts, expected);
    window->RegisterTestCallback(QStringLiteral("x;alert(1)"));
    QCOMPARE(m_views.front()->scripts, expected);

    // Nobody online: "0"; a controller gone leaves the bridge harmless.
    QCOMPARE(window->GetOnlineStudentCount(), QStringLiteral("0"));
    m_test.reset();
    m_session->messages.clear();
    window->startOnlineTest(QStringLiteral("{}"), QStringLiteral("onTest"));
    window->reportOnlineTest(QStringLiteral("A"));
    window->RegisterTestCallback(QStringLiteral("onTest"));
    QVERIFY(m_session->messages.isEmpty());
    QCOMPARE(window->GetOnlineStudentCount(), QStringLiteral("0"));
}

void tst_WebOnlineTest::redPacketSplits_data()
{
    QTest::addColumn<QString>("packet");
    QTest::addColumn<int>("students");
    // null: nothing sent.
    QTest::addColumn<QJsonValue>("diamonds");

    QTest::newRow("avg-10-over-3") << R"({"packetType":"avg","totalScore":10,"bgName":"Go"})" << 3
                                   << QJsonValue(QJsonArray{3, 3, 3});
    QTest::newRow("random-2-over-3")
            << R"({"packetType":"random","totalScore":"2"})" << 3 << QJsonValue(QJsonArray{});
    QTest::newRow("random-1-over-1")
            << R"({"packetType":"random","totalScore":1})" << 1 << QJsonValue(QJsonArray{1});
    QTest::newRow("other-type") << R"({"packetType":"big","totalScore":9})" << 2
                                << QJsonValue(QJsonArray{});
    QTest::newRow("nobody-online")
            << R"({"packetType":"avg","totalScore":10})" << 0 << QJsonValue();
}

void tst_WebOnlineTest::redPacketSplits()
{
    QFETCH(QString, packet);
    QFETCH(int, students);
    QFETCH(QJsonValue, diamonds);
    enter(QStringLiteral("teacher"));
    QStringList ids;
    for (int i = 0; i < students; ++i) {
        const QString id = QString::number(900 + i);
        UserManager::soleInstance->addUser(
                QStringLiteral(R"({"id":"%1","name":"S","type":"student"})").arg(id));
        UserManager::soleInstance->getUserState(id)->setOnline(true);
        ids << id;
    }
    CefWebOnlineTestAdapter *page = addBridge();
    ReportRecorder reports;
    page->StartNormalRedPacket(packet);

    const QList<LoopbackImSession::Message> sent = m_session->messages;
    if (diamonds.isNull()) {
        QVERIFY(sent.isEmpty());
        QVERIFY(interactionReports(reports, "send_start").isEmpty());
        return;
    }
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).target, QString());
    const QJsonObject start
            = objectOf(LoopbackImSession::commandTextOf(sent.at(0).message, "redPacket"));
    const QJsonObject args = start.value("args").toObject();
    QCOMPARE(args.value("actorId").toString(), kTeacher);
    QJsonArray amounts;
    for (const QJsonValue &share : args.value("studentDiamondList").toArray()) {
        QVERIFY(ids.contains(share.toObject().value("studentId").toString()));
        amounts.append(share.toObject().value("diamond"));
    }
    QCOMPARE(QJsonValue(amounts), diamonds);
    QCOMPARE(interactionReports(reports, "send_start").size(), 1);
}

void tst_WebOnlineTest::snatchRecords_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("interactionId");
    // 0: no record.
    QTest::addColumn<int>("recordType");

    QTest::newRow("no-interaction") << "avg" << 0 << 0;
    QTest::newRow("avg") << "avg" << 8 << 5;
    QTest::newRow("random") << "random" << 8 << 4;
    QTest::newRow("other-type") << "big" << 8 << 0;
}

void tst_WebOnlineTest::snatchRecords()
{
    QFETCH(QString, type);
    QFETCH(int, interactionId);
    QFETCH(int, recordType);
    enter(QStringLiteral("student"));
    CefWebOnlineTestAdapter *page = addBridge();
    ReportRecorder reports;
    LogCapture log;

    page->SnatchRedPacket(compact({{"interactionId", interactionId},
                                   {"type", type},
                                   {"diamondNum", 6},
                                   {"mode", 1},
                                   {"studentAvatarUrl", "http://a/p.png"}}));
    // The page call returns before any answer: report and beacon are out.
    const QList<LoopbackImSession::Message> sent = m_session->messages;
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).target, kTeacher);
    const QString command = LoopbackImSession::commandTextOf(sent.at(0).message, "redPacket");
    QCOMPARE(objectOf(command).value("cmd").toString(), QStringLiteral("reportRP"));
    QCOMPARE(interactionReports(reports, "send_report").value(0).mid(0, 4),
             (QVariantList{1, "redpk_interaction", "send_report", QString::number(interactionId)}));
    if (!recordType) {
        QTest::qWait(50);
        QVERIFY(requestsOf(kRecordPath).isEmpty());
        return;
    }
    QTRY_VERIFY(log.contains("WebOnlineTest::http_report_redpacket_result res:" + kRecordReply));
    const HttpServer::Request record = requestsOf(kRecordPath).value(0);
    QCOMPARE(record.headers.value("authorization"), kToken.toUtf8());
    QCOMPARE(QJsonDocument::fromJson(record.body).object(),
             (QJsonObject{{"course_type", 1},
                          {"type", recordType},
                          {"interaction_id", interactionId},
                          {"student_id", kStudent.toInt()},
                          {"student_name", "Zoë \"Z\""},
                          {"answer", objectOf(command)}}));

    // The interaction page's stop without an id passes "0".
    m_views.back()->scripts.clear();
    page->setRedPacketParam(compact(
            {{"cmd", "stopInteraction"}, {"data", QJsonObject{{"interactionName", "redPacket"}}}}));
    QCOMPARE(
            m_views.back()->scripts,
            QStringList{
                    R"(interaction.stopInteraction({"interactionId":"0","interactionName":"redPacket"}))"});
}

QTEST_MAIN(tst_WebOnlineTest)
#include "tst_webonlinetest.moc"
