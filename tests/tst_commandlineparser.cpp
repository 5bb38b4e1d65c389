#include "clientcontext.h"
#include "commandlineparser.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "model/classentry.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "utils/utility.h"
#include "view/common/uisettings.h"

#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

namespace {

const char kUser[] = R"({"id":"u1","name":"Ann","type":"student","token":"tok-secret"})";
const char kClass[] = R"({"id":"c1","category":"1vs1","command":"cmd-secret"})";

QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A record as a page's encodeURIComponent writes it.
QString componentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "-_.!~*'()"));
}

// "user" or "class" as a page sends it with "encodedata=1".
QString encodedRecord(const QString &json)
{
    return percentEncoded(QString::fromLatin1(json.toUtf8().toBase64()));
}

// Takes down what the reading hands over, in order.
class RecordingTarget : public LaunchTarget
{
public:
    QString schemeParameter() const override { return m_scheme; }
    void refuseVersion() override { calls << "refuseVersion"; }
    void setAppId(const QString &appId) override { calls << "app:" + appId; }
    void setUsign(const QString &usign) override { calls << "usign:" + usign; }
    bool setUser(const QString &record) override
    {
        calls << "user:" + record;
        return m_userAccepted;
    }
    bool setClass(const QString &record) override
    {
        calls << "class:" + record;
        return true;
    }

    QStringList calls;
    QString m_scheme;
    bool m_userAccepted = true;
};

} // namespace

// Launch URLs read into an application context whose business server runs on
// the loopback.
class tst_CommandLineParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void startMode_data();
    void startMode();
    void scheme_data();
    void scheme();
    void desktopEntryRegistersTheDefaultSchemes();
    void version_data();
    void version();
    void startTypeOneStopsAtCommand();
    void appAndSignature_data();
    void appAndSignature();
    void encodedUserAndClass();
    void sameCityClassByTheLink_data();
    void sameCityClassByTheLink();
    void singleQuotedUser_data();
    void singleQuotedUser();
    void failingUserKeepsWhatCameBefore();
    void linkOfAnotherRoleIsRefused_data();
    void linkOfAnotherRoleIsRefused();
    void failingClassKeepsTheUser();
    void noLogLineHoldsTheQuery();
    void pageEncodedRecords_data();
    void pageEncodedRecords();
    void brokenRecordsLogNoCredential_data();
    void brokenRecordsLogNoCredential();
    void readsIntoAnyTarget();
    void hideLaunchQuery();

private:
    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
};

void tst_CommandLineParser::initTestCase()
{
    QVERIFY(m_loopback.listen());
    loadShippedUiTables(QStringLiteral("en"));
    g_AppName = QStringLiteral("ClassDesk");
}

void tst_CommandLineParser::init()
{
    m_context = m_loopback.reset();
    m_context->setParameter(QStringLiteral("startMode"), QStringLiteral("web"));
    g_ChargingClassroomInfo.clear();
}

void tst_CommandLineParser::startMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("modeAfter");
    const QString program = QStringLiteral("/opt/classdesk/bin/classdesk");
    const QStringList withUrl{program, QStringLiteral("vezu://open")};
    QTest::newRow("web-no-url") << "web" << QStringList{program} << true << "isolated";
    QTest::newRow("web-url") << "web" << withUrl << true << "web";
    QTest::newRow("web-bad-url") << "web" << QStringList{program, "http://x"} << false << "web";
    QTest::newRow("isolated-no-url") << "isolated" << QStringList{program} << false << "isolated";
    QTest::newRow("isolated-url") << "isolated" << withUrl << false << "isolated";
    QTest::newRow("unset") << "" << withUrl << false << "";
    QTest::newRow("Web") << "Web" << QStringList{program} << false << "Web";
}

void tst_CommandLineParser::startMode()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, arguments);
    QFETCH(bool, result);
    QFETCH(QString, modeAfter);
    m_context->setParameter(QStringLiteral("startMode"), mode);
    QCOMPARE(CommandLineParser().parse(arguments), result);
    QCOMPARE(m_context->getParameter(QStringLiteral("startMode")), modeAfter);
}

void tst_CommandLineParser::scheme_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("schemeParameter");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("executable") << "classdesk://open"
                                << "" << true;
    QTest::newRow("executable-capitals") << "CLASSDESK://open"
                                         << "" << true;
    QTest::newRow("vezu") << "vezu://open"
                          << "" << true;
    QTest::newRow("vezu-capitals") << "VEZU://open"
                                   << "" << true;
    QTest::newRow("parameter-lower") << "Lite://open"
                                     << "lite" << true;
    QTest::newRow("parameter-capital") << "lite://open"
                                       << "Lite" << false;
    QTest::newRow("other") << "https://open"
                           << "lite" << false;
    QTest::newRow("no-scheme-no-parameter") << "plain-argument"
                                            << "" << true;
    QTest::newRow("no-scheme-parameter") << "plain-argument"
                                         << "lite" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

void tst_CommandLineParser::scheme()
{
    QFETCH(QString, url);
    QFETCH(QString, schemeParameter);
    QFETCH(bool, accepted);
    m_context->setParameter(QStringLiteral("scheme"), schemeParameter);
    LogCapture log;
    QCOMPARE(CommandLineParser().parseInfoFromUrl(url), accepted);
    QCOMPARE(log.contains("--parseCommandLineFromWeb ovcr fail"), !accepted && !url.isEmpty());
}

// The installed desktop entry hands the desktop's links to the program: it
// registers each scheme that an installation accepts without a "scheme" setting.
void tst_CommandLineParser::desktopEntryRegistersTheDefaultSchemes()
{
    const QByteArray entry = TestEnvironment::readFile(
            TestEnvironment::sourceDir() + "/resources/linux/net.classdesk.classdesk.desktop");
    const QString types = QRegularExpression("^MimeType=(.*)$", QRegularExpression::MultilineOption)
                                  .match(QString::fromUtf8(entry))
                                  .captured(1);
    QStringList schemes;
    for (const QString &type : types.split(';', Qt::SkipEmptyParts)) {
        if (type.startsWith("x-scheme-handler/"))
            schemes << type.section('/', 1);
    }
    schemes.sort();
    QCOMPARE(schemes, QStringList({"classdesk", "vezu"}));

    const QString appName = g_AppName;
    g_AppName = QStringLiteral("classdesk"); // the installed program's name
    for (const QString &scheme : schemes)
        QVERIFY2(CommandLineParser().parseInfoFromUrl(scheme + "://enter"), qPrintable(scheme));
    g_AppName = appName;
}

void tst_CommandLineParser::version_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("refused");
    QTest::newRow("1") << "1" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("not-a-number") << "v2" << false;
    QTest::newRow("2") << "2" << true;
    QTest::newRow("10") << "10" << true;
}

void tst_CommandLineParser::version()
{
    QFETCH(QString, version);
    QFETCH(bool, refused);
    QString title;
    QString text;
    bool parentless = false;
    DialogAnswerer answerer([&](QDialog *dialog) {
        title = dialog->windowTitle();
        text = dialog->findChild<QLabel *>(QStringLiteral("warningText"))->text();
        parentless = !dialog->parentWidget();
        DialogAnswerer::pressButton(QStringLiteral("okButton"))(dialog);
    });
    const QString url = QStringLiteral("vezu://open?version=%1&app=app-7").arg(version);
    QCOMPARE(CommandLineParser().parseInfoFromUrl(url), !refused);
    QCOMPARE(answerer.count(), refused ? 1 : 0);
    QCOMPARE(m_context->appId, refused ? QString() : QStringLiteral("app-7"));
    if (refused) {
        QCOMPARE(title, QStringLiteral("waring"));
        QCOMPARE(text, UISettings::soleInstance()->getString("ovc_version_NoSupport"));
        QVERIFY(text.startsWith("The current version does not know"));
        QVERIFY(parentless);
    }
}

void tst_CommandLineParser::startTypeOneStopsAtCommand()
{
    const QString url = QStringLiteral("vezu://open?starttype=1&command=%1&app=app-7&user=%2")
                                .arg(percentEncoded("room 5&x"), percentEncoded(kUser));
    QVERIFY(CommandLineParser().parseInfoFromUrl(url));
    QCOMPARE(g_ChargingClassroomInfo, QStringLiteral("room 5&x"));
    QVERIFY(m_context->appId.isEmpty());
    QVERIFY(!m_context->currentUser);
    QVERIFY(m_loopback.server().requests().isEmpty());

    // Any other start type reads on.
    QVERIFY(CommandLineParser().parseInfoFromUrl("vezu://open?starttype=0&command=c&app=a"));
    QCOMPARE(g_ChargingClassroomInfo, QStringLiteral("room 5&x"));
    QCOMPARE(m_context->appId, QStringLiteral("a"));
}

void tst_CommandLineParser::appAndSignature_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("usign");
    QTest::newRow("plain") << "app=app-1&usign=s1"
                           << "app-1"
                           << "s1";
    QTest::newRow("two-quotes-keep-app") << "app=''&usign=s1"
                                         << "before"
                                         << "s1";
    QTest::newRow("quotes") << "app='a'&usign='s'"
                            << "\"a\""
                            << "\"s\"";
    QTest::newRow("encoded-ampersand") << "app=a%26b"
                                       << "a&b"
                                       << "";
    QTest::newRow("encoded-percent") << "app=50%25"
                                     << "50%"
                                     << "";
}

void tst_CommandLineParser::appAndSignature()
{
    QFETCH(QString, query);
    QFETCH(QString, appId);
    QFETCH(QString, usign);
    m_context->appId = QStringLiteral("before");
    QVERIFY(CommandLineParser().parseInfoFromUrl("vezu://open?" + query));
    QCOMPARE(m_context->appId, appId);
    QCOMPARE(m_context->usign, usign);
    QCOMPARE(m_context->getLocalData(QStringLiteral("usign")), usign);
}

void tst_CommandLineParser::encodedUserAndClass()
{
    const QString url = QStringLiteral("vezu://open?app=app-1&encodedata=1&user=%1&class=%2")
                                .arg(encodedRecord(kUser), encodedRecord(kClass));
    QVERIFY(CommandLineParser().parseInfoFromUrl(url));
    QVERIFY(m_context->currentUser);
    QCOMPARE(m_context->currentUser->id, QStringLiteral("u1"));
    QCOMPARE(m_context->currentUser->token, QStringLiteral("tok-secret"));
    QVERIFY(m_context->currentClass);
    QCOMPARE(m_context->currentClass->id, QStringLiteral("c1"));
    QVERIFY(m_context->isCompleted());
}

void tst_CommandLineParser::sameCityClassByTheLink_data()
{
    // The server's status (0 waiting, 1 under way, 2 finished) and the class
    // list's mark, as the class server's launch link carries them.
    QTest::addColumn<int>("serverStatus");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("sameCity");
    QTest::newRow("waiting") << 0 << R"(,"supervisor_reason":99)" << true;
    QTest::newRow("under way") << 1 << R"(,"supervisor_reason":99)" << true;
    QTest::newRow("finished") << 2 << R"(,"supervisor_reason":99)" << false;
    QTest::newRow("another reason") << 1 << R"(,"supervisor_reason":7)" << false;
    QTest::newRow("no mark") << 1 << QString() << false;
}

// Entered straight from the link, the class is not joined through the start
// page, where the mark is read otherwise.
void tst_CommandLineParser::sameCityClassByTheLink()
{
    QFETCH(int, serverStatus);
    QFETCH(QString, mark);
    const QString record
            = QStringLiteral(R"({"id":"c1","category":"largeGroupClass","status":%1%2})")
                      .arg(serverStatus)
                      .arg(mark);
    const QString url = QStringLiteral("classdesk://join?version=1&encodedata=1&user=%1&class=%2")
                                .arg(encodedRecord(kUser), encodedRecord(record));
    QVERIFY(CommandLineParser().parseInfoFromUrl(url));
    QVERIFY(m_context->currentClass);
    QTEST(m_context->currentClass->sameCity, "sameCity");
}

void tst_CommandLineParser::singleQuotedUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("name");
    // Four or more single quotes: JSON written with single quotes.
    QTest::newRow("single-quoted") << "{'id':'u1','name':'Ann','type':'student'}"
                                   << "Ann";
    QTest::newRow("three-quotes") << R"({"id":"u1","name":"a'b'c'd","type":"student"})"
                                  << "a'b'c'd";
}

void tst_CommandLineParser::singleQuotedUser()
{
    QFETCH(QString, user);
    QFETCH(QString, name);
    // Pages that do not encode the record write it into the URL as it is.
    QVERIFY(CommandLineParser().parseInfoFromUrl("vezu://open?user=" + user));
    QVERIFY(m_context->currentUser);
    QCOMPARE(m_context->currentUser->id, QStringLiteral("u1"));
    QCOMPARE(m_context->currentUser->name, name);
}

void tst_CommandLineParser::failingUserKeepsWhatCameBefore()
{
    m_loopback.setUserConfigRefused(true);
    LogCapture log;
    const QString url
            = QStringLiteral("vezu://open?app=app-1&usign=s1&user=%1&class=%2").arg(kUser, kClass);
    QVERIFY(!CommandLineParser().parseInfoFromUrl(url));
    QVERIFY(log.contains("ParseCommandLineFromWeb: user info parse error"));
    QVERIFY(!log.contains("--class:"));
    QVERIFY(m_loopback.server().requests("/service/ini/class").isEmpty());
    QVERIFY(!m_context->currentUser);
    QVERIFY(!m_context->currentClass);
    QCOMPARE(m_context->appId, QStringLiteral("app-1"));
    QCOMPARE(m_context->usign, QStringLiteral("s1"));
}

void tst_CommandLineParser::linkOfAnotherRoleIsRefused_data()
{
    LoopbackContext::addRoleOfTheInstallationRows();
}

// A link that reaches the program, at its start or while it runs, is refused
// as the start page's log-in of that user is: with its text, and the user
// logged in before stays.
void tst_CommandLineParser::linkOfAnotherRoleIsRefused()
{
    QFETCH(QString, installed);
    QFETCH(QString, role);
    QFETCH(bool, accepted);
    m_context->setParameter(QStringLiteral("clienttype"), installed);
    const QString own = QStringLiteral(R"({"id":"u0","name":"Bo","type":"%1"})").arg(installed);
    QVERIFY(CommandLineParser().parseInfoFromUrl("classdesk://join?encodedata=1&user="
                                                 + encodedRecord(own)));
    QStringList told;
    DialogAnswerer answerer([&](QDialog *dialog) {
        told << dialog->findChild<QLabel *>(QStringLiteral("warningText"))->text();
        DialogAnswerer::pressButton(QStringLiteral("okButton"))(dialog);
    });
    LogCapture log;

    const QString other
            = QStringLiteral(R"({"id":"u1","name":"Ann","type":"%1","token":"tok-secret"})")
                      .arg(role);
    const QString url = QStringLiteral("classdesk://join?encodedata=1&user=%1&class=%2")
                                .arg(encodedRecord(other), encodedRecord(kClass));
    QCOMPARE(CommandLineParser().parseInfoFromUrl(url), accepted);
    QVERIFY(m_context->currentUser);
    QCOMPARE(m_context->currentUser->id, accepted ? QStringLiteral("u1") : QStringLiteral("u0"));
    QCOMPARE(m_context->currentClass != nullptr, accepted);
    const QString refusal = uiText("loginedUserRoleNotInstalled");
    QVERIFY(refusal != QLatin1String("loginedUserRoleNotInstalled"));
    QCOMPARE(told, accepted ? QStringList() : QStringList{refusal});
    QCOMPARE(log.contains(QStringLiteral("log-in refused on a")), !accepted);
}

void tst_CommandLineParser::failingClassKeepsTheUser()
{
    m_loopback.setClassConfigRefused(true);
    LogCapture log;
    const QString url = QStringLiteral("vezu://open?app=app-1&user=%1&class=%2").arg(kUser, kClass);
    QVERIFY(!CommandLineParser().parseInfoFromUrl(url));
    QVERIFY(log.contains("ParseCommandLineFromWeb: class info parse error"));
    QVERIFY(m_context->currentUser);
    QVERIFY(!m_context->currentClass);
    QCOMPARE(m_context->currentUser->id, QStringLiteral("u1"));
}

void tst_CommandLineParser::noLogLineHoldsTheQuery()
{
    LogCapture log;
    const QString query
            = QStringLiteral("app=app-1&usign=usign-secret&encodedata=1&user=%1&class=%2")
                      .arg(encodedRecord(kUser), encodedRecord(kClass));
    QVERIFY(CommandLineParser().parseInfoFromUrl("vezu://open?" + query));
    QVERIFY(log.contains("CommandLineFromWeb arg: vezu://open"));
    QVERIFY(log.contains("--class:"));
    for (const QString &message : log.messages()) {
        for (const char *secret : {"usign-secret", "tok-secret", "cmd-secret", "?app="})
            QVERIFY2(!message.contains(QLatin1String(secret)), qPrintable(message));
        QVERIFY2(!message.contains(encodedRecord(kUser)), qPrintable(message));
    }
}

void tst_CommandLineParser::pageEncodedRecords_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withClass");
    QTest::newRow("encodeURIComponent")
            << QStringLiteral("version=1&encodedata=0&user=%1&class=%2")
                       .arg(componentEncoded(kUser), componentEncoded(kClass))
            << "Ann" << true;
    QTest::newRow("encoded-single-quotes")
            << "user="
                       + componentEncoded(
                               "{'id':'u1','name':'Ann','type':'student','token':'tok-secret'}")
            << "Ann" << false;
    QTest::newRow("parses-as-it-stands")
            << R"(user={"id":"u1","name":"50%25","type":"student","token":"tok-secret"})"
            << "50%25" << false;
}

void tst_CommandLineParser::pageEncodedRecords()
{
    QFETCH(QString, query);
    QFETCH(QString, name);
    QFETCH(bool, withClass);
    LogCapture log;
    QVERIFY(CommandLineParser().parseInfoFromUrl("vezu://enter?" + query));
    QVERIFY(m_context->currentUser);
    QCOMPARE(m_context->currentUser->id, QStringLiteral("u1"));
    QCOMPARE(m_context->currentUser->name, name);
    QCOMPARE(m_context->currentUser->token, QStringLiteral("tok-secret"));
    QCOMPARE(bool(m_context->currentClass), withClass);
    if (withClass)
        QCOMPARE(m_context->currentClass->id, QStringLiteral("c1"));
    QVERIFY(!log.contains("parse json erro:"));
}

void tst_CommandLineParser::brokenRecordsLogNoCredential_data()
{
    const QString validUser = "user=" + componentEncoded(kUser);
    QTest::addColumn<QString>("query");
    QTest::newRow("cut-short") << "user=" + componentEncoded(R"({"id":"u1","token":"tok-secret)");
    QTest::newRow("broken-escape")
            << "user="
                       + componentEncoded(R"({"id":"u1","token":"tok-secret"})")
                                 .replace("%2C", "%2");
    QTest::newRow("single-quoted") << "user={'id':'u1','token':tok-secret'}";
    QTest::newRow("binary") << "user=%01%FF%00tok-secret%02";
    QTest::newRow("class-missing-quote")
            << validUser + "&class="
                       + componentEncoded(R"({"id":"c1","category":"1vs1,"command":"cmd-secret"})");
    QTest::newRow("class-single-quoted")
            << validUser + "&class={'id':'c1','token':'tok-secret','command':cmd-secret}";
}

void tst_CommandLineParser::brokenRecordsLogNoCredential()
{
    QFETCH(QString, query);
    LogCapture log;
    CommandLineParser().parseInfoFromUrl("vezu://enter?" + query);
    QCOMPARE(log.count("parse json erro:"), 1);
    for (const QString &message : log.messages()) {
        for (const char *secret : {"tok-secret", "cmd-secret"})
            QVERIFY2(!message.contains(QLatin1String(secret)), qPrintable(message));
    }
}

void tst_CommandLineParser::readsIntoAnyTarget()
{
    RecordingTarget target;
    DialogAnswerer answerer([](QDialog *dialog) { dialog->reject(); });
    QVERIFY(!CommandLineParser::readLaunchUrl("vezu://open?version=2&app=a", target));
    QCOMPARE(target.calls, QStringList{"refuseVersion"});
    QCOMPARE(answerer.count(), 0);

    target.calls.clear();
    target.m_scheme = QStringLiteral("lite");
    const QString url = QStringLiteral("lite://open?app=a&usign=s&user=%1&class=%2")
                                .arg(componentEncoded(kUser), componentEncoded(kClass));
    QVERIFY(CommandLineParser::readLaunchUrl(url, target));
    QCOMPARE(target.calls,
             (QStringList{
                     "app:a", "usign:s", QString("user:") + kUser, QString("class:") + kClass}));

    // A refused user ends the reading before the class.
    target.calls.clear();
    target.m_userAccepted = false;
    QVERIFY(!CommandLineParser::readLaunchUrl(url, target));
    QCOMPARE(target.calls.size(), 3);
    QVERIFY(!m_context->currentUser);
}

void tst_CommandLineParser::hideLaunchQuery()
{
    char program[] = "/opt/classdesk/bin/classdesk";
    char url[] = "vezu://enter?user=u&token=t";
    char other[] = "x?y";
    char *argv[] = {program, url, other, nullptr};
    CommandLineParser::hideLaunchQuery(3, argv);
    QCOMPARE(QByteArray(url, sizeof url),
             QByteArray("vezu://enter") + QByteArray(int(sizeof url) - 12, '\0'));
    QCOMPARE(QByteArray(other), QByteArray("x?y"));

    char plain[] = "vezu://enter";
    char *withoutQuery[] = {program, plain, nullptr};
    CommandLineParser::hideLaunchQuery(2, withoutQuery);
    QCOMPARE(QByteArray(plain), QByteArray("vezu://enter"));
    CommandLineParser::hideLaunchQuery(1, argv);
    QCOMPARE(QByteArray(program), QByteArray("/opt/classdesk/bin/classdesk"));
}

QTEST_MAIN(tst_CommandLineParser)
#include "tst_commandlineparser.moc"
