#include "adapter/defaultbusinessservice.h"
#include "businessreplies.h"
#include "businesstestbed.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/utility.h"

#include <QtTest>

#include <memory>

using BusinessReplies::Fields;

namespace {

const QString kToken = QStringLiteral("settings-SECRET-token");
const QString kSignKey = QStringLiteral("KEY-4711-SECRET");
const int kSilentMs = 10 * 60 * 1000;

} // namespace

// Remote data, teacher settings and the large class's roll call against a
// business server on the loopback.
class tst_DefaultBusinessServiceSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void teacherSettingStore_data();
    void teacherSettingStore();
    void teacherSettingStoresOverlap();
    void teacherSettingRead_data();
    void teacherSettingRead();
    void remoteDataWrite_data();
    void remoteDataWrite();
    void remoteDataRead_data();
    void remoteDataRead();
    void withoutCurrentUser();
    void rollCallForms_data();
    void rollCallForms();
    void rollCallFailures_data();
    void rollCallFailures();
    void rollCallEmptyToken();

private:
    HttpServer &server() { return m_bed.server(); }
    // Runs one roll call by name; its result as text ("true"/"false", the
    // key, or "" for the calls without a result).
    QString callRoll(const QString &call, const QString &token);

    BusinessTestBed m_bed;
    ClientContext *m_context = nullptr;
    DefaultBusinessService *m_service = nullptr;
    std::unique_ptr<User> m_user;
};

void tst_DefaultBusinessServiceSettings::initTestCase()
{
    QVERIFY(m_bed.start());
}

void tst_DefaultBusinessServiceSettings::init()
{
    m_bed.reset();
    m_context = m_bed.context();
    m_service = m_bed.service();
    m_user = std::make_unique<User>("t7", "Tess", "", "teacher", kToken, "", "");
    m_context->currentUser = m_user.get();
    // The context owns its current class.
    m_context->currentClass = new ClassEntry(R"({"id":"c1","institutionId":12})");
}

void tst_DefaultBusinessServiceSettings::cleanup()
{
    m_context->currentUser = nullptr;
    m_user.reset();
}

void tst_DefaultBusinessServiceSettings::cleanupTestCase()
{
    // Neither the token nor the sign-in key reached a log line.
    QCOMPARE(m_bed.finish({kToken, kSignKey}), QStringList());
}

void tst_DefaultBusinessServiceSettings::teacherSettingStore_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ok");

    QTest::newRow("code-1") << QByteArray(R"({"code":1})") << 200 << true;
    QTest::newRow("code-text-1") << QByteArray(R"({"code":"1"})") << 200 << false;
    QTest::newRow("code-0") << QByteArray(R"({"code":0})") << 200 << false;
    QTest::newRow("not-json") << QByteArray("<html>") << 200 << false;
    QTest::newRow("network-error") << QByteArray(R"({"code":1})") << 500 << false;
}

void tst_DefaultBusinessServiceSettings::teacherSettingStore()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, ok);
    const QString path = QStringLiteral("/client/set/teacher/config");
    BusinessTestBed::answer(server(), path, body, status);
    QSignalSpy stored(m_service, &BusinessService::signal_sendTeacherSetting);

    QVERIFY(m_service->sendTeacherSetting("mirror", "true"));

    QTRY_COMPARE_WITH_TIMEOUT(stored.count(), 1, 10000);
    QCOMPARE(stored.first(), QVariantList({ok, "mirror", "true"}));
    const HttpServer::Request request = server().requests(path).first();
    QCOMPARE(request.headers.value("authorization"), "Bearer " + kToken.toUtf8());
    const Fields fields = BusinessReplies::formFields(request);
    QCOMPARE(fields.mid(0, 4),
             Fields({{"config_key", "mirror"},
                     {"config_value", "true"},
                     {"teacher_id", "t7"},
                     {"institution_id", "12"}}));
    QCOMPARE(fields.last().first, QStringLiteral("trace_id"));
    QTest::qWait(0);
    QCOMPARE(stored.count(), 1);
}

void tst_DefaultBusinessServiceSettings::teacherSettingStoresOverlap()
{
    // The first request is answered last: each answer keeps its own setting.
    server().route("/client/set/teacher/config", [](const HttpServer::Request &request) {
        HttpServer::Response response;
        const bool first = BusinessReplies::field(request, "config_key") == "mirror";
        response.body = first ? R"({"code":1})" : R"({"code":0})";
        response.delayMs = first ? 300 : 0;
        return response;
    });
    QSignalSpy stored(m_service, &BusinessService::signal_sendTeacherSetting);

    m_service->sendTeacherSetting("mirror", "true");
    m_service->sendTeacherSetting("autoreward", "false");

    QTRY_COMPARE_WITH_TIMEOUT(stored.count(), 2, 10000);
    QCOMPARE(stored.at(0), QVariantList({false, "autoreward", "false"}));
    QCOMPARE(stored.at(1), QVariantList({true, "mirror", "true"}));
}

void tst_DefaultBusinessServiceSettings::teacherSettingRead_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");

    const QString body = R"({"data":{"mirror":"true","autoreward":"false"}})";
    QTest::newRow("answered") << 200 << body;
    QTest::newRow("network-error") << 500 << QString();
}

void tst_DefaultBusinessServiceSettings::teacherSettingRead()
{
    QFETCH(int, status);
    QFETCH(QString, expected);
    const QString path = QStringLiteral("/client/get/teacher/config");
    BusinessTestBed::answer(
            server(), path, R"({"data":{"mirror":"true","autoreward":"false"}})", status);
    QSignalSpy read(m_service, &BusinessService::signal_getTeacherSetting);

    QVERIFY(m_service->getTeacherSetting("12", "t9"));

    QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, 10000);
    QCOMPARE(read.first().first().toString(), expected);
    const HttpServer::Request request = server().requests(path).first();
    QCOMPARE(request.headers.value("authorization"), "Bearer " + kToken.toUtf8());
    QCOMPARE(BusinessReplies::formFields(request).mid(0, 2),
             Fields({{"teacher_id", "t9"}, {"institution_id", "12"}}));
    QTest::qWait(0);
    QCOMPARE(read.count(), 1);
}

void tst_DefaultBusinessServiceSettings::remoteDataWrite_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("status-text") << QByteArray(
            R"({"status":"1","msg":"","data":{"data_type":3,"user_id":17}})")
                                 << 200 << true;
    QTest::newRow("status-number")
            << QByteArray(R"({"status":1,"data":{"data_type":3,"user_id":"17"}})") << 200 << true;
    QTest::newRow("status-0") << QByteArray(R"({"status":0,"data":{"data_type":3,"user_id":17}})")
                              << 200 << false;
    QTest::newRow("not-json") << QByteArray("oops") << 200 << false;
    QTest::newRow("network-error") << QByteArray() << 500 << false;
}

void tst_DefaultBusinessServiceSettings::remoteDataWrite()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, accepted);
    const QString path = QStringLiteral("/comment/put/value");
    BusinessTestBed::answer(server(), path, body, status);
    QSignalSpy written(m_service, &BusinessService::signal_setRemoteRawDataOK);
    QSignalSpy failed(m_service, &BusinessService::signal_setRemoteRawDataFailed);

    m_service->setRemoteRawData(3, 12, "c1", "17", "v=1");

    QTRY_VERIFY_WITH_TIMEOUT(!server().requests(path).isEmpty(), 10000);
    if (status != 200)
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    else if (accepted)
        QTRY_COMPARE_WITH_TIMEOUT(written.count(), 1, 10000);
    // Whatever else was to come has come once the reply is released.
    QTest::qWait(50);
    QCOMPARE(written.count(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(written.first(), QVariantList({3, "17", QString::fromUtf8(body)}));
    const HttpServer::Request request = server().requests(path).first();
    QCOMPARE(request.headers.value("authorization"), "Bearer " + kToken.toUtf8());
    QCOMPARE(BusinessReplies::formFields(request).mid(0, 5),
             Fields({{"data_type", "3"},
                     {"institution_id", "12"},
                     {"lesson_id", "c1"},
                     {"user_id", "17"},
                     {"value", "v=1"}}));
}

void tst_DefaultBusinessServiceSettings::remoteDataRead_data()
{
    QTest::addColumn<int>("status");

    QTest::newRow("answered") << 200;
    QTest::newRow("network-error") << 500;
}

void tst_DefaultBusinessServiceSettings::remoteDataRead()
{
    QFETCH(int, status);
    const QString path = QStringLiteral("/comment/get/value");
    const QByteArray body = R"({"anything":"the caller's"})";
    BusinessTestBed::answer(server(), path, body, status);
    QSignalSpy read(m_service, &BusinessService::signal_getRemoteRawDataOK);
    QSignalSpy failed(m_service, &BusinessService::signal_getRemoteRawDataFailed);

    m_service->getRemoteRawData(5, 12, "c1");

    QTRY_COMPARE_WITH_TIMEOUT(read.count() + failed.count(), 1, 10000);
    if (status == 200) {
        QCOMPARE(read.first().first().toString(), QString::fromUtf8(body));
    } else {
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().value<QNetworkReply::NetworkError>(),
                 QNetworkReply::InternalServerError);
    }
    const HttpServer::Request request = server().requests(path).first();
    QCOMPARE(request.headers.value("authorization"), "Bearer " + kToken.toUtf8());
    QCOMPARE(BusinessReplies::formFields(request).mid(0, 3),
             Fields({{"data_type", "5"}, {"institution_id", "12"}, {"lesson_id", "c1"}}));
}

void tst_DefaultBusinessServiceSettings::withoutCurrentUser()
{
    m_context->currentUser = nullptr;
    QSignalSpy stored(m_service, &BusinessService::signal_sendTeacherSetting);

    QVERIFY(!m_service->sendTeacherSetting("mirror", "false"));
    m_service->getRemoteRawData(5, 12, "c1");
    m_service->setRemoteRawData(5, 12, "c1", "17", "v");

    // The store still ends in its one answer.
    QCOMPARE(stored.count(), 1);
    QCOMPARE(stored.first(), QVariantList({false, "mirror", "false"}));
    QTest::qWait(50);
    QVERIFY(server().requests().isEmpty());
}

void tst_DefaultBusinessServiceSettings::rollCallForms_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("successLog");

    const Fields signIn = {{"user_id", "s1"},
                           {"teacher_id", "t7"},
                           {"lesson_id", "c1"},
                           {"institution_id", "12"},
                           {"key", kSignKey},
                           {"third_token", kToken}};
    QTest::newRow("sign-in") << "signIn"
                             << "/roll/stusign" << signIn << "true"
                             << "--data; 7 ";
    QTest::newRow("sign-in-timeout") << "signInTimeout"
                                     << "/roll/stusignoff" << signIn << "true"
                                     << "--data; 8 ";
    QTest::newRow("register") << "register"
                              << "/roll/addstudent"
                              << Fields{{"user_id", "s1"},
                                        {"user_name", "Sam"},
                                        {"lesson_id", "c1"},
                                        {"institution_id", "12"},
                                        {"third_token", kToken}}
                              << ""
                              << "--data; 9 ";
    QTest::newRow("sign-in-key") << "signInKey"
                                 << "/roll/setkey"
                                 << Fields{{"teacher_id", "t7"},
                                           {"lesson_id", "c1"},
                                           {"third_token", kToken},
                                           {"user_id", "t7"},
                                           {"institution_id", "12"}}
                                 << kSignKey << "--data; 10 <15 characters>";
    QTest::newRow("snapshot") << "snapshot"
                              << "/wb/addSnapshot"
                              << Fields{{"teacher_id", "t7"},
                                        {"lesson_id", "c1"},
                                        {"wb_url", "https://img.example/wb.png?a=1&b=2"},
                                        {"name", "wb 1.png"},
                                        {"institution_id", "12"},
                                        {"third_token", kToken},
                                        {"user_id", "t7"}}
                              << ""
                              << "--data; 11 ";
}

QString tst_DefaultBusinessServiceSettings::callRoll(const QString &call, const QString &token)
{
    const auto flag = [](bool value) {
        return QString(value ? "true" : "false");
    };
    if (call == "signIn")
        return flag(m_service->largeClassUserSignIn("s1", "t7", "c1", "12", kSignKey, token));
    if (call == "signInTimeout")
        return flag(
                m_service->largeClassUserSignInTimeout("s1", "t7", "c1", "12", kSignKey, token));
    if (call == "register") {
        m_service->largeClassUserRegist("s1", "Sam", "c1", "12", token);
        return {};
    }
    if (call == "signInKey")
        return m_service->largeClassGetSignInKey("t7", "c1", "12", token);
    m_service->updateBlackboardSavingUrl(
            "t7", "c1", "12", "https://img.example/wb.png?a=1&b=2", "wb 1.png", token);
    return {};
}

void tst_DefaultBusinessServiceSettings::rollCallForms()
{
    QFETCH(QString, call);
    QFETCH(QString, path);
    QFETCH(Fields, fields);
    QFETCH(QString, result);
    QFETCH(QString, successLog);
    const QString data = call == "signInKey" ? kSignKey : QStringLiteral("done");
    BusinessTestBed::answer(
            server(),
            path,
            QStringLiteral(R"({"status":1,"data":"%1","msg":""})").arg(data).toUtf8());
    m_bed.log().clear();

    QCOMPARE(callRoll(call, kToken), result);

    const HttpServer::Request request = server().requests(path).first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.headers.value("authorization"), "Bearer " + kToken.toUtf8());
    const Fields sent = BusinessReplies::formFields(request);
    QCOMPARE(sent.mid(0, fields.size()), fields);
    QCOMPARE(sent.size(), fields.size() + 1);
    QCOMPARE(sent.last().first, QStringLiteral("trace_id"));
    QVERIFY2(m_bed.log().contains(successLog), qPrintable(m_bed.log().messages().join('\n')));
    // Neither switched the line.
    QVERIFY(m_bed.backup().requests().isEmpty());
}

void tst_DefaultBusinessServiceSettings::rollCallFailures_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("result");

    const QByteArray noStatus = R"({"msg":"no such lesson","data":"x y"})";
    QTest::newRow("sign-in-no-status")
            << "signIn" << noStatus << 200 << 0
            << "largeClassUserSignIn-failed:" + encodeUrl(QString::fromUtf8(noStatus)) << "false";
    QTest::newRow("sign-in-timeout-refused") << "signInTimeout" << QByteArray(R"({"status":0})")
                                             << 200 << 0 << "largeClassUserSignInTimeout-failed:"
                                             << "false";
    QTest::newRow("sign-in-silent")
            << "signIn" << QByteArray() << 200 << kSilentMs << "largeClassUserSignIn-timeout"
            << "false";
    QTest::newRow("sign-in-network-error")
            << "signIn" << QByteArray() << 500 << 0 << "largeClassUserSignIn-neterror:401"
            << "false";
    QTest::newRow("key-without-data") << "signInKey" << QByteArray(R"({"status":1})") << 200 << 0
                                      << "--data; 10 <0 characters>"
                                      << "";
    QTest::newRow("key-refused") << "signInKey" << QByteArray(R"({"status":2})") << 200 << 0
                                 << "largeClassGetSignInKey-failed:"
                                 << "";
    QTest::newRow("key-silent") << "signInKey" << QByteArray() << 200 << kSilentMs
                                << "largeClassGetSignInKey-timeout"
                                << "";
    QTest::newRow("snapshot-refused") << "snapshot" << QByteArray(R"({"status":0})") << 200 << 0
                                      << "updateBlackboardSavingUrlKey-failed:"
                                      << "";
}

void tst_DefaultBusinessServiceSettings::rollCallFailures()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, delayMs);
    QFETCH(QString, logged);
    QFETCH(QString, result);
    m_service->setWaitScale(0.05);
    for (const char *path :
         {"/roll/stusign", "/roll/stusignoff", "/roll/setkey", "/wb/addSnapshot"})
        BusinessTestBed::answer(server(), path, body, status, delayMs);
    m_bed.log().clear();

    QCOMPARE(callRoll(call, kToken), result);

    QVERIFY2(m_bed.log().contains(logged), qPrintable(m_bed.log().messages().join('\n')));
    QVERIFY(m_bed.backup().requests().isEmpty());
}

void tst_DefaultBusinessServiceSettings::rollCallEmptyToken()
{
    BusinessTestBed::answer(server(), "/roll/stusign", R"({"status":1,"data":""})");

    QCOMPARE(callRoll("signIn", QString()), QStringLiteral("true"));

    const HttpServer::Request request = server().requests("/roll/stusign").first();
    // "Bearer " alone: the server's parser trims the trailing blank.
    QVERIFY(request.headers.contains("authorization"));
    QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer"));
    const Fields sent = BusinessReplies::formFields(request);
    QVERIFY(sent.contains({"third_token", ""}));
}

QTEST_MAIN(tst_DefaultBusinessServiceSettings)
#include "tst_defaultbusinessservice_settings.moc"
