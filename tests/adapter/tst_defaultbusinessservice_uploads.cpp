#include "adapter/defaultbusinessservice.h"
#include "businessreplies.h"
#include "businesstestbed.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "reportrecorder.h"
#include "testenvironment.h"

#include <QFile>
#include <QtTest>

using BusinessReplies::Fields;

namespace {

const QString kToken = QStringLiteral("upload-SECRET-token");
const QString kThirdToken = QStringLiteral("third-SECRET-token");
const QByteArray kUploadOk = R"({"status":"ok","message":"","data":{"name":"n","oss":"%1"}})";

// Every signal the upload, courseware and replay calls answer with.
struct Answers
{
    explicit Answers(BusinessService *service)
        : started(service, &BusinessService::signal_UploadpicStart)
        , progress(service, &BusinessService::signal_UploadpicProcess)
        , finished(service, &BusinessService::signal_UploadpicFinished)
        , coursewareListed(service, &BusinessService::signal_getLessonCoursewareSuccess)
        , coursewareFailed(service, &BusinessService::signal_getLessonCoursewareFailed)
        , replayReady(service, &BusinessService::signal_getServerReplayVideoStatusSuccess)
        , replayFailed(service, &BusinessService::signal_getServerReplayVideoStatusFailed)
        , replayExpired(service, &BusinessService::signal_replayVideoExpired)
    {}

    int replayAnswers() const
    {
        return replayReady.count() + replayFailed.count() + replayExpired.count();
    }

    QSignalSpy started;
    QSignalSpy progress;
    QSignalSpy finished;
    QSignalSpy coursewareListed;
    QSignalSpy coursewareFailed;
    QSignalSpy replayReady;
    QSignalSpy replayFailed;
    QSignalSpy replayExpired;
};

} // namespace

// Picture uploads, the courseware list, the replay status, online-test
// answers and the device-test data against a business server on the loopback.
class tst_DefaultBusinessServiceUploads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void uploadSendsThePicture_data();
    void uploadSendsThePicture();
    void uploadOfAMissingFile();
    void uploadFailures_data();
    void uploadFailures();
    void concurrentUploadsKeepTheirTags();
    void courseware_data();
    void courseware();
    void replayStatus_data();
    void replayStatus();
    void lightWeightReplayRequest();
    void onlineTestAnswers_data();
    void onlineTestAnswers();
    void deviceTestData_data();
    void deviceTestData();

private:
    HttpServer &server() { return m_bed.server(); }
    // A picture file of that many bytes, made afresh.
    QString pictureFile(const QString &name, int sizeBytes);
    UploadPicInfo pictureInfo(const QString &tag, const QString &name, const QString &path) const
    {
        return {640, 480, name, path, tag};
    }

    BusinessTestBed m_bed;
    DefaultBusinessService *m_service = nullptr;
    QString m_folder;
};

void tst_DefaultBusinessServiceUploads::initTestCase()
{
    QVERIFY(m_bed.start());
    m_folder = TestEnvironment::freshDir("pictures");
}

void tst_DefaultBusinessServiceUploads::init()
{
    m_bed.reset();
    m_service = m_bed.service();
}

void tst_DefaultBusinessServiceUploads::cleanupTestCase()
{
    QCOMPARE(m_bed.finish({kToken, kThirdToken}), QStringList());
}

QString tst_DefaultBusinessServiceUploads::pictureFile(const QString &name, int sizeBytes)
{
    const QString path = m_folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    QByteArray bytes(sizeBytes, '\0');
    for (int i = 0; i < sizeBytes; ++i)
        bytes[i] = char(i * 7 + i / 251);
    file.write(bytes);
    return path;
}

void tst_DefaultBusinessServiceUploads::uploadSendsThePicture_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("disposition");

    QTest::newRow("plain") << "snap.jpg"
                           << QByteArray(R"(form-data; name="image"; filename="snap.jpg")");
    // A name must stay inside its parameter and its header.
    QTest::newRow("quote-backslash-line-break")
            << "a\"b\r\nX-Evil: 1\\c.jpg"
            << QByteArray(R"(form-data; name="image"; filename="a%22bX-Evil: 1%5Cc.jpg")");
    QTest::newRow("utf8")
            << QString::fromUtf8("图片.jpg")
            << QString::fromUtf8(R"(form-data; name="image"; filename="图片.jpg")").toUtf8();
}

void tst_DefaultBusinessServiceUploads::uploadSendsThePicture()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, disposition);
    const QString path = pictureFile("picture.bin", 512 * 1024);
    QFile picture(path);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    const QByteArray bytes = picture.readAll();
    server().route("/file/upload", 200, QString(kUploadOk).arg("https://oss/p.jpg").toUtf8());
    Answers answers(m_service);

    const UploadPicResult result = m_service->uploadPicture(
            "im", pictureInfo("im", fileName, path), "77", "u1", "c9", kToken);

    QCOMPARE(result.type, int(BSRC_NONE));
    QCOMPARE(answers.started.count(), 1);
    QCOMPARE(answers.started.first(), (QVariantList{"im", fileName, 640, 480, bytes.toBase64()}));
    QTRY_COMPARE_WITH_TIMEOUT(answers.finished.count(), 1, 20000);
    QCOMPARE(answers.finished.first(),
             (QVariantList{"im", fileName, "https://oss/p.jpg", 640, 480}));
    for (const QVariantList &step : qAsConst(answers.progress)) {
        QCOMPARE(step.mid(0, 2), (QVariantList{"im", fileName}));
        QVERIFY2(step.at(2).toInt() >= 0 && step.at(2).toInt() < 100,
                 qPrintable(step.at(2).toString()));
    }

    const auto requests = server().requests("/file/upload");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().headers.value("authorization"), "Bearer " + kToken.toUtf8());
    const QList<HttpServer::FormPart> parts = HttpServer::formParts(requests.first());
    QCOMPARE(parts.size(), 9);
    const Fields fields = BusinessReplies::formFields(requests.first());
    const Fields expected = {{"provider", "im"},
                             {"version", "3.2.1"},
                             {"institution_id", "77"},
                             {"user_id", "u1"},
                             {"lesson_id", "c9"},
                             {"lesson_type", "0"},
                             {"third_token", kToken}};
    QCOMPARE(fields.mid(0, 7), expected);
    QCOMPARE(fields.last().first, QStringLiteral("trace_id"));
    const HttpServer::FormPart image = parts.at(7);
    QCOMPARE(image.headers.value("content-type"), QByteArray("image/jpeg"));
    QCOMPARE(image.headers.value("content-disposition"), disposition);
    QVERIFY(image.body == bytes);
}

void tst_DefaultBusinessServiceUploads::uploadOfAMissingFile()
{
    Answers answers(m_service);

    const UploadPicResult result = m_service->uploadPicture(
            "im", pictureInfo("im", "gone.jpg", m_folder + "/gone.jpg"), "77", "u1", "c9", kToken);

    QCOMPARE(result.type, int(BSRC_SERVER_ERROR));
    QCOMPARE(answers.started.count(), 1);
    QCOMPARE(answers.started.first(), (QVariantList{"im", "gone.jpg", 640, 480, QByteArray()}));
    QCOMPARE(answers.finished.count(), 1);
    QCOMPARE(answers.finished.first(), (QVariantList{"im", "gone.jpg", QString(), 0, 0}));
    QCoreApplication::processEvents();
    QVERIFY(server().requests("/file/upload").isEmpty());
}

void tst_DefaultBusinessServiceUploads::uploadFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("report");

    QTest::newRow("refused") << 200 << QByteArray(R"({"status":"no","message":"too big"})")
                             << "upload_pic_api_error:too big";
    QTest::newRow("not-json") << 200 << QByteArray("<html>") << "upload_pic_api_error:parse error";
    QTest::newRow("server-error") << 500 << QByteArray("down") << QString();
    QTest::newRow("not-found") << 404 << QByteArray() << QString();
}

void tst_DefaultBusinessServiceUploads::uploadFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, report);
    server().route("/file/upload", [status, body](const HttpServer::Request &) {
        return BusinessReplies::response(body, status);
    });
    ReportRecorder reports;
    Answers answers(m_service);

    m_service->uploadPicture("exercises",
                             pictureInfo("ex", "p.jpg", pictureFile("p.jpg", 1000)),
                             "77",
                             "u1",
                             "c9",
                             kToken);

    QTRY_COMPARE(answers.finished.count(), 1);
    QCOMPARE(answers.finished.first(), (QVariantList{"ex", "p.jpg", QString(), 640, 480}));
    const QList<QVariantList> reported = reports.arguments("ReportCommonLog::info");
    QCOMPARE(reported, report.isEmpty() ? QList<QVariantList>() : QList<QVariantList>{{report}});
    // One upload, one finish, however its failure came.
    QTest::qWait(50);
    QCOMPARE(answers.finished.count(), 1);
}

void tst_DefaultBusinessServiceUploads::concurrentUploadsKeepTheirTags()
{
    // Each upload's address names its provider; the chat's answers late.
    server().route("/file/upload", [](const HttpServer::Request &request) {
        const QString provider = BusinessReplies::field(request, "provider");
        return BusinessReplies::response(QString(kUploadOk).arg("https://oss/" + provider).toUtf8(),
                                         200,
                                         provider == "im" ? 300 : 0);
    });
    Answers answers(m_service);

    m_service->uploadPicture("im",
                             pictureInfo("im", "a.jpg", pictureFile("a.jpg", 64 * 1024)),
                             "77",
                             "u1",
                             "c9",
                             kToken);
    m_service->uploadPicture("exercises",
                             pictureInfo("exercises", "b.jpg", pictureFile("b.jpg", 64 * 1024)),
                             "77",
                             "u1",
                             "c9",
                             kToken);

    QTRY_COMPARE(answers.finished.count(), 2);
    QCOMPARE(answers.finished.at(0),
             (QVariantList{"exercises", "b.jpg", "https://oss/exercises", 640, 480}));
    QCOMPARE(answers.finished.at(1), (QVariantList{"im", "a.jpg", "https://oss/im", 640, 480}));
    for (const QVariantList &step : qAsConst(answers.progress)) {
        const QString tag = step.at(0).toString();
        QVERIFY(tag == "im" || tag == "exercises");
        QCOMPARE(step.at(1).toString(),
                 tag == "im" ? QStringLiteral("a.jpg") : QStringLiteral("b.jpg"));
    }
}

void tst_DefaultBusinessServiceUploads::courseware_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantList>("listed"); // empty: no list
    QTest::addColumn<QString>("failure");     // empty: no failure

    QTest::newRow("listed") << 200
                            << QByteArray(R"({"status":1,"data":[{"attach_convert_url":"u1"},{}]})")
                            << QVariantList{QStringList{"u1", ""}} << QString();
    QTest::newRow("status-text-empty-list") << 200 << QByteArray(R"({"status":"1","data":[]})")
                                            << QVariantList{QStringList()} << QString();
    // A refusal is not a lesson without courseware.
    QTest::newRow("refused") << 200 << QByteArray(R"({"status":0,"msg":"no"})") << QVariantList()
                             << "api-status-wrong:0";
    QTest::newRow("not-json") << 200 << QByteArray("<html>") << QVariantList()
                              << "api-status-wrong:";
    QTest::newRow("network-error") << 404 << QByteArray() << QVariantList() << "net-error-203";
}

void tst_DefaultBusinessServiceUploads::courseware()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QVariantList, listed);
    QFETCH(QString, failure);
    server().route("/file/get/clilistlessondoc", [status, body](const HttpServer::Request &) {
        return BusinessReplies::response(body, status);
    });
    Answers answers(m_service);

    m_service->getLessonCourseware("c9", kToken);

    QTRY_COMPARE(answers.coursewareListed.count() + answers.coursewareFailed.count(), 1);
    QCOMPARE(answers.coursewareListed.count(), listed.size());
    if (!listed.isEmpty())
        QCOMPARE(answers.coursewareListed.first().first().toStringList(),
                 listed.first().toStringList());
    if (!failure.isEmpty())
        QCOMPARE(answers.coursewareFailed.first(), QVariantList{failure});
    const auto requests = server().requests("/file/get/clilistlessondoc");
    QCOMPARE(requests.first().headers.value("authorization"), "Bearer " + kToken.toUtf8());
    Fields fields = BusinessReplies::formFields(requests.first());
    QCOMPARE(fields.takeLast().first, QStringLiteral("trace_id"));
    QCOMPARE(fields, (Fields{{"lid", "c9"}}));
    // One outcome per request.
    QTest::qWait(50);
    QCOMPARE(answers.coursewareListed.count() + answers.coursewareFailed.count(), 1);
}

void tst_DefaultBusinessServiceUploads::replayStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantList>("ready");
    QTest::addColumn<QStringList>("failures");
    QTest::addColumn<bool>("expired");

    QTest::newRow("ready")
            << 200
            << QByteArray(
                       R"({"status":1,"data":{"can_replay":1,"status":1,"lesson_id":123,"play_url":"https://v/1.m3u8"}})")
            << QVariantList{"123", "https://v/1.m3u8"} << QStringList() << false;
    QTest::newRow("ready-texts")
            << 200
            << QByteArray(
                       R"({"status":"1","data":{"can_replay":"1","status":"1","lesson_id":"c9","play_url":"ab"}})")
            << QVariantList{"c9", "ab"} << QStringList() << false;
    QTest::newRow("expired")
            << 200
            << QByteArray(
                       R"({"status":1,"data":{"can_replay":0,"status":1,"play_url":"https://v"}})")
            << QVariantList() << QStringList() << true;
    QTest::newRow("one-character-url")
            << 200
            << QByteArray(R"({"status":1,"data":{"can_replay":1,"status":1,"play_url":"x"}})")
            << QVariantList() << QStringList{"record-state-wrong:1"} << false;
    QTest::newRow("not-recorded-yet")
            << 200
            << QByteArray(
                       R"({"status":1,"data":{"can_replay":1,"status":2,"play_url":"https://v"}})")
            << QVariantList() << QStringList{"record-state-wrong:2"} << false;
    QTest::newRow("refused") << 200 << QByteArray(R"({"status":0})") << QVariantList()
                             << QStringList{"api-status-wrong:0"} << false;
}

void tst_DefaultBusinessServiceUploads::replayStatus()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QVariantList, ready);
    QFETCH(QStringList, failures);
    QFETCH(bool, expired);
    server().route("/stream/info", [status, body](const HttpServer::Request &) {
        return BusinessReplies::response(body, status);
    });
    Answers answers(m_service);

    m_service->getServerReplayVideoStatus("c9", kToken);

    QTRY_VERIFY(answers.replayAnswers() > 0);
    QTest::qWait(50);
    QCOMPARE(answers.replayReady.count(), ready.isEmpty() ? 0 : 1);
    if (!ready.isEmpty())
        QCOMPARE(answers.replayReady.first(), ready);
    QStringList failed;
    for (const QVariantList &failure : qAsConst(answers.replayFailed))
        failed << failure.first().toString();
    QCOMPARE(failed, failures);
    QCOMPARE(answers.replayExpired.count(), expired ? 1 : 0);

    const auto requests = server().requests("/stream/info");
    QCOMPARE(requests.first().headers.value("authorization"), "Bearer " + kToken.toUtf8());
    Fields fields = BusinessReplies::formFields(requests.first());
    QCOMPARE(fields.takeLast().first, QStringLiteral("trace_id"));
    QCOMPARE(fields, (Fields{{"lesson_id", "c9"}, {"version", "3.2.1"}}));
}

void tst_DefaultBusinessServiceUploads::lightWeightReplayRequest()
{
    // The light-weight form carries its third token; a network error is told
    // by number, then by Qt's text.
    server().route("/stream/info",
                   [](const HttpServer::Request &) { return BusinessReplies::response({}, 404); });
    Answers answers(m_service);

    m_service->getServerReplayVideoStatusForLightWeight("77", "u1", "c9", kThirdToken);

    QTRY_COMPARE(answers.replayFailed.count(), 2);
    QCOMPARE(answers.replayFailed.first(), QVariantList{"net-error-203"});
    QVERIFY(!answers.replayFailed.at(1).first().toString().isEmpty());
    const auto requests = server().requests("/stream/info");
    QCOMPARE(requests.first().headers.value("authorization"), "Bearer " + kThirdToken.toUtf8());
    Fields fields = BusinessReplies::formFields(requests.first());
    QCOMPARE(fields.takeLast().first, QStringLiteral("trace_id"));
    QCOMPARE(fields,
             (Fields{{"institution_id", "77"},
                     {"user_id", "u1"},
                     {"lesson_id", "c9"},
                     {"lesson_type", "0"},
                     {"third_token", kThirdToken},
                     {"version", "3.2.1"}}));
}

void tst_DefaultBusinessServiceUploads::onlineTestAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("report");

    QTest::newRow("stored") << 200 << QByteArray(R"({"status":1})") << QString();
    QTest::newRow("stored-ok") << 200 << QByteArray(R"({"status":"ok"})") << QString();
    QTest::newRow("refused") << 200 << QByteArray(R"({"status":0,"msg":"closed"})")
                             << "online_test_api_error:updateOnlineTest-failed:status=0";
    QTest::newRow("network-error")
            << 404 << QByteArray() << "online_test_api_error:updateOnlineTest-neterror:203";
}

void tst_DefaultBusinessServiceUploads::onlineTestAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, report);
    server().route("/question/result", [status, body](const HttpServer::Request &) {
        return BusinessReplies::response(body, status);
    });
    ReportRecorder reports;

    m_service->updateOnlineTest(kToken, {{"b", "2"}, {"a", "1"}});

    QTRY_COMPARE(server().requests("/question/result").size(), 1);
    const HttpServer::Request request = server().requests("/question/result").first();
    Fields fields = BusinessReplies::formFields(request);
    QCOMPARE(fields.takeLast().first, QStringLiteral("trace_id"));
    QCOMPARE(fields, (Fields{{"a", "1"}, {"b", "2"}, {"version", "3.2.1"}}));
    QCOMPARE(request.headers.value("authorization"), "Bearer " + kToken.toUtf8());
    if (report.isEmpty()) {
        QTest::qWait(100);
        QVERIFY(reports.arguments("ReportCommonLog::info").isEmpty());
    } else {
        QTRY_COMPARE(reports.arguments("ReportCommonLog::info"), QList<QVariantList>{{report}});
    }
}

void tst_DefaultBusinessServiceUploads::deviceTestData_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("result");

    QTest::newRow("data") << QByteArray(R"({"status":1,"data":{"a":1}})") << 200 << 0
                          << "{\n    \"a\": 1\n}\n";
    QTest::newRow("refused")
            << QByteArray(R"({"status":0,"msg":"no way"})") << 200 << 0
            << "getUserConfigParams-failed:%7B%22status%22%3A0%2C%22msg%22%3A%22no%20way%22%7D";
    QTest::newRow("network-error")
            << QByteArray() << 404 << 0 << "getUserConfigParams-neterror:203";
    QTest::newRow("time-out") << QByteArray("{}") << 200 << 60000 << "getUserConfigParams-timeout";
}

void tst_DefaultBusinessServiceUploads::deviceTestData()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, delayMs);
    QFETCH(QString, result);
    server().route("/service/check/equipment", [=](const HttpServer::Request &) {
        return BusinessReplies::response(body, status, delayMs);
    });
    m_service->setWaitScale(0.02);

    QCOMPARE(m_service->getDeviceTestData("1001", "u1", "student", "zh", kToken, "77"), result);

    const auto requests = server().requests("/service/check/equipment");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().headers.value("authorization"), "Bearer " + kToken.toUtf8());
    Fields fields = BusinessReplies::formFields(requests.first());
    QCOMPARE(fields.takeLast().first, QStringLiteral("trace_id"));
    QCOMPARE(fields,
             (Fields{{"client_type", "windows"},
                     {"app_id", "1001"},
                     {"user_id", "u1"},
                     {"user_type", "student"},
                     {"lang", "zh"},
                     {"institution_id", "77"}}));
}

QTEST_GUILESS_MAIN(tst_DefaultBusinessServiceUploads)
#include "tst_defaultbusinessservice_uploads.moc"
