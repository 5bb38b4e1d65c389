#include "adapter/defaultbusinessservice.h"
#include "businessreplies.h"
#include "cipherfixture.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "model/usermanager.h"
#include "testenvironment.h"
#include "utils/clientlog/encryptor.h"

#include <QtTest>

#include <memory>

#include <sys/stat.h>

// The local data file, the virtual device names and the context queries.
class tst_LocalData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fileBytes_data();
    void fileBytes();
    void roundTrip_data();
    void roundTrip();
    void refusesWithoutCipher();
    void emptyTableDeletesFile();
    void sameTableIsNotWrittenAgain_data();
    void sameTableIsNotWrittenAgain();
    void assistantNeverWrites();
    void otherRoleIsNotTaken();
    void droppedFileIsSaidOnce_data();
    void droppedFileIsSaidOnce();
    void httpsSwitch_data();
    void httpsSwitch();
    void tokenRefresh_data();
    void tokenRefresh();
    void virtualDeviceNames();
    void unreadableDeviceNames();
    void language();
    void languageFallback_data();
    void languageFallback();
    void urlForLanguage_data();
    void urlForLanguage();
    void watermark_data();
    void watermark();
    void testStudents();
    void localTestConfig();
    void resourceCache();

private:
    QString localDataPath() const { return m_context->getLoadDataFileName(); }
    QByteArray opensslDecrypt(const QString &path);
    void writeLocalData(const QHash<QString, QString> &table);
    User *makeUser(const QString &json);

    HttpServer m_server;
    std::unique_ptr<ClientContext> m_context;
};

void tst_LocalData::initTestCase()
{
    QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME"));
    CipherFixture::install();
    QVERIFY(m_server.listen());
}

void tst_LocalData::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->businessService = new DefaultBusinessService(m_context.get());
    m_context->setParameter(QStringLiteral("businessServerUrl"), m_server.url().toString());
    m_context->setParameter(QStringLiteral("clienttype"), QStringLiteral("teacher"));
    m_server.clearRequests();
}

void tst_LocalData::cleanup()
{
    QFile::remove(localDataPath());
    m_context.reset();
    UserManager::soleInstance->reset();
    QVERIFY(Encryptor::instance()->isInitialised());
}

QByteArray tst_LocalData::opensslDecrypt(const QString &path)
{
    QProcess openssl;
    openssl.start(
            QStringLiteral("openssl"),
            {"enc", "-d", "-aes-128-ecb", "-nopad", "-K", CipherFixture::keyHex(), "-in", path});
    if (!openssl.waitForFinished(10000) || openssl.exitCode() != 0)
        return "openssl failed: " + openssl.readAllStandardError();
    return openssl.readAllStandardOutput();
}

void tst_LocalData::writeLocalData(const QHash<QString, QString> &table)
{
    m_context->localData = table;
    m_context->saveLocalData();
    QVERIFY(QFile::exists(localDataPath()));
}

User *tst_LocalData::makeUser(const QString &json)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(json);
    return m_context->currentUser;
}

void tst_LocalData::fileBytes_data()
{
    using Table = QHash<QString, QString>;
    QTest::addColumn<Table>("table");
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("one") << Table{{"language", "en"}} << QByteArray(R"({"language":"ZW4="})");
    // Members in key order, whatever order the table holds them in.
    QTest::newRow("several") << Table{{"usign", "s"}, {"language", "en"}, {"systemVolume", ""}}
                             << QByteArray(
                                        R"({"language":"ZW4=","systemVolume":"","usign":"cw=="})");
    QTest::newRow("quote-in-key") << Table{{"a\"b", "x"}} << QByteArray(R"({"a\"b":"eA=="})");
    QTest::newRow("control-in-key") << Table{{"a\nb", "x"}} << QByteArray(R"({"a\nb":"eA=="})");
}

void tst_LocalData::fileBytes()
{
    using Table = QHash<QString, QString>;
    QFETCH(Table, table);
    QFETCH(QByteArray, plain);
    writeLocalData(table);
    QFile file(localDataPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const int padded = (plain.size() + 15) / 16 * 16;
    QCOMPARE(file.size(), padded);
    QCOMPARE(opensslDecrypt(localDataPath()), plain + QByteArray(padded - plain.size(), '\0'));
}

void tst_LocalData::roundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("ascii") << "language"
                           << "en";
    QTest::newRow("non-ascii") << "lastImageDirectory" << QStringLiteral("/home/教室/Ünïcode");
    QTest::newRow("empty") << "systemVolume"
                           << "";
    QTest::newRow("quote-in-key") << "a\"b"
                                  << "x";
}

void tst_LocalData::roundTrip()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    writeLocalData({{key, value}, {"other", "1"}});
    m_context->localData.clear();
    QVERIFY(m_context->loadLocalData());
    QCOMPARE(m_context->localData, (QHash<QString, QString>{{key, value}, {"other", "1"}}));
}

void tst_LocalData::refusesWithoutCipher()
{
    Encryptor::instance()->uninit();
    LogCapture log;
    m_context->localData.insert(QStringLiteral("user"), QStringLiteral(R"({"token":"T"})"));
    m_context->saveLocalData();
    Encryptor::instance()->init();
    QVERIFY(!QFile::exists(localDataPath()));
    QVERIFY(log.contains("the cipher is not ready"));
}

void tst_LocalData::emptyTableDeletesFile()
{
    writeLocalData({{"language", "en"}});
    LogCapture log;
    m_context->localData.clear();
    m_context->saveLocalData();
    QVERIFY(!QFile::exists(localDataPath()));
    QVERIFY(log.contains("delete local data"));
}

// The file is replaced whole by each write: a new file, a new inode.
ino_t inodeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

void tst_LocalData::sameTableIsNotWrittenAgain_data()
{
    QTest::addColumn<bool>("readBack");
    QTest::addColumn<bool>("fileRemoved");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("otherKey");
    QTest::addColumn<bool>("written");

    QTest::newRow("same table") << false << false << "en" << QString() << false;
    QTest::newRow("same table, as read from the file")
            << true << false << "en" << QString() << false;
    QTest::newRow("a value changed") << false << false << "ch" << QString() << true;
    QTest::newRow("a key added") << false << false << "en"
                                 << "usign" << true;
    QTest::newRow("changed after reading") << true << false << "ch" << QString() << true;
    QTest::newRow("same table, the file removed meanwhile")
            << false << true << "en" << QString() << true;
}

void tst_LocalData::sameTableIsNotWrittenAgain()
{
    QFETCH(bool, readBack);
    QFETCH(bool, fileRemoved);
    QFETCH(QString, language);
    QFETCH(QString, otherKey);
    QFETCH(bool, written);

    writeLocalData({{"language", "en"}});
    if (readBack) {
        m_context = std::make_unique<ClientContext>();
        ClientContext::clientContext = m_context.get();
        m_context->setParameter(QStringLiteral("clienttype"), QStringLiteral("teacher"));
        QVERIFY(m_context->loadLocalData());
        QCOMPARE(m_context->getLocalData("language"), QStringLiteral("en"));
    }
    if (fileRemoved)
        QVERIFY(QFile::remove(localDataPath()));
    const ino_t before = inodeOf(localDataPath());
    m_context->localData.insert("language", language);
    if (!otherKey.isEmpty())
        m_context->localData.insert(otherKey, "value");
    m_context->saveLocalData();

    QCOMPARE(inodeOf(localDataPath()) != before, written);
    // What the file holds is the table, either way.
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("clienttype"), QStringLiteral("teacher"));
    QVERIFY(m_context->loadLocalData());
    QCOMPARE(m_context->getLocalData("language"), language);
    QCOMPARE(m_context->getLocalData(otherKey), otherKey.isEmpty() ? QString() : "value");
}

void tst_LocalData::assistantNeverWrites()
{
    writeLocalData({{"language", "en"}});
    const QByteArray before = opensslDecrypt(localDataPath());
    makeUser(R"({"id":"a1","type":"assistant"})");
    m_context->localData = {{"language", "ch"}};
    m_context->saveLocalData();
    m_context->localData.clear();
    m_context->saveLocalData();
    QCOMPARE(opensslDecrypt(localDataPath()), before);
}

void tst_LocalData::otherRoleIsNotTaken()
{
    writeLocalData({{"user", R"({"id":"s1","type":"student"})"}, {"language", "en"}});
    m_context->localData.clear();
    LogCapture log;
    QVERIFY(!m_context->loadLocalData());
    QVERIFY(log.contains("ClientContext::loadLocalData app.ini local.dat type not match"));
    QVERIFY(m_context->localData.isEmpty());
    QVERIFY(!m_context->currentUser);
    QCOMPARE(m_server.requests().size(), 0);
}

void tst_LocalData::droppedFileIsSaidOnce_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("said");
    const QByteArray studentFile
            = R"({"user":")"
              + QByteArray(R"({"id":"s1","type":"student","token":"TK-9"})").toBase64()
              + R"(","language":"ZW4="})";
    QTest::newRow("another role") << studentFile << true << false
                                  << "type not match: the file's user is a \"student\", this "
                                     "installation's \"clienttype\" is \"teacher\"; dropped: "
                                     "language, user";
    QTest::newRow("another key") << QByteArray("\x93\x11\xfe\x07 garbage of 32 bytes.....") << false
                                 << false << "do not decrypt to a JSON object";
    QTest::newRow("no object") << QByteArray(R"(["language","ZW4="])") << true << false
                               << "its 32 bytes do not decrypt to a JSON object";
    QTest::newRow("whole") << QByteArray(R"({"language":"ZW4="})") << true << true << "";
}

// A file that is not taken is replaced at the next save: one warning says
// what is lost and why, naming keys but never values.
void tst_LocalData::droppedFileIsSaidOnce()
{
    QFETCH(QByteArray, plain);
    QFETCH(bool, encrypted);
    QFETCH(bool, taken);
    QFETCH(QString, said);
    QFile file(localDataPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(encrypted ? Encryptor::instance()->aesEncryptQString(QString::fromUtf8(plain))
                         : plain);
    file.close();

    LogCapture log;
    m_context->loadLocalData();
    QCOMPARE(m_context->getLocalData("language") == "en", taken);
    QCOMPARE(log.count("local.dat", QtWarningMsg), taken ? 0 : 1);
    if (!taken)
        QVERIFY2(log.count(said, QtWarningMsg) == 1, qPrintable(log.messages().join('\n')));
    QVERIFY(!log.contains("TK-9"));
}

void tst_LocalData::httpsSwitch_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::newRow("false-turns-off") << "false" << true << false;
    QTest::newRow("upper-case-turns-off") << "TRUE" << true << false;
    QTest::newRow("true-keeps") << "true" << true << true;
    QTest::newRow("never-turns-on") << "true" << false << false;
}

void tst_LocalData::httpsSwitch()
{
    QFETCH(QString, stored);
    QFETCH(bool, before);
    QFETCH(bool, after);
    writeLocalData({{"mainNetHostHttpsEnabled", stored}, {"usign", "sig-1"}});
    m_context->mainNetHostHttpsEnabled = before;
    QVERIFY(m_context->loadLocalData());
    QCOMPARE(m_context->mainNetHostHttpsEnabled, after);
    QCOMPARE(m_context->usign, QStringLiteral("sig-1"));
}

void tst_LocalData::tokenRefresh_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("token");
    QTest::newRow("refreshed") << BusinessReplies::ok({{"token", "T2-fresh"}}) << "T2-fresh";
    QTest::newRow("refused") << BusinessReplies::failed() << "";
}

// A user restored at start gets a fresh token, or none, and the file follows;
// neither the record nor a token reaches the log.
void tst_LocalData::tokenRefresh()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, token);
    m_server.route("/user/refreshtoken", 200, reply);
    m_server.route("/service/ini/user",
                   200,
                   BusinessReplies::ok({{"businessServerUrl", m_server.url().toString()}}));
    writeLocalData(
            {{"user", R"({"id":"t1","type":"teacher","token":"T1-old","password":"PW-secret"})"}});
    m_context->localData.clear();

    LogCapture log;
    QVERIFY(m_context->loadLocalData());
    QVERIFY(m_context->currentUser);
    QCOMPARE(m_context->currentUser->id, QStringLiteral("t1"));
    QCOMPARE(m_context->currentUser->token, token);
    const auto refresh = m_server.requests("/user/refreshtoken");
    QCOMPARE(refresh.size(), 1);
    QCOMPARE(refresh.first().headers.value("authorization"), QByteArray("Bearer T1-old"));

    m_context->localData.clear();
    QVERIFY(m_context->loadLocalData());
    QCOMPARE(QJsonDocument::fromJson(m_context->getLocalData("user").toUtf8())
                     .object()
                     .value("token")
                     .toString(),
             token);
    QVERIFY(log.contains("-- initialized user from local data"));
    QCOMPARE(log.contains("-- update token failed"), token.isEmpty());
    for (const char *secret : {"T1-old", "T2-fresh", "PW-secret", "\"id\":\"t1\""})
        QVERIFY2(!log.contains(QString::fromLatin1(secret)), secret);
}

void tst_LocalData::virtualDeviceNames()
{
    const QString path = TestEnvironment::writeResource(QStringLiteral("vdnames.txt"), "3\nA\n\nB");
    m_context->loadVirtualDeviceNames();
    QCOMPARE(m_context->virtualDeviceNamesVersion, 3);
    QCOMPARE(m_context->virtualDeviceNames, (QStringList{"A", "B"}));
    QCOMPARE(m_context->getlVirtualDeviceFileName(), path);

    m_context->appendNewVirtualDeviceNames(3, {"C"});
    QCOMPARE(m_context->virtualDeviceNames, (QStringList{"A", "B"}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("3\nA\n\nB"));
    file.close();

    m_context->appendNewVirtualDeviceNames(4, {"C", "A"});
    QCOMPARE(m_context->virtualDeviceNamesVersion, 4);
    QCOMPARE(m_context->virtualDeviceNames, (QStringList{"A", "B", "C", "A"}));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("4\nA\nB\nC\nA\n"));
}

void tst_LocalData::unreadableDeviceNames()
{
    TestEnvironment::writeResource(QStringLiteral("vdnames.txt"), "v3\nA\n");
    m_context->virtualDeviceNamesVersion = 2;
    m_context->loadVirtualDeviceNames();
    QCOMPARE(m_context->virtualDeviceNamesVersion, 0);
    QVERIFY(m_context->virtualDeviceNames.isEmpty());
}

void tst_LocalData::language()
{
    QSignalSpy changed(m_context.get(), &ClientContext::signal_languageChanged);
    QVERIFY(m_context->setLanguage(QStringLiteral("EN")));
    QCOMPARE(m_context->getLocalData("language"), QStringLiteral("en"));
    QCOMPARE(m_context->getLanguageValue(), QStringLiteral("en"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("en"));

    QVERIFY(m_context->setLanguage(QStringLiteral("en")));
    QVERIFY(!m_context->setLanguage(QStringLiteral("fr")));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_context->getLanguage(), QStringLiteral("en"));
    QVERIFY(!QFile::exists(localDataPath()));
}

void tst_LocalData::languageFallback_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("local-first") << "en"
                                 << "ch"
                                 << "en";
    QTest::newRow("parameter") << ""
                               << "en"
                               << "en";
    QTest::newRow("neither") << ""
                             << ""
                             << "ch";
}

void tst_LocalData::languageFallback()
{
    QFETCH(QString, local);
    QFETCH(QString, parameter);
    QFETCH(QString, expected);
    m_context->localData.insert(QStringLiteral("language"), local);
    m_context->setParameter(QStringLiteral("language"), parameter);
    QCOMPARE(m_context->getLanguage(), expected);
    QCOMPARE(m_context->getLanguageValue(), expected);
}

void tst_LocalData::urlForLanguage_data()
{
    QTest::addColumn<QString>("switchValue");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("chinese") << "true"
                             << "ch"
                             << "http://x/#/a"
                             << "http://x/zh/#/a";
    QTest::newRow("english") << "true"
                             << "en"
                             << "http://x/p#/a"
                             << "http://x/pen/#/a";
    QTest::newRow("switch-exact") << "TRUE"
                                  << "ch"
                                  << "http://x/#/a"
                                  << "http://x/#/a";
    QTest::newRow("switch-off") << ""
                                << "en"
                                << "http://x/#/a"
                                << "http://x/#/a";
    QTest::newRow("no-fragment") << "true"
                                 << "en"
                                 << "http://x/a"
                                 << "http://x/a";
}

void tst_LocalData::urlForLanguage()
{
    QFETCH(QString, switchValue);
    QFETCH(QString, language);
    QFETCH(QString, url);
    QFETCH(QString, expected);
    m_context->setParameter(QStringLiteral("enableLanguageSwitch"), switchValue);
    m_context->localData.insert(QStringLiteral("language"), language);
    QCOMPARE(m_context->getUrlForLanguage(url), expected);
}

void tst_LocalData::watermark_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("interval");
    const QString ann = R"({"id":"u7","name":"Ann","mobile":"","type":"student"})";
    QTest::newRow("off") << "0"
                         << "1" << ann << "" << 60;
    QTest::newRow("fixed-text") << "1"
                                << "1"
                                << ""
                                << "Fixed" << 30;
    QTest::newRow("name-without-mobile") << "1"
                                         << "2" << ann << "Ann" << 30;
    QTest::newRow("name-and-mobile") << "1"
                                     << "2"
                                     << R"({"id":"u7","name":"Ann","mobile":"555"})"
                                     << "Ann 555" << 30;
    QTest::newRow("id") << "1"
                        << "3" << ann << "u7" << 30;
    QTest::newRow("name-and-id-empty") << "1"
                                       << "4"
                                       << R"({"type":"student"})"
                                       << "" << 30;
    QTest::newRow("no-user") << "1"
                             << "2"
                             << ""
                             << "" << 30;
    QTest::newRow("unknown-type") << "1"
                                  << "9" << ann << "" << 30;
}

void tst_LocalData::watermark()
{
    QFETCH(QString, status);
    QFETCH(QString, type);
    QFETCH(QString, user);
    QFETCH(QString, text);
    QFETCH(int, interval);
    m_context->parameters.insert(QStringLiteral("watermark_status"), status);
    m_context->parameters.insert(QStringLiteral("watermark_type"), type);
    m_context->parameters.insert(QStringLiteral("watermark_text"), QStringLiteral("Fixed"));
    m_context->parameters.insert(QStringLiteral("watermark_time"), QStringLiteral("30"));
    if (!user.isEmpty())
        makeUser(user);
    QString watermark = QStringLiteral("stale");
    int seconds = -1;
    m_context->getWatermarkInfo(watermark, seconds);
    QCOMPARE(watermark, text);
    QCOMPARE(seconds, interval);
}

void tst_LocalData::testStudents()
{
    const QString path
            = QCoreApplication::applicationDirPath() + QStringLiteral("/studentlist.txt");
    QVERIFY(m_context->loadTestStudents(QStringLiteral("studentlist.txt")).isEmpty());
    TestEnvironment::writeFile(path, R"({"studentIdbase":100,"studentNames":"Ann;;Bo;Cy;"})");
    const QList<QVariantMap> students
            = m_context->loadTestStudents(QStringLiteral("studentlist.txt"));
    QFile::remove(path);
    QCOMPARE(students.size(), 3);
    QCOMPARE(students.at(0), (QVariantMap{{"id", 100}, {"name", "Ann"}}));
    QCOMPARE(students.at(2), (QVariantMap{{"id", 102}, {"name", "Cy"}}));
}

void tst_LocalData::localTestConfig()
{
    TestEnvironment::writeResource(
            QStringLiteral("local_test.ini"),
            R"({" -streamService":"trtc","  streamService  ":"qx","trtcUserSig":"SIG-9"})");
    m_context->classConfigKeys = QStringList{"streamService"};
    LogCapture log;
    m_context->loadLocalTestConfig(QStringLiteral("local_test.ini"));
    QCOMPARE(m_context->getParameter("streamService"), QStringLiteral("qx"));
    QVERIFY(!m_context->parameters.contains(QStringLiteral("-streamService")));
    QCOMPARE(m_context->getParameter("trtcUserSig"), QStringLiteral("SIG-9"));
    QCOMPARE(m_context->classConfigKeys.count(QStringLiteral("streamService")), 1);
    QVERIFY(m_context->classConfigKeys.contains(QStringLiteral("trtcUserSig")));
    QVERIFY(!log.contains("SIG-9"));
    QVERIFY(log.contains(R"("trtcUserSig":"***")"));
}

void tst_LocalData::resourceCache()
{
    QVERIFY(m_context->getResourceFromCache(QString()).isEmpty());
    const QString path = TestEnvironment::root() + QStringLiteral("/cached.txt");
    QFile::remove(path);
    QVERIFY(m_context->getResourceFromCache(path).isEmpty());
    TestEnvironment::writeFile(path, "first");
    QCOMPARE(m_context->getResourceFromCache(path), QStringLiteral("Zmlyc3Q="));
    TestEnvironment::writeFile(path, "second");
    QCOMPARE(m_context->getResourceFromCache(path), QStringLiteral("Zmlyc3Q="));
}

QTEST_MAIN(tst_LocalData)
#include "tst_localdata.moc"
