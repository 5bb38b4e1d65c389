#include "adapter/defaultbusinessservice.h"
#include "adapter/hosturlcenter.h"
#include "businessreplies.h"
#include "businesstestbed.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "notificationcenter.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using BusinessReplies::Fields;

namespace {

const QString kToken = QStringLiteral("cfg-SECRET-token");
const QString kBusinessKey = QStringLiteral("businessServerUrl");
const QByteArray kRefused = R"({"status":0,"msg":"no"})";

QString closedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

QJsonObject jsonOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QStringList namesOf(const Fields &fields)
{
    QStringList names;
    for (const auto &field : fields)
        names << field.first;
    return names;
}

} // namespace

// The configuration requests against a business server (and its backup line)
// on the loopback.
class tst_DefaultBusinessServiceConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void userConfiguration_data();
    void userConfiguration();
    void classConfigurationForm_data();
    void classConfigurationForm();
    void triesAndLineSwitches_data();
    void triesAndLineSwitches();
    void isolatedTestMode();
    void virtualDeviceNames_data();
    void virtualDeviceNames();
    void changeStreamService_data();
    void changeStreamService();
    void chatServerAddress_data();
    void chatServerAddress();
    void serverTimeWithFallback_data();
    void serverTimeWithFallback();

private:
    HttpServer &server() { return m_bed.server(); }
    QString url(const QString &path = QString()) { return server().url(path).toString(); }

    BusinessTestBed m_bed;
    ClientContext *m_context = nullptr;
    DefaultBusinessService *m_service = nullptr;
    // The hosts that were asked, "main" or "backup", in order.
    QStringList m_tries;
};

void tst_DefaultBusinessServiceConfig::initTestCase()
{
    QVERIFY(m_bed.start());
}

void tst_DefaultBusinessServiceConfig::init()
{
    m_bed.reset();
    m_context = m_bed.context();
    m_service = m_bed.service();
    m_tries.clear();
}

void tst_DefaultBusinessServiceConfig::cleanupTestCase()
{
    // No token reached a log line in the whole run.
    QCOMPARE(m_bed.finish({kToken}), QStringList());
}

void tst_DefaultBusinessServiceConfig::userConfiguration_data()
{
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("data-object") << QByteArray(
            R"({"status":1,"data":{"n":3,"o":{"k":1},"arr":[1],"s":"x"}})");
    QTest::newRow("data-as-text") << QByteArray(
            R"({"status":1,"data":"{\"n\":3,\"o\":{\"k\":1},\"arr\":[1],\"s\":\"x\"}"})");
}

void tst_DefaultBusinessServiceConfig::userConfiguration()
{
    QFETCH(QByteArray, reply);
    server().route("/service/ini/user", 200, reply);

    const QHash<QString, QString> params
            = m_service->getUserConfigParams("1001", "42", "student", "ch", kToken);

    QCOMPARE(params.size(), 4);
    QCOMPARE(params.value("n"), QStringLiteral("3"));
    QCOMPARE(params.value("s"), QStringLiteral("x"));
    QVERIFY(params.contains("arr"));
    QCOMPARE(params.value("arr"), QString());
    QCOMPARE(jsonOf(params.value("o")), QJsonObject({{"k", 1}}));
    const auto requests = server().requests("/service/ini/user");
    QCOMPARE(requests.size(), 1);
    const Fields fields = BusinessReplies::formFields(requests.first());
    QCOMPARE(namesOf(fields),
             QStringList({"client_type",
                          "app_id",
                          "user_id",
                          "user_type",
                          "lang",
                          "version",
                          "sign",
                          "trace_id"}));
    QCOMPARE(fields.first().second, QStringLiteral("windows"));
    QCOMPARE(fields.at(6).second,
             m_service->buildRequestSign(
                     "app_id=1001&client_type=windows&lang=ch&user_id=42&user_type=student"
                     "&version=3.2.1"));
    QCOMPARE(requests.first().headers.value("authorization"), "Bearer " + kToken.toUtf8());
}

void tst_DefaultBusinessServiceConfig::classConfigurationForm_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QStringList>("names");

    const QStringList head = {"client_type",
                              "app_id",
                              "room_id",
                              "user_id",
                              "user_type",
                              "lang",
                              "room_type",
                              "teacher_id",
                              "version"};
    const QStringList tail = {"main", "sign", "agora_upgrade", "trace_id"};
    QTest::newRow("class-one-to-one") << "/service/ini/class" << int(AppMode1vs1) << head + tail;
    QTest::newRow("class-large") << "/service/ini/class" << int(AppModeLargeClass)
                                 << head + QStringList{"supportStreamServices"} + tail;
    QTest::newRow("lines-small") << "/service/large/lines" << int(AppModeSmallClass) << head + tail;
    QTest::newRow("lines-large") << "/service/large/lines" << int(AppModeLargeClass)
                                 << head + QStringList{"supportStreamServices"} + tail;
}

void tst_DefaultBusinessServiceConfig::classConfigurationForm()
{
    QFETCH(QString, path);
    QFETCH(int, appMode);
    QFETCH(QStringList, names);
    m_context->appMode = appMode;
    const QByteArray data = R"({"a":"1","b":2})";
    server().route(path, 200, R"({"status":1,"data":)" + data + "}");

    QString text;
    if (path == "/service/ini/class") {
        QString rawData;
        const QHash<QString, QString> params = m_service->getClassConfigParams(
                "1001", "r9", "42", "student", "ch", kToken, "2", "7", rawData);
        QCOMPARE(params, (QHash<QString, QString>{{"a", "1"}, {"b", "2"}}));
        text = rawData;
    } else {
        text = m_service->getLargeClassConfigParams(
                "1001", "r9", "42", "student", "ch", kToken, "2", "7");
    }

    QCOMPARE(jsonOf(text), QJsonObject({{"a", "1"}, {"b", 2}}));
    const auto requests = server().requests(path);
    QCOMPARE(requests.size(), 1);
    const Fields fields = BusinessReplies::formFields(requests.first());
    QCOMPARE(namesOf(fields), names);
    const auto value = [&](const QString &name) {
        return BusinessReplies::field(requests.first(), name);
    };
    QCOMPARE(value("main"), QStringLiteral("1"));
    QCOMPARE(value("agora_upgrade"), QStringLiteral("1"));
    if (names.contains("supportStreamServices"))
        QCOMPARE(value("supportStreamServices"), QStringLiteral("trtc;zego;rtc;qx"));
    QCOMPARE(value("sign"),
             m_service->buildRequestSign("app_id=1001&client_type=windows&lang=ch&room_id=r9"
                                         "&room_type=2&teacher_id=7&user_id=42"
                                         "&user_type=student&version=3.2.1"));
}

void tst_DefaultBusinessServiceConfig::triesAndLineSwitches_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("hosts");

    const QStringList alternating = {"main", "backup", "main"};
    const QStringList sameLine = {"main", "main", "main"};
    // Three switches leave the backup selected, as does one.
    QTest::newRow("user-refused") << "/service/ini/user"
                                  << "refused" << alternating;
    QTest::newRow("user-unreadable") << "/service/ini/user"
                                     << "unreadable" << alternating;
    QTest::newRow("class-refused") << "/service/ini/class"
                                   << "refused" << sameLine;
    QTest::newRow("lines-refused") << "/service/large/lines"
                                   << "refused" << sameLine;
}

void tst_DefaultBusinessServiceConfig::triesAndLineSwitches()
{
    QFETCH(QString, path);
    QFETCH(QString, refusal);
    QFETCH(QStringList, hosts);
    const QByteArray body = refusal == "refused" ? kRefused : QByteArray("<html>");
    for (HttpServer *host : {&server(), &m_bed.backup()}) {
        const QString name
                = host == &m_bed.backup() ? QStringLiteral("backup") : QStringLiteral("main");
        host->route(path, [this, name, body](const HttpServer::Request &) {
            m_tries << name;
            return HttpServer::Response{200, body, {}, 0};
        });
    }

    bool empty = false;
    if (path == "/service/ini/user") {
        empty = m_service->getUserConfigParams("1", "2", "student", "ch", kToken).isEmpty();
    } else if (path == "/service/ini/class") {
        QString rawData = QStringLiteral("before");
        empty = m_service
                        ->getClassConfigParams(
                                "1", "r", "2", "student", "ch", kToken, "", "", rawData)
                        .isEmpty();
        QCOMPARE(rawData, QString());
    } else {
        empty = m_service->getLargeClassConfigParams("1", "r", "2", "student", "ch", kToken, "", "")
                        .isEmpty();
    }

    QVERIFY(empty);
    QCOMPARE(m_tries, hosts);
    QVERIFY(HostUrlCenter::instance()->isSelectBackUpUrl(kBusinessKey));
}

void tst_DefaultBusinessServiceConfig::isolatedTestMode()
{
    m_context->setParameter("startMode", "testisolated");
    server().route("/service/large/lines", 200, R"({"status":1,"data":{"classConfig":"1"}})");
    const QString dir = QCoreApplication::applicationDirPath();
    TestEnvironment::writeFile(dir + "/user_config.ini", R"({"businessServerUrl":"u","n":1})");
    TestEnvironment::writeFile(dir + "/class_config.ini",
                               QByteArray(R"({"c":"2"})") + '\0' + "junk");
    const auto removeFiles = qScopeGuard([dir] {
        QFile::remove(dir + "/user_config.ini");
        QFile::remove(dir + "/class_config.ini");
    });
    int version = 3;

    QCOMPARE(m_service->getUserConfigParams("1", "2", "student", "ch", kToken),
             (QHash<QString, QString>{{"businessServerUrl", "u"}, {"n", "1"}}));
    QString rawData = QStringLiteral("kept");
    QCOMPARE(m_service->getClassConfigParams(
                     "1", "r", "2", "student", "ch", kToken, "", "", rawData),
             (QHash<QString, QString>{{"c", "2"}}));
    QCOMPARE(rawData, QStringLiteral("kept"));
    QCOMPARE(m_service->getVirtualDeviceNames(version, kToken), QStringList());
    QCOMPARE(version, 3);
    QVERIFY(server().requests().isEmpty());

    // The large-class lines have no local form.
    QCOMPARE(jsonOf(m_service->getLargeClassConfigParams(
                     "1", "r", "2", "student", "ch", kToken, "", "")),
             QJsonObject({{"classConfig", "1"}}));
    QCOMPARE(server().requests("/service/large/lines").size(), 1);

    // A missing file is an empty configuration, and the user's switches the
    // line three times (an odd number: the backup ends up selected).
    QFile::remove(dir + "/user_config.ini");
    QVERIFY(m_service->getUserConfigParams("1", "2", "student", "ch", kToken).isEmpty());
    QVERIFY(HostUrlCenter::instance()->isSelectBackUpUrl(kBusinessKey));
}

void tst_DefaultBusinessServiceConfig::virtualDeviceNames_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("version");

    QTest::newRow("empty-parts-dropped")
            << QByteArray(R"({"status":1,"data":{"version":5,"names":"a;;b;"}})")
            << QStringList{"a", "b"} << 5;
    QTest::newRow("refused") << kRefused << QStringList() << 2;
    QTest::newRow("unreadable") << QByteArray("{") << QStringList() << 2;
}

void tst_DefaultBusinessServiceConfig::virtualDeviceNames()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, names);
    QFETCH(int, version);
    server().route("/service/ini/virtualDeviceNames", 200, reply);
    int nameSetVersion = 2;

    QCOMPARE(m_service->getVirtualDeviceNames(nameSetVersion, kToken), names);

    QCOMPARE(nameSetVersion, version);
    const auto request = server().requests("/service/ini/virtualDeviceNames").value(0);
    QCOMPARE(namesOf(BusinessReplies::formFields(request)),
             QStringList({"client_type", "name_version", "version", "sign", "trace_id"}));
    QCOMPARE(BusinessReplies::field(request, "sign"),
             m_service->buildRequestSign("client_type=windows&name_version=2&version=3.2.1"));
}

void tst_DefaultBusinessServiceConfig::changeStreamService_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("streamName");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("switched") << QString()
                              << QByteArray(R"({"status":1,"data":{"stream_name":"trtc"}})") << true
                              << kToken << "trtc" << 0 << QString();
    QTest::newRow("refused-without-token")
            << QString() << kRefused << false << QString() << QString() << 0 << "no";
    QTest::newRow("closed-port") << closedPortUrl() << QByteArray() << false << kToken << QString()
                                 << int(QNetworkReply::ConnectionRefusedError) << "*";
}

void tst_DefaultBusinessServiceConfig::changeStreamService()
{
    QFETCH(QString, host);
    QFETCH(QByteArray, reply);
    QFETCH(bool, force);
    QFETCH(QString, token);
    QFETCH(QString, streamName);
    QFETCH(int, code);
    QFETCH(QString, message);
    if (!host.isEmpty())
        m_context->setParameter(kBusinessKey, host);
    server().route("/service/changeStreamService", 200, reply);
    QSignalSpy switched(m_service, &BusinessService::signal_changeStreamServiceSuccessed);
    QSignalSpy failed(m_service, &BusinessService::signal_changeStreamServiceFailed);

    m_service->changeStreamService("1001", "42", "77", "2", "trtc", force, token);

    QTRY_COMPARE_WITH_TIMEOUT(switched.size() + failed.size(), 1, 20000);
    if (!streamName.isEmpty()) {
        QCOMPARE(switched.first().first().toString(), streamName);
    } else {
        QCOMPARE(failed.first().at(0).toInt(), code);
        if (message != "*")
            QCOMPARE(failed.first().at(1).toString(), message);
    }
    if (!host.isEmpty())
        return;
    const auto request = server().requests("/service/changeStreamService").value(0);
    QCOMPARE(namesOf(BusinessReplies::formFields(request)),
             QStringList({"app_id",
                          "user_id",
                          "lesson_id",
                          "lesson_type",
                          "stream_name",
                          "force",
                          "version",
                          "sign",
                          "trace_id"}));
    QCOMPARE(BusinessReplies::field(request, "force"), force ? "1" : "0");
    // "force" is outside the signature.
    QCOMPARE(BusinessReplies::field(request, "sign"),
             m_service->buildRequestSign("app_id=1001&lesson_id=77&lesson_type=2"
                                         "&stream_name=trtc&user_id=42&version=3.2.1"));
    QCOMPARE(request.headers.value("authorization"),
             token.isEmpty() ? QByteArray() : "Bearer " + token.toUtf8());
}

void tst_DefaultBusinessServiceConfig::chatServerAddress_data()
{
    QTest::addColumn<QString>("roomId");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("switched");

    QTest::newRow("answered") << "r1&x=1#"
                              << "ok" << true << false;
    QTest::newRow("refused") << "r1"
                             << "refused" << false << false;
    QTest::newRow("no-reply") << "r1"
                              << "silent" << false << true;
    QTest::newRow("closed-port") << "r1"
                                 << "closed" << false << true;
    QTest::newRow("no-room") << ""
                             << "ok" << false << false;
}

void tst_DefaultBusinessServiceConfig::chatServerAddress()
{
    QFETCH(QString, roomId);
    QFETCH(QString, answer);
    QFETCH(bool, ok);
    QFETCH(bool, switched);
    m_service->setWaitScale(0.05);
    if (answer == "closed")
        m_context->setParameter(kBusinessKey, closedPortUrl());
    server().route("/service/chat", [answer](const HttpServer::Request &) {
        HttpServer::Response response;
        response.body = answer == "refused"
                                ? kRefused
                                : QByteArray(R"({"status":1,"data":"chat.host:443","time":"123"})");
        response.delayMs = answer == "silent" ? 10 * 60 * 1000 : 0;
        return response;
    });
    QString addr = QStringLiteral("a0");
    QString time = QStringLiteral("t0");

    QCOMPARE(m_service->getImServerAddr(12, 3, roomId, addr, time), ok);

    QCOMPARE(addr, ok ? QStringLiteral("chat.host:443") : QStringLiteral("a0"));
    QCOMPARE(time, ok ? QStringLiteral("123") : QStringLiteral("t0"));
    QCOMPARE(HostUrlCenter::instance()->isSelectBackUpUrl(kBusinessKey), switched);
    if (!ok)
        return;
    const auto request = server().requests("/service/chat").value(0);
    QCOMPARE(request.method, QByteArray("GET"));
    QVERIFY(!request.headers.contains("authorization"));
    const QUrlQuery &query = request.query;
    QCOMPARE(query.queryItemValue("i"), QStringLiteral("12"));
    QCOMPARE(query.queryItemValue("t"), QStringLiteral("3"));
    // The room id stays one value, whatever it holds.
    QCOMPARE(query.queryItemValue("l", QUrl::FullyDecoded), roomId);
    QCOMPARE(query.queryItemValue("sign"), QStringLiteral("0"));
    QCOMPARE(query.queryItemValue("version"), QStringLiteral("3.2.1"));
    QVERIFY(query.queryItemValue("trace_id").startsWith("win_3.2.1_"));
    QCOMPARE(query.queryItems().size(), 6);
}

void tst_DefaultBusinessServiceConfig::serverTimeWithFallback_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("fallbackAsked");

    QTest::newRow("first-answers") << "date" << false;
    QTest::newRow("first-closed") << "closed" << true;
    QTest::newRow("first-not-found") << "404" << true;
}

void tst_DefaultBusinessServiceConfig::serverTimeWithFallback()
{
    QFETCH(QString, first);
    QFETCH(bool, fallbackAsked);
    const QByteArray date = "Tue, 15 Nov 1994 08:12:31 GMT";
    const auto dated = [date](int status) {
        return [date, status](const HttpServer::Request &) {
            HttpServer::Response response;
            response.status = status;
            response.headers.append({"Date", date});
            return response;
        };
    };
    server().route("/time", dated(first == "404" ? 404 : 200));
    m_bed.tls().route("/", dated(200));
    m_context->setParameter("serverTimeUrl",
                            first == "closed" ? closedPortUrl() + "/time" : url("/time"));
    m_context->setParameter("serverTimeFallbackUrl", m_bed.tls().url("/").toString());
    QSignalSpy announced(NotificationCenter::instance(),
                         &NotificationCenter::signal_fetchservertime_success);

    m_service->getServerTime();

    QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 1, 20000);
    const QDateTime time = announced.first().first().toDateTime();
    QCOMPARE(time, QDateTime(QDate(1994, 11, 15), QTime(8, 12, 31), Qt::UTC));
    QCOMPARE(time.timeSpec(), Qt::LocalTime);
    QCOMPARE(m_bed.tls().requests().size(), fallbackAsked ? 1 : 0);
    QVERIFY(!m_bed.tls().requests().value(0).headers.contains("authorization"));
}

QTEST_MAIN(tst_DefaultBusinessServiceConfig)
#include "tst_defaultbusinessservice_config.moc"
