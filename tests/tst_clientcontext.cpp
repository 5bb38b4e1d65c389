#include "adapter/defaultbusinessservice.h"
#include "adapter/imsession/imsession.h"
#include "adapter/largeclasslinemanager.h"
#include "cipherfixture.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "logcapture.h"
#include "modules/performance/performancecenter.h"
#include "testenvironment.h"
#include "utils/utility.h"

#include <QtTest>

class tst_ClientContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void withoutAppIni();
    void initializeReadsAppIni();
    void secondInitializeMakesNothing();
    void uninitializeWritesLocalDataFirst();
    void parameterTable_data();
    void parameterTable();
    void metaObject();
    void shortReadsWithoutAContext();
    void languageFollowerHearsUntilItGoes();

private:
    static QString localDataPath();
};

void tst_ClientContext::initTestCase()
{
    QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME"));
    CipherFixture::install();
}

void tst_ClientContext::cleanup()
{
    delete ClientContext::clientContext;
    QFile::remove(TestEnvironment::resourcesDir() + QStringLiteral("/app.ini"));
    QFile::remove(localDataPath());
}

QString tst_ClientContext::localDataPath()
{
    ClientContext probe;
    return probe.getLoadDataFileName();
}

void tst_ClientContext::withoutAppIni()
{
    QVERIFY(!ClientContext::initialize());
    ClientContext *context = ClientContext::clientContext;
    QVERIFY(context);
    QCOMPARE(context->clientVersion, QStringLiteral("1.6.4"));
    QVERIFY(!context->businessService);
    QVERIFY(context->runTimeState);
    QVERIFY(context->parameters.isEmpty());

    QVERIFY(ClientContext::initialize());
    QCOMPARE(ClientContext::clientContext, context);
    QVERIFY(!context->businessService);
}

void tst_ClientContext::initializeReadsAppIni()
{
    TestEnvironment::writeResource(
            QStringLiteral("app.ini"),
            R"({"configServerUrl":"http://c/","businessServerUrl":"http://b/","n":15,)"
            R"("t":true,"z":null,"a":[1],"appId":"app-1","streamSdkSignKey":"S3CR3T"})");
    LogCapture log;
    QVERIFY(ClientContext::initialize());
    ClientContext *context = ClientContext::clientContext;
    QCOMPARE(context->getParameter("businessServerUrl"), QStringLiteral("http://c/"));
    QCOMPARE(context->getParameter("configServerUrl"), QStringLiteral("http://c/"));
    QCOMPARE(context->appId, QStringLiteral("app-1"));
    QCOMPARE(context->appMode, int(AppMode1vs1));
    QCOMPARE(context->clientVersion, getMyVersion());
    QVERIFY(context->businessService);
    QVERIFY(ImSession::imSession);
    QVERIFY(LargeClassLineManager::soleInstance);
    QVERIFY(PerformanceCenter::center);

    QVERIFY(log.contains("ini: " + TestEnvironment::resourcesDir() + "/app.ini"));
    QVERIFY(log.contains(R"("streamSdkSignKey":"***")"));
    QVERIFY(!log.contains("S3CR3T"));
}

void tst_ClientContext::secondInitializeMakesNothing()
{
    TestEnvironment::writeResource(QStringLiteral("app.ini"), R"({"appId":"a"})");
    QVERIFY(ClientContext::initialize());
    ClientContext *context = ClientContext::clientContext;
    const DefaultBusinessService *service = context->businessService;
    const ImSession *session = ImSession::imSession;
    const LargeClassLineManager *lines = LargeClassLineManager::soleInstance;

    QVERIFY(ClientContext::initialize());
    QCOMPARE(ClientContext::clientContext, context);
    QCOMPARE(context->businessService, service);
    QCOMPARE(ImSession::imSession, session);
    QCOMPARE(LargeClassLineManager::soleInstance, lines);
}

void tst_ClientContext::uninitializeWritesLocalDataFirst()
{
    TestEnvironment::writeResource(QStringLiteral("app.ini"), R"({"appId":"a"})");
    QVERIFY(ClientContext::initialize());
    ClientContext::clientContext->localData.insert(QStringLiteral("language"),
                                                   QStringLiteral("en"));
    QVERIFY(!QFile::exists(localDataPath()));

    LogCapture log;
    ClientContext::uninitialize();
    QVERIFY(!ClientContext::clientContext);
    QVERIFY(QFile::exists(localDataPath()));
    const QStringList lines = log.messages();
    const int written = lines.indexOf("write local data successed");
    QVERIFY(written >= 0);
    QCOMPARE(lines.indexOf("client context uninitialized"), lines.size() - 1);
    QVERIFY(written < lines.size() - 1);
}

void tst_ClientContext::parameterTable_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("size");
    QTest::newRow("number") << R"({"n":15,"d":0.5})"
                            << "n"
                            << "15" << 2;
    QTest::newRow("fraction") << R"({"n":15,"d":0.5})"
                              << "d"
                              << "0.5" << 2;
    QTest::newRow("true") << R"({"t":true})"
                          << "t"
                          << "true" << 1;
    QTest::newRow("null") << R"({"z":null})"
                          << "z"
                          << "" << 1;
    QTest::newRow("array") << R"({"a":[1]})"
                           << "a"
                           << "" << 1;
    QTest::newRow("object-indented") << R"({"o":{"k":1}})"
                                     << "o"
                                     << "{\n    \"k\": 1\n}\n"
                                     << 1;
    QTest::newRow("absent-key") << R"({"t":true})"
                                << "absent"
                                << "" << 1;
    QTest::newRow("no-object") << "[1,2]"
                               << "a"
                               << "" << 0;
    QTest::newRow("no-json") << "key=value"
                             << "key"
                             << "" << 0;
}

void tst_ClientContext::parameterTable()
{
    QFETCH(QString, json);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(int, size);
    ClientContext context;
    context.setParameter(QStringLiteral("stale"), QStringLiteral("x"));
    context.setInitParameters(json);
    QCOMPARE(context.getParameter(key), expected);
    QCOMPARE(context.parameters.size(), size);
    QVERIFY(!context.parameters.contains(QStringLiteral("stale")));
}

void tst_ClientContext::metaObject()
{
    const QMetaObject &meta = ClientContext::staticMetaObject;
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        QCOMPARE(meta.method(i).methodType(), QMetaMethod::Signal);
        methods << QString::fromLatin1(meta.method(i).methodSignature());
    }
    QCOMPARE(methods,
             (QStringList{"signal_currentUserSet()",
                          "signal_currentClassSet()",
                          "signal_languageChanged(QString)"}));
}

// The main window, the pages and the whiteboard call these at any time, the
// start-up's and the exit's included: without a context they answer empty and
// change nothing, and nothing is written.
void tst_ClientContext::shortReadsWithoutAContext()
{
    QVERIFY(!ClientContext::clientContext);
    QVERIFY(!appcontext::exists());
    appcontext::setCurrentClass(QStringLiteral(R"({"id":"c1","room_id":"r1"})"));
    appcontext::setDirectJoinFromWeb();
    appcontext::setUsign(QStringLiteral("signature"), true);
    appcontext::setAppId(QStringLiteral("app"));
    appcontext::setOwnGroup(QStringLiteral("g1"), QStringLiteral("group"), QStringLiteral("1"));
    appcontext::updateServerTime(QDateTime::currentDateTime());
    appcontext::setStreamService(QStringLiteral("trtc"));
    appcontext::setTeacherOnline(true, QStringLiteral("joined"));
    appcontext::setLocalData(QStringLiteral("language"), QStringLiteral("en"));
    appcontext::saveLocalData();
    appcontext::clearCurrentClass();

    QVERIFY(!appcontext::currentClass());
    QVERIFY(!appcontext::directJoinFromWeb());
    QVERIFY(appcontext::usign().isEmpty());
    QVERIFY(appcontext::appId().isEmpty());
    QVERIFY(!appcontext::readyToJoin());
    QVERIFY(!appcontext::rejoinCurrentClassRoom());
    QVERIFY(!appcontext::needRecordPodiumOrMikeNumber());
    QVERIFY(!appcontext::useNewScribble());
    QString server;
    QString bucket;
    QVERIFY(!appcontext::useNewScribble(server, bucket));
    QVERIFY(appcontext::localData(QStringLiteral("language")).isEmpty());
    QVERIFY(appcontext::nimboMsg().isEmpty());
    QVERIFY(appcontext::deviceTestData().isEmpty());
    QVERIFY(appcontext::resourceFromCache(QStringLiteral(":/close.png")).isEmpty());
    QVERIFY(!appcontext::chatWebView());
    QVERIFY(!appcontext::onLanguageChanged(this, [](const QString &) {}));
    QVERIFY(!appcontext::onCurrentUserSet(this, [] {}));
    QVERIFY(!QFile::exists(localDataPath()));
}

// The whiteboard room follows the language through this connection from its
// first entering on: it hears each change until it goes.
void tst_ClientContext::languageFollowerHearsUntilItGoes()
{
    ClientContext::initialize();
    ClientContext *context = ClientContext::clientContext;
    QVERIFY(context);
    QVERIFY(context->setLanguage(QStringLiteral("ch")));
    auto follower = std::make_unique<QObject>();
    QStringList heard;
    QVERIFY(appcontext::onLanguageChanged(follower.get(),
                                          [&heard](const QString &code) { heard << code; }));
    QVERIFY(context->setLanguage(QStringLiteral("EN")));
    follower.reset();
    QVERIFY(context->setLanguage(QStringLiteral("ch")));
    QCOMPARE(heard, QStringList{QStringLiteral("en")});
}

QTEST_MAIN(tst_ClientContext)
#include "tst_clientcontext.moc"
