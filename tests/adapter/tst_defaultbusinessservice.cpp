#include "adapter/asyncnetworkcallback.h"
#include "adapter/defaultbusinessservice.h"
#include "businessreplies.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/user.h"
#include "testenvironment.h"
#include "utils/utility.h"

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

const QString kToken = QStringLiteral("tok-SECRET");
const QByteArray kSignKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
const QString kParams = QStringLiteral(
        "app_id=1001&client_type=windows&lang=ch&user_id=42&user_type=student&version=3.2.1");
const QString kSignWithoutKey = QStringLiteral("acf23c3d3220c420445e10f59222bb5e");
const QString kSignWithKey = QStringLiteral("6ecb3d5733527aac30f1e61a9f66bfec");
const int kSilentMs = 10 * 60 * 1000;

// A loopback port nobody listens on.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Receives the member count through a slot named as a string.
class MemberCountReceiver : public QObject
{
    Q_OBJECT

public:
    int calls = 0;
    int count = -1;
    int type = -1;
    qint64 contextId = 0;

public Q_SLOTS:
    void onCount(std::shared_ptr<RoomMemberCountResult> result, qint64 id)
    {
        ++calls;
        count = result->count;
        type = result->type;
        contextId = id;
    }
};

} // namespace

// The business client's request frame against a server on the loopback.
class tst_DefaultBusinessService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void postFormAndToken_data();
    void postFormAndToken();
    void signature_data();
    void signature();
    void traceId();
    void timeOutReplacesManagerAndAbortsItsRequests_data();
    void timeOutReplacesManagerAndAbortsItsRequests();
    void nestedTimeOutLeavesOuterReplyReadable();
    void serviceGoneDuringWait();
    void exitingAppEndsWait_data();
    void exitingAppEndsWait();
    void replyStatus_data();
    void replyStatus();
    void syncRequestGet_data();
    void syncRequestGet();
    void getWithCallback_data();
    void getWithCallback();
    void destroyedCallbackGetsNothing();
    void roomMemberCount_data();
    void roomMemberCount();
    void lightWeightFields_data();
    void lightWeightFields();
    void pathSegment_data();
    void pathSegment();

private:
    QString serverUrl(const QString &path) const { return m_server.url(path).toString(); }
    QNetworkAccessManager *manager() const
    {
        return m_service->findChild<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly);
    }

    HttpServer m_server;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<ClientContext> m_context;
    DefaultBusinessService *m_service = nullptr;
    QStringList m_signatures;
};

void tst_DefaultBusinessService::initTestCase()
{
    m_log = std::make_unique<LogCapture>();
    TestEnvironment::writeResource(QStringLiteral("sign.key"), kSignKey);
    QVERIFY(m_server.listen());
    m_server.route("/x", 200, "{}");
    m_server.route("/body", 200, "payload", "text/plain");
    m_server.route("/text", 200, " a b\n", "text/plain");
    m_server.route("/nul", 200, QByteArray("a b\0cd", 6), "text/plain");
    m_server.route("/silent", [](const HttpServer::Request &) {
        HttpServer::Response response;
        response.delayMs = kSilentMs;
        return response;
    });
    m_server.route("/record", 200, R"({"status":"ok","message":"m","time":"2024-01-02 03:04:05"})");
    m_server.route("/refused", 200, R"({"status":"no","message":"busy"})");
    m_server.route("/quillmoor/class/info",
                   200,
                   R"({"status":"ok","message":"","time":"2024-01-02 03:04:05","data":12})");
}

void tst_DefaultBusinessService::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->clientVersion = QStringLiteral("3.2.1");
    m_context->setParameter(QStringLiteral("businessServerUrl"), serverUrl(QString()));
    m_service = new DefaultBusinessService(m_context.get());
    m_server.clearRequests();
}

void tst_DefaultBusinessService::cleanup()
{
    gExit = false;
    m_context.reset();
    ClientContext::clientContext = nullptr;
}

void tst_DefaultBusinessService::cleanupTestCase()
{
    // No token, signature or key reached a log line in the whole run.
    QStringList secrets = m_signatures;
    secrets << kToken << QString::fromLatin1(kSignKey);
    for (const QString &message : m_log->messages()) {
        for (const QString &secret : qAsConst(secrets))
            QVERIFY2(!message.contains(secret), qPrintable(message));
    }
    m_log.reset();
}

void tst_DefaultBusinessService::postFormAndToken_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("authorization");

    QTest::newRow("path-bearer") << "path" << kToken << "Bearer " + kToken.toUtf8();
    QTest::newRow("path-no-token") << "path" << QString() << QByteArray();
    QTest::newRow("host-bearer") << "host" << kToken << "Bearer " + kToken.toUtf8();
    QTest::newRow("host-no-token") << "host" << QString() << QByteArray();
    QTest::newRow("saas-token-as-is") << "saas" << kToken << kToken.toUtf8();
    QTest::newRow("saas-no-token") << "saas" << QString() << QByteArray();
}

void tst_DefaultBusinessService::postFormAndToken()
{
    QFETCH(QString, kind);
    QFETCH(QString, token);
    QFETCH(QByteArray, authorization);
    // A token in a query must not reach the log with the URL.
    const QString url = serverUrl("/x") + "?token=" + kToken;
    QNetworkRequest request = kind == "path"   ? m_service->createRequest("/x", token)
                              : kind == "host" ? m_service->createRequestWithHost(url, token)
                                               : m_service->createSaaSRequestWithHost(url, token);
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    DefaultBusinessService::addPostPara(form, "a", "1");
    DefaultBusinessService::addPostPara(form, "b", "zwei two");

    std::unique_ptr<QNetworkReply> reply(m_service->syncPost(request, form, 20));

    QVERIFY(reply);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    const QList<HttpServer::Request> requests = m_server.requests("/x");
    QCOMPARE(requests.size(), 1);
    const HttpServer::Request &received = requests.first();
    QCOMPARE(received.method, QByteArray("POST"));
    QCOMPARE(received.headers.contains("authorization"), !authorization.isEmpty());
    QCOMPARE(received.headers.value("authorization"), authorization);
    const QList<HttpServer::FormPart> parts = HttpServer::formParts(received);
    QCOMPARE(parts.size(), 3);
    const QList<QByteArray> names = {"a", "b", "trace_id"};
    for (int n = 0; n < parts.size(); ++n) {
        QCOMPARE(parts.at(n).headers.value("content-disposition"),
                 "form-data; name=\"" + names.at(n) + "\"");
        QVERIFY(!parts.at(n).headers.contains("content-type"));
    }
    QCOMPARE(parts.at(1).body, QByteArray("zwei two"));
    QVERIFY(m_log->contains(kind == "path" ? "DefaultBusinessService::createRequest:"
                                           : "RequestWithHost:" + serverUrl("/x")));
}

void tst_DefaultBusinessService::signature_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("sign");

    QTest::newRow("capitalised") << "Online" << kSignWithoutKey;
    QTest::newRow("empty") << "" << kSignWithoutKey;
    QTest::newRow("unknown") << "production" << kSignWithoutKey;
    QTest::newRow("online") << "online" << kSignWithKey;
    QTest::newRow("develop") << "develop" << kSignWithKey;
    QTest::newRow("test") << "test" << kSignWithKey;
    QTest::newRow("preonline") << "preonline" << kSignWithKey;
}

void tst_DefaultBusinessService::signature()
{
    QFETCH(QString, environment);
    QFETCH(QString, sign);
    m_context->setParameter("evniornment", environment);

    QCOMPARE(computeMD5(kParams), QStringLiteral("7ebe2bec09ef9d26d7e4147f42390cc9"));
    QCOMPARE(m_service->buildRequestSign(kParams), sign);
    m_signatures << sign;
}

void tst_DefaultBusinessService::traceId()
{
    const QRegularExpression pattern(QStringLiteral("^win_3\\.2\\.1_[0-9]{16}$"));
    QSet<QString> ids;
    for (int n = 0; n < 20; ++n) {
        const QString id = m_service->generateTraceId();
        QVERIFY2(pattern.match(id).hasMatch(), qPrintable(id));
        ids.insert(id);
    }
    QVERIFY(ids.size() > 1);
}

void tst_DefaultBusinessService::timeOutReplacesManagerAndAbortsItsRequests_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<double>("scale");

    QTest::newRow("one-second") << 1 << 1.0;
    QTest::newRow("zero-is-1000-seconds") << 0 << 0.001;
    QTest::newRow("negative-is-1000-seconds") << -3 << 0.001;
}

void tst_DefaultBusinessService::timeOutReplacesManagerAndAbortsItsRequests()
{
    QFETCH(int, seconds);
    QFETCH(double, scale);
    m_service->setWaitScale(scale);
    const QPointer<QNetworkAccessManager> old = manager();
    // An asynchronous request still running when the time-out comes.
    QNetworkRequest asyncRequest = m_service->createRequest("/silent", QString());
    QNetworkReply *running
            = m_service->asyncPost(asyncRequest, new QHttpMultiPart(QHttpMultiPart::FormDataType));
    QList<QNetworkReply::NetworkError> runningErrors;
    connect(running, &QNetworkReply::finished, this, [&runningErrors, running] {
        runningErrors.append(running->error());
    });
    QTRY_COMPARE(m_server.requests("/silent").size(), 1);

    QNetworkRequest request = m_service->createRequest("/silent", QString());
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = m_service->syncGet(request, seconds);

    QVERIFY(!reply);
    QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(runningErrors,
             QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});
    QTRY_VERIFY(!old);
    QVERIFY(manager());
}

void tst_DefaultBusinessService::nestedTimeOutLeavesOuterReplyReadable()
{
    const QPointer<QNetworkAccessManager> old = manager();
    bool innerTimedOut = false;
    // Runs inside the outer wait, which processes events.
    QTimer::singleShot(0, this, [this, &innerTimedOut] {
        QNetworkRequest inner = m_service->createRequest("/silent", QString());
        innerTimedOut = m_service->syncGet(inner, 1) == nullptr;
    });
    QNetworkRequest outer = m_service->createRequest("/silent", QString());

    std::unique_ptr<QNetworkReply> reply(m_service->syncGet(outer, 60));

    QVERIFY(innerTimedOut);
    // The outer request ended as a failure rather than vanishing, and its
    // manager stays while the reply is read.
    QVERIFY(reply);
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    QVERIFY(old);
    QCOMPARE(m_service->findChildren<QNetworkAccessManager *>().size(), 2);
    reply.reset();
    QTRY_VERIFY(!old);
}

void tst_DefaultBusinessService::serviceGoneDuringWait()
{
    DefaultBusinessService *service = m_service;
    QTimer::singleShot(0, this, [service] { delete service; });
    QNetworkRequest request = service->createRequest("/silent", QString());

    QCOMPARE(service->syncGet(request, 60), nullptr);
}

void tst_DefaultBusinessService::exitingAppEndsWait_data()
{
    QTest::addColumn<bool>("onEntry");

    QTest::newRow("on-entry") << true;
    QTest::newRow("while-waiting") << false;
}

void tst_DefaultBusinessService::exitingAppEndsWait()
{
    QFETCH(bool, onEntry);
    const QPointer<QNetworkAccessManager> kept = manager();
    if (onEntry)
        gExit = true;
    else
        // Like a termination signal: the state changes and nothing wakes the
        // wait but its own look.
        QTimer::singleShot(200, this, [] { gExit = true; });
    QNetworkRequest request = m_service->createRequest("/silent", QString());
    QElapsedTimer clock;
    clock.start();

    QNetworkReply *reply = m_service->syncGet(request, 600);

    QVERIFY(!reply);
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(kept);
    QCOMPARE(manager(), kept.data());
}

void tst_DefaultBusinessService::replyStatus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QDateTime>("time");

    const QDateTime time = QDateTime::fromString("2024-01-02 03:04:05", "yyyy-MM-dd hh:mm:ss");
    QTest::newRow("no-reply") << "" << int(BSRC_TIMEOUT) << int(BSRC_TIMEOUT) << "" << QDateTime();
    QTest::newRow("not-found") << "/missing" << int(QNetworkReply::ContentNotFoundError)
                               << int(BSRC_NETWORK_ERROR) << "" << QDateTime();
    QTest::newRow("ok") << "/record" << 0 << int(BSRC_OK) << "" << time;
    QTest::newRow("refused") << "/refused" << 0 << int(BSRC_SERVER_ERROR) << "busy" << QDateTime();
}

void tst_DefaultBusinessService::replyStatus()
{
    QFETCH(QString, path);
    std::unique_ptr<QNetworkReply> reply;
    if (!path.isEmpty()) {
        QNetworkRequest request = m_service->createRequest(path, QString());
        reply.reset(m_service->syncGet(request, 20));
        QVERIFY(reply);
    }
    ResultStatus status;

    QTEST(DefaultBusinessService::getResultStatus(reply.get(), status), "result");
    QTEST(status.type, "type");
    QTEST(status.message, "message");
    QTEST(status.time, "time");
    QString text;
    if (!reply)
        QCOMPARE(DefaultBusinessService::getReplyResult(nullptr, text), 99);
}

void tst_DefaultBusinessService::syncRequestGet_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");

    QTest::newRow("spaces-and-line-feeds") << serverUrl("/text") << "ab"
                                           << "";
    QTest::newRow("up-to-nul") << serverUrl("/nul") << "ab"
                               << "";
    QTest::newRow("silent") << serverUrl("/silent") << ""
                            << "reply is null";
    QTest::newRow("refused") << QString("http://127.0.0.1:%1/x").arg(closedPort()) << ""
                             << "net error,code=1";
}

void tst_DefaultBusinessService::syncRequestGet()
{
    QFETCH(QString, url);
    m_service->setWaitScale(0.01);
    QNetworkRequest request(url);
    QString result = "stale";
    QString error = "stale";

    m_service->syncRequestGet(request, result, error);

    QTEST(result, "result");
    QTEST(error, "error");
}

void tst_DefaultBusinessService::getWithCallback_data()
{
    QTest::addColumn<bool>("saas");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("result");

    QTest::newRow("with-host") << false << serverUrl("/body") << "payload";
    QTest::newRow("saas") << true << serverUrl("/body") << "payload";
    QTest::newRow("with-host-refused")
            << false << QString("http://127.0.0.1:%1/body").arg(closedPort()) << "";
    QTest::newRow("saas-not-found") << true << serverUrl("/missing") + "?token=" + kToken << "";
}

void tst_DefaultBusinessService::getWithCallback()
{
    QFETCH(bool, saas);
    QFETCH(QString, url);
    m_service->setWaitScale(0.01);
    APICallBack callback;
    QSignalSpy finished(&callback, &APICallBack::signal_getFinished);
    QSignalSpy failed(&callback, &APICallBack::signal_getFailed);

    if (saas)
        m_service->asyncSaaSGetWidthHost(&callback, "tag-1", url, kToken);
    else
        m_service->asyncGetWidthHost(&callback, "tag-1", url, kToken);

    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toString(), QStringLiteral("tag-1"));
    QTEST(finished.first().at(1).toString(), "result");
    QCOMPARE(failed.size(), 0);
    if (finished.first().at(1).toString().isEmpty())
        QVERIFY(m_log->contains("asyncGetFinished with Error ["));
    const QList<HttpServer::Request> requests = m_server.requests(QUrl(url).path());
    if (!requests.isEmpty())
        QCOMPARE(requests.first().headers.value("authorization"),
                 (saas ? QString() : QStringLiteral("Bearer ")).toUtf8() + kToken.toUtf8());
    QTRY_VERIFY(manager()->findChildren<QNetworkReply *>().isEmpty());
}

void tst_DefaultBusinessService::destroyedCallbackGetsNothing()
{
    m_service->setWaitScale(0.01);
    auto callback = std::make_unique<APICallBack>();
    int answers = 0;
    connect(callback.get(), &APICallBack::signal_getFinished, this, [&answers] { ++answers; });
    m_service->asyncGetWidthHost(callback.get(), "tag", serverUrl("/body"), kToken);
    callback.reset();

    QTRY_COMPARE(m_server.requests("/body").size(), 1);
    // Answered, paused, and dropped with nobody to tell.
    QTRY_VERIFY(manager()->findChildren<QNetworkReply *>().isEmpty());
    QCOMPARE(answers, 0);
}

void tst_DefaultBusinessService::roomMemberCount_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("type");

    QTest::newRow("answered") << true << 12 << int(BSRC_OK);
    QTest::newRow("refused") << false << 0 << int(BSRC_NETWORK_ERROR);
}

void tst_DefaultBusinessService::roomMemberCount()
{
    QFETCH(bool, reachable);
    if (!reachable)
        m_context->setParameter("businessServerUrl",
                                QString("http://127.0.0.1:%1").arg(closedPort()));
    MemberCountReceiver receiver;
    const AsyncNetworkContext context{
            &receiver, SLOT(onCount(std::shared_ptr<RoomMemberCountResult>, qint64)), 77};

    m_service->getRoomMemberCount("app-1", "room-9", kToken, context);

    QTRY_COMPARE(receiver.calls, 1);
    QTEST(receiver.count, "count");
    QTEST(receiver.type, "type");
    QCOMPARE(receiver.contextId, qint64(77));
    // The callback and its own manager go once the reply is read.
    QTRY_VERIFY(m_service->findChildren<AsyncNetworkCallback *>().isEmpty());
    QTRY_COMPARE(m_service->findChildren<QNetworkAccessManager *>().size(), 1);
    if (!reachable)
        return;
    const HttpServer::Request request = m_server.requests("/quillmoor/class/info").first();
    QCOMPARE(request.headers.value("authorization"), "Bearer " + kToken.toUtf8());
    const BusinessReplies::Fields fields = BusinessReplies::formFields(request);
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields.at(0), qMakePair(QString("app_id"), QString("app-1")));
    QCOMPARE(fields.at(1), qMakePair(QString("room_id"), QString("room-9")));
    QCOMPARE(fields.at(2), qMakePair(QString("version"), QString("3.2.1")));
    QCOMPARE(fields.at(3).first, QStringLiteral("trace_id"));
}

void tst_DefaultBusinessService::lightWeightFields_data()
{
    QTest::addColumn<int>("institutionId");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("light-weight")
            << 5
            << QStringList{"lesson_id", "user_id", "third_token", "institution_id", "trace_id"};
    QTest::newRow("ordinary") << 0 << QStringList{"trace_id"};
}

void tst_DefaultBusinessService::lightWeightFields()
{
    QFETCH(int, institutionId);
    User user("u1", "Ann", "", "student", kToken, "", "");
    m_context->currentUser = &user;
    m_context->currentClass
            = new ClassEntry(QString(R"({"id":"c1","institutionId":%1})").arg(institutionId));
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    DefaultBusinessService::addLightWeightParasIfNeeded(form);
    QNetworkRequest request = m_service->createRequest("/x", QString());

    std::unique_ptr<QNetworkReply> reply(m_service->syncPost(request, form, 20));

    QVERIFY(reply);
    const HttpServer::Request received = m_server.requests("/x").first();
    const BusinessReplies::Fields fields = BusinessReplies::formFields(received);
    QStringList names;
    for (const auto &field : fields)
        names << field.first;
    QTEST(names, "names");
    if (institutionId > 0) {
        QCOMPARE(BusinessReplies::field(received, "lesson_id"), QStringLiteral("c1_5"));
        QCOMPARE(BusinessReplies::field(received, "user_id"), QStringLiteral("u1"));
        QCOMPARE(BusinessReplies::field(received, "third_token"), kToken);
        QCOMPARE(BusinessReplies::field(received, "institution_id"), QStringLiteral("5"));
    }
    m_context->currentUser = nullptr;
}

void tst_DefaultBusinessService::pathSegment_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("segment");

    QTest::newRow("digits") << "12345"
                            << "12345";
    QTest::newRow("light-weight-id") << "c1_5"
                                     << "c1_5";
    QTest::newRow("space-and-percent") << "a b%2"
                                       << "a%20b%252";
    QTest::newRow("non-ascii") << "é"
                               << "%C3%A9";
    QTest::newRow("ampersand") << "a&b=c"
                               << "a%26b%3Dc";
    QTest::newRow("slash") << "1/../admin"
                           << "";
    QTest::newRow("parent") << ".."
                            << "";
    QTest::newRow("query") << "1?x=2"
                           << "";
    QTest::newRow("fragment") << "1#x"
                              << "";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_DefaultBusinessService::pathSegment()
{
    QFETCH(QString, value);
    QTEST(DefaultBusinessService::pathSegment(value), "segment");
}

QTEST_GUILESS_MAIN(tst_DefaultBusinessService)
#include "tst_defaultbusinessservice.moc"
