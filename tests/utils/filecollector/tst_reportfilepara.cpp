#include "logcapture.h"
#include "testenvironment.h"

#include "clientcontext.h"
#include "controller/filecollector/logfileinfogenerator.h"
#include "model/user.h"
#include "utils/filecollector/reportfilepara.h"
#include "utils/utility.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QStringList kJsonKeys = {"classId",
                               "cmdType",
                               "description",
                               "fileDir",
                               "fileType",
                               "guid",
                               "institutionId",
                               "masterName",
                               "noUpload",
                               "searchLog",
                               "serverUrl",
                               "uploadMode",
                               "userId",
                               "version"};

QJsonObject objectOf(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

ReportFilePara filledRecord()
{
    ReportFilePara para;
    para.cmdType = QStringLiteral("upload");
    para.productName = QStringLiteral("product");
    para.productTn = QStringLiteral("tn");
    para.userType = QStringLiteral("0");
    para.serverUrl = QStringLiteral("http://api");
    para.fileType = QStringLiteral("zip");
    para.guid = QStringLiteral("guid-1");
    para.masterName = QStringLiteral("classdesk");
    para.version = QStringLiteral("2.0");
    para.institutionId = QStringLiteral("7");
    para.userId = QStringLiteral("u-1");
    para.description = QStringLiteral("room_1,13800000000");
    para.uploadMode = QStringLiteral("oss");
    para.noUpload = QStringLiteral("1");
    para.fileDir = QStringLiteral("/batch/");
    para.searchLog = QStringLiteral("1");
    para.classId = QStringLiteral("c-1");
    return para;
}

} // namespace

class tst_ReportFilePara : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void headerAlone();
    void freshRecordHoldsFourteenKeys();
    void jsonRoundTrip();
    void fromJsonReadsWhatIsThere_data();
    void fromJsonReadsWhatIsThere();
    void fileRoundTripForcesSwitches();
    void validity_data();
    void validity();
    void copyContentKeepsCommandAndCommandLineFields();

    void generateFromRunningClient_data();
    void generateFromRunningClient();
    void productFactsFromUpdateSettings();
    void generateFailsWithoutBusinessServer();

private:
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
};

void tst_ReportFilePara::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("businessServerUrl"),
                            QStringLiteral("http://127.0.0.1:9/api"));
}

void tst_ReportFilePara::cleanup()
{
    m_context.reset();
    m_user.reset();
    QFile::remove(QCoreApplication::applicationDirPath() + QLatin1String("/ovupdate.ini"));
}

void tst_ReportFilePara::headerAlone()
{
    CmdParamHeader ping;
    ping.cmdType = QStringLiteral("ping");
    QCOMPARE(ping.toJsonStr(), QStringLiteral(R"({"cmdType":"ping"})"));

    CmdParamHeader read;
    read.fromJson(R"({"cmdType":"updateinfo","userId":"x"})");
    QCOMPARE(read.cmdType, QStringLiteral("updateinfo"));
    read.fromJson(QStringLiteral("no json"));
    QCOMPARE(read.cmdType, QString());
}

void tst_ReportFilePara::freshRecordHoldsFourteenKeys()
{
    const QJsonObject object = objectOf(ReportFilePara().toJsonStr());
    QCOMPARE(object.keys(), kJsonKeys);
    for (const QString &key : kJsonKeys) {
        QVERIFY2(object.value(key).isString(), qPrintable(key));
        QCOMPARE(object.value(key).toString(),
                 key == QLatin1String("searchLog") ? QStringLiteral("0") : QString());
    }
    QVERIFY(!ReportFilePara().isValide());
}

void tst_ReportFilePara::jsonRoundTrip()
{
    const ReportFilePara written = filledRecord();
    ReportFilePara read;
    read.fromJson(written.toJsonStr());

    QCOMPARE(read.toJsonStr(), written.toJsonStr());
    QCOMPARE(read.cmdType, QStringLiteral("upload"));
    // Command-line only: never in the JSON.
    QCOMPARE(read.productName, QString());
    QCOMPARE(read.productTn, QString());
    QCOMPARE(read.userType, QString());
}

void tst_ReportFilePara::fromJsonReadsWhatIsThere_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("searchLog");
    QTest::addColumn<QString>("institutionId");
    QTest::addColumn<QString>("userId");

    QTest::newRow("no-searchLog") << R"({"userId":"u"})"
                                  << ""
                                  << ""
                                  << "u";
    QTest::newRow("number-as-text") << R"({"institutionId":123,"searchLog":"1"})"
                                    << "1"
                                    << "123"
                                    << "";
    QTest::newRow("no-json") << "{broken"
                             << ""
                             << ""
                             << "";
    QTest::newRow("chinese") << QStringLiteral(R"({"userId":"张老师"})") << ""
                             << "" << QStringLiteral("张老师");
}

void tst_ReportFilePara::fromJsonReadsWhatIsThere()
{
    QFETCH(QString, json);
    ReportFilePara para;
    para.userType = QStringLiteral("0");
    para.fromJson(json);
    QTEST(para.searchLog, "searchLog");
    QTEST(para.institutionId, "institutionId");
    QTEST(para.userId, "userId");
    QCOMPARE(para.userType, QStringLiteral("0"));
}

void tst_ReportFilePara::fileRoundTripForcesSwitches()
{
    const QString path
            = TestEnvironment::freshDir(QStringLiteral("para")) + QLatin1String("/info.txt");
    const ReportFilePara written = filledRecord();
    QVERIFY(written.toFile(path));

    ReportFilePara read;
    QVERIFY(read.fromFile(path));
    QCOMPARE(read.noUpload, QStringLiteral("0"));
    QCOMPARE(read.searchLog, QStringLiteral("0"));
    QCOMPARE(read.fileDir, QString());
    QCOMPARE(read.userId, written.userId);
    QCOMPARE(read.description, written.description);
    QCOMPARE(read.classId, written.classId);

    QVERIFY(!written.toFile(QString()));
    QVERIFY(!written.toFile(QFileInfo(path).absolutePath())); // a folder
    QVERIFY(!read.fromFile(path + QLatin1String(".missing")));

    // A file without JSON still reads, with the switches forced.
    TestEnvironment::writeFile(path, "not json");
    ReportFilePara empty;
    empty.noUpload = QStringLiteral("1");
    QVERIFY(empty.fromFile(path));
    QCOMPARE(empty.userId, QString());
    QCOMPARE(empty.noUpload, QStringLiteral("0"));
}

void tst_ReportFilePara::validity_data()
{
    QTest::addColumn<QString>("serverUrl");
    QTest::addColumn<QString>("masterName");
    QTest::addColumn<QString>("guid");
    QTest::addColumn<bool>("valid");

    QTest::newRow("all") << "http://a"
                         << "classdesk"
                         << "g" << true;
    QTest::newRow("no-server") << ""
                               << "classdesk"
                               << "g" << false;
    QTest::newRow("no-name") << "http://a"
                             << ""
                             << "g" << false;
    QTest::newRow("no-guid") << "http://a"
                             << "classdesk"
                             << "" << false;
}

void tst_ReportFilePara::validity()
{
    ReportFilePara para;
    QFETCH(QString, serverUrl);
    QFETCH(QString, masterName);
    QFETCH(QString, guid);
    para.serverUrl = serverUrl;
    para.masterName = masterName;
    para.guid = guid;
    QTEST(para.isValide(), "valid");
}

void tst_ReportFilePara::copyContentKeepsCommandAndCommandLineFields()
{
    ReportFilePara target;
    target.cmdType = QStringLiteral("updateinfo");
    target.userType = QStringLiteral("1");
    const ReportFilePara source = filledRecord();
    target.copyContent(source);

    QCOMPARE(target.cmdType, QStringLiteral("updateinfo"));
    QCOMPARE(target.userType, QStringLiteral("1"));
    QCOMPARE(target.productName, QString());
    QJsonObject expected = objectOf(source.toJsonStr());
    expected.insert(QStringLiteral("cmdType"), QStringLiteral("updateinfo"));
    QCOMPARE(objectOf(target.toJsonStr()), expected);

    UploadFilePara upload;
    UploadFilePara other;
    static_cast<ReportFilePara &>(other) = source;
    other.fileName = QStringLiteral("a.zip");
    other.filePath = QStringLiteral("/tmp/a.zip");
    other.fileSize = 42;
    upload.copyContent(other);
    QCOMPARE(upload.fileName, other.fileName);
    QCOMPARE(upload.filePath, other.filePath);
    QCOMPARE(upload.fileSize, 42);
    QCOMPARE(upload.userId, QString());
}

void tst_ReportFilePara::generateFromRunningClient_data()
{
    QTest::addColumn<QString>("userJson");
    QTest::addColumn<QString>("clientType");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("userType");

    QTest::newRow("no-user") << ""
                             << ""
                             << "0"
                             << "undef"
                             << "1";
    QTest::newRow("teacher-with-mobile") << R"({"id":"t-1","mobile":"13800000000"})"
                                         << "teacher"
                                         << "t-1"
                                         << "undef,13800000000"
                                         << "0";
    QTest::newRow("student-without-mobile") << R"({"id":"s-1"})"
                                            << "student"
                                            << "s-1"
                                            << "undef"
                                            << "1";
    QTest::newRow("teacher-in-other-case") << R"({"id":"t-2"})"
                                           << "Teacher"
                                           << "t-2"
                                           << "undef"
                                           << "1";
}

void tst_ReportFilePara::generateFromRunningClient()
{
    QFETCH(QString, userJson);
    QFETCH(QString, clientType);

    if (!userJson.isEmpty()) {
        m_user = std::make_unique<User>(userJson);
        m_context->currentUser = m_user.get();
    }
    m_context->setParameter(QStringLiteral("clienttype"), clientType);
    m_context->setParameter(QStringLiteral("uploadLogMode"), QStringLiteral("oss"));
    m_context->clientVersion = QStringLiteral("3.1.0");
    m_context->institutionId = 42;

    LogCapture log;
    ReportFilePara para;
    para.cmdType = QStringLiteral("ping");
    para.fileDir = QStringLiteral("/kept/");
    QVERIFY(LogFileInfoGenerator::generateUploadPara(para));

    QCOMPARE(para.serverUrl, QStringLiteral("http://127.0.0.1:9/api"));
    QCOMPARE(para.version, QStringLiteral("3.1.0"));
    QCOMPARE(para.institutionId, QStringLiteral("42"));
    QTEST(para.userId, "userId");
    QTEST(para.description, "description");
    QTEST(para.userType, "userType");
    QCOMPARE(para.uploadMode, QStringLiteral("oss"));
    QCOMPARE(para.noUpload, QStringLiteral("0"));
    QCOMPARE(para.masterName, QStringLiteral("tst_reportfilepara"));
    QCOMPARE(para.classId, QString());
    // Left as they were.
    QCOMPARE(para.cmdType, QStringLiteral("ping"));
    QCOMPARE(para.fileDir, QStringLiteral("/kept/"));
    QCOMPARE(para.searchLog, QStringLiteral("0"));

    QVERIFY(log.contains(QStringLiteral("LogReporterProxy::generateUploadPara:params:")));
    QVERIFY(log.contains(QStringLiteral("--user ") + para.userId));
    QCOMPARE(log.contains(QStringLiteral("LogReporterProxy::startProxy: curuser in null")),
             userJson.isEmpty());
}

void tst_ReportFilePara::productFactsFromUpdateSettings()
{
    TestEnvironment::writeFile(
            QCoreApplication::applicationDirPath() + QLatin1String("/ovupdate.ini"),
            QStringLiteral("[product]\nProductName=课堂助手\nProductTn=TN-9\n").toUtf8());
    ReportFilePara para;
    QVERIFY(LogFileInfoGenerator::generateUploadPara(para));
    QCOMPARE(para.productName, QStringLiteral("课堂助手"));
    QCOMPARE(para.productTn, QStringLiteral("TN-9"));

    QFile::remove(QCoreApplication::applicationDirPath() + QLatin1String("/ovupdate.ini"));
    QVERIFY(LogFileInfoGenerator::generateUploadPara(para));
    QCOMPARE(para.productName, QString());
    QCOMPARE(para.productTn, QString());
}

void tst_ReportFilePara::generateFailsWithoutBusinessServer()
{
    m_context->setParameter(QStringLiteral("businessServerUrl"), QString());
    ReportFilePara para = filledRecord();
    const QString before = para.toJsonStr();

    LogCapture log;
    QVERIFY(!LogFileInfoGenerator::generateUploadPara(para));
    QVERIFY(log.contains(QStringLiteral("LogReporterProxy::startProxy:apiServerUrl is empty")));
    QCOMPARE(para.toJsonStr(), before);
    QCOMPARE(para.userType, QStringLiteral("0"));
    QCOMPARE(para.productName, QStringLiteral("product"));
}

QTEST_GUILESS_MAIN(tst_ReportFilePara)
#include "tst_reportfilepara.moc"
