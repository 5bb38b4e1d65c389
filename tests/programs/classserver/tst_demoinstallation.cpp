#include "appcast.h"
#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "rawhttpclient.h"
#include "reporterrecords.h"
#include "soundserver.h"
#include "testenvironment.h"
#include "uidriving.h"
#include "updater.h"
#include "windowmanager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVersionNumber>
#include <QtTest>

using classstory::drawLine;
using classstory::drawnOnPage;
using classstory::whitePage;

namespace {

// The build's out/ folder, beside the program's bin/.
QString builtTree()
{
    return QFileInfo(qEnvironmentVariable("CLASSDESK_PROGRAM")).absolutePath() + "/..";
}

// What the updater tells of a check for information only.
class CheckResult : public updater::Delegate
{
public:
    void updaterDidFindValidUpdate(updater::Updater *, const updater::AppcastItem &item) override
    {
        found = item;
        done = true;
    }
    void updaterDidNotFindUpdate(updater::Updater *) override { done = true; }
    void updaterDidAbortWithError(updater::Updater *, const updater::UpdaterError &error) override
    {
        failure = error.localizedDescription;
        done = true;
    }

    bool done = false;
    updater::AppcastItem found;
    QString failure;
};
QImage screenNow()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
}

} // namespace

/*
 * The demonstration's installation as scripts/run.sh makes it for each
 * client (scripts/make-installation.sh): the app.ini it writes for the
 * user's locale and the client's type, and a sign-in that the installed
 * program remembers across a restart.
 */
class tst_DemoInstallation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void languageFollowsTheLocale_data();
    void languageFollowsTheLocale();
    void unknownClientTypeIsRefused();
    void signInSurvivesARestart_data();
    void signInSurvivesARestart();
    void updateCheckFindsTheDemonstrationUpdate();
    void boardsOfTwoInstallationsShareOnePage();

private:
    // Runs the script; its exit code, -1 when it did not finish.
    int makeInstallation(const QString &folder,
                         const QString &client,
                         const QStringList &locale = {}) const;
    static QJsonObject appIni(const QString &folder);

    ClassServerRun m_server;
    quint16 m_port = 0;
};

void tst_DemoInstallation::initTestCase()
{
    QVERIFY(m_server.start(ClassServerRun::demonstrationSeed()));
    m_port = QUrl(m_server.baseUrl()).port();
    QVERIFY(m_port != 0);
}

void tst_DemoInstallation::cleanupTestCase()
{
    m_server.stop();
}

int tst_DemoInstallation::makeInstallation(const QString &folder,
                                           const QString &client,
                                           const QStringList &locale) const
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(name);
    for (const QString &setting : locale)
        environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(TestEnvironment::sourceDir() + "/scripts/make-installation.sh",
                 {builtTree(), folder, QString::number(m_port), client});
    if (!script.waitForFinished(ProgramRun::kRunBoundMs)
        || script.exitStatus() != QProcess::NormalExit)
        return -1;
    return script.exitCode();
}

QJsonObject tst_DemoInstallation::appIni(const QString &folder)
{
    return QJsonDocument::fromJson(TestEnvironment::readFile(folder + "/Resources/app.ini"))
            .object();
}

void tst_DemoInstallation::languageFollowsTheLocale_data()
{
    QTest::addColumn<QStringList>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("simplified Chinese") << QStringList{"LANG=zh_CN.UTF-8"} << "ch";
    QTest::newRow("traditional Chinese") << QStringList{"LANG=zh_TW.UTF-8"} << "ch";
    QTest::newRow("English") << QStringList{"LANG=en_GB.UTF-8"} << "en";
    QTest::newRow("German") << QStringList{"LANG=de_DE.UTF-8"} << "en";
    QTest::newRow("C") << QStringList{"LANG=C"} << "en";
    QTest::newRow("none") << QStringList{} << "en";
    QTest::newRow("LC_ALL first") << QStringList{"LC_ALL=en_US.UTF-8", "LANG=zh_CN.UTF-8"} << "en";
    QTest::newRow("messages' locale before LANG")
            << QStringList{"LC_MESSAGES=zh_CN.UTF-8", "LANG=en_US.UTF-8"} << "ch";
}

void tst_DemoInstallation::languageFollowsTheLocale()
{
    QFETCH(QStringList, locale);
    QFETCH(QString, language);
    const QString folder = TestEnvironment::freshDir("install-locale");
    QCOMPARE(makeInstallation(folder, "student", locale), 0);
    const QJsonObject ini = appIni(folder);
    QCOMPARE(ini.value("language").toString(), language);
    QCOMPARE(ini.value("clienttype").toString(), QStringLiteral("student"));
    QCOMPARE(ini.value("businessServerUrl").toString(), m_server.baseUrl());
    // The version travels with the installation.
    QVERIFY(TestEnvironment::readFile(folder + "/Info.plist").contains("CFBundleVersion"));
}

void tst_DemoInstallation::unknownClientTypeIsRefused()
{
    const QString folder = TestEnvironment::freshDir("install-observer");
    QCOMPARE(makeInstallation(folder, "observer"), 2);
    QVERIFY(!QFile::exists(folder + "/Resources/app.ini"));
}

void tst_DemoInstallation::signInSurvivesARestart_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("userId");
    QTest::newRow("teacher") << "teacher"
                             << "pw-t" << ClassServerRun::kDemoTeacher;
    QTest::newRow("student") << "student"
                             << "pw-s" << ClassServerRun::kDemoStudent;
}

// Signed in once through the server's launch link, the user is there again
// when the program starts anew in the same home, without a link: the
// remembered record passes the type check of the installation's app.ini.
void tst_DemoInstallation::signInSurvivesARestart()
{
    QFETCH(QString, client);
    QFETCH(QString, password);
    QFETCH(QString, userId);
    const QString folder = TestEnvironment::freshDir("install-" + client);
    QCOMPARE(makeInstallation(folder, client, {"LANG=en_US.UTF-8"}), 0);
    const QByteArray key = QByteArray::fromHex(
            TestEnvironment::readFile(folder + "/Resources/cipher.key").trimmed());
    const auto run = ProgramRun::inFreshHome(folder + "/bin/classdesk");

    QProcess *first = run->start({m_server.launchLink(m_server.logIn(client, password))});
    QVERIFY(first);
    const auto joined = [this, userId] {
        for (const QJsonObject &record : m_server.records("/quillmoor/class/join")) {
            if (record.value("user_id").toString() == userId)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(joined(), ProgramRun::kRunBoundMs);
    first->terminate();
    QVERIFY(ProgramRun::finished(first));
    QCOMPARE(first->exitCode(), 0);

    QProcess *second = run->start();
    QVERIFY(second);
    QTRY_VERIFY_WITH_TIMEOUT(run->clientLog(key).contains("-- initialized user from local data"),
                             ProgramRun::kRunBoundMs);
    const QString log = run->clientLog(key);
    QVERIFY2(!log.contains("type not match"), qPrintable(log.right(2000)));
    second->terminate();
    QVERIFY(ProgramRun::finished(second));

    // The reporter is told the version from the installation's Info.plist.
    const QRegularExpressionMatch version
            = QRegularExpression("<key>CFBundleVersion</key>\\s*<string>([^<]+)</string>")
                      .match(QString::fromUtf8(TestEnvironment::readFile(folder + "/Info.plist")));
    QVERIFY(version.hasMatch());
    const auto starts = ReporterRecords(run->dataDir()).starts();
    QVERIFY(!starts.isEmpty());
    for (const ReporterRecords::Start &start : starts)
        QCOMPARE(ReporterRecords::flagValue(start.argv, "--mv"), version.captured(1));
    ReporterRecords(run->dataDir()).endReporters();
}

// The run script's installation trusts the demonstration's own key, and the
// class server's feed offers a newer version signed with it: the updater's
// check finds that version, and the package it would hand to the installer
// is the one the key signed.
void tst_DemoInstallation::updateCheckFindsTheDemonstrationUpdate()
{
    QTemporaryDir folder;
    QTemporaryDir keys;
    const QString installation = folder.filePath("install-teacher");
    QCOMPARE(makeInstallation(installation, "teacher"), 0);
    const QString updates = m_server.dataFolder() + "/updates";
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(TestEnvironment::sourceDir() + "/scripts/publish-demo-update.sh",
                 {installation, updates, keys.path(), QString::number(m_port)});
    QVERIFY(script.waitForFinished(ProgramRun::kRunBoundMs));
    QCOMPARE(script.exitCode(), 0);
    const QByteArray key
            = TestEnvironment::readFile(installation + "/Resources/update.key").trimmed();
    QVERIFY(!key.isEmpty());
    // The key's secret half stays with the script; the installation and the
    // server's folder hold none of it.
    QVERIFY(!QFile::exists(installation + "/Resources/demo-update-key.pem"));
    QVERIFY(!QFile::exists(updates + "/demo-update-key.pem"));

    const QRegularExpressionMatch version
            = QRegularExpression(R"(<key>CFBundleVersion</key>\s*<string>([0-9.]+)</string>)")
                      .match(QString::fromUtf8(
                              TestEnvironment::readFile(installation + "/Info.plist")));
    QVERIFY(version.hasMatch());
    updater::Updater *check = updater::Updater::sharedUpdater();
    CheckResult result;
    check->setDelegate(&result);
    check->setHostVersion(version.captured(1));
    check->setPublicEDKey(key);
    check->setFeedURL(QUrl(m_server.baseUrl() + "/updates/appcast.xml"));
    check->checkForUpdateInformation();
    QTRY_VERIFY_WITH_TIMEOUT(result.done, ProgramRun::kRunBoundMs);
    check->setDelegate(nullptr);
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    QVERIFY2(QVersionNumber::fromString(result.found.version)
                     > QVersionNumber::fromString(version.captured(1)),
             qPrintable(result.found.version));

    const QString package = result.found.fileUrl.path();
    QVERIFY(package.startsWith("/updates/"));
    const RawHttpClient::Answer download = RawHttpClient::request(
            m_port,
            "GET " + package.toLatin1()
                    + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QCOMPARE(download.status, 200);
    QCOMPARE(qint64(download.body.size()), result.found.length);
    const QByteArray digest = QCryptographicHash::hash(download.body, QCryptographicHash::Sha256);
    QVERIFY(updater::verifyUpdateSignature(key, result.found, digest));
    updater::AppcastItem otherVersion = result.found;
    otherVersion.version += ".1";
    QVERIFY(!updater::verifyUpdateSignature(key, otherVersion, digest));
    QVERIFY(!updater::verifyUpdateSignature(
            key,
            result.found,
            QCryptographicHash::hash(download.body + "x", QCryptographicHash::Sha256)));
}

// A teacher's and a student's installation as the script makes them, side
// by side on one screen (the room geometry the demonstration gives them),
// on one sound server that has the client's virtual device, as a desktop
// where the demonstration ran before: both enter the class through the
// server's launch links, the teacher starts it, and a stroke drawn on the
// teacher's board shows on the student's board at the same place of the
// page, whatever the two boards' sizes.
void tst_DemoInstallation::boardsOfTwoInstallationsShareOnePage()
{
    WindowManager windowManager;
    QVERIFY2(windowManager.start(), qPrintable(windowManager.errorString()));
    SoundServer sound;
    QVERIFY2(sound.start({{"speakers", "Speakers"}, {"classdesk_sound", "Classdesk Sound"}}),
             qPrintable(sound.errorString()));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Each half of the screen; the teacher's board, beside its tool bars, is
    // the smaller one.
    const QRect teacherPart(0, 0, screen.width() / 2, screen.height());
    const QRect studentPart(teacherPart.right() + 1, 0, screen.width() / 2, screen.height());
    struct Client
    {
        std::unique_ptr<ProgramRun> run;
        QProcess *process = nullptr;
        QByteArray key;
    } clients[2];
    const struct
    {
        const char *type;
        const char *password;
        QRect part;
    } users[] = {{"teacher", "pw-t", teacherPart}, {"student", "pw-s", studentPart}};
    for (int i = 0; i < 2; ++i) {
        const QString folder = TestEnvironment::freshDir(QStringLiteral("board-") + users[i].type);
        QCOMPARE(makeInstallation(folder, users[i].type, {"LANG=en_US.UTF-8"}), 0);
        clients[i].key = QByteArray::fromHex(
                TestEnvironment::readFile(folder + "/Resources/cipher.key").trimmed());
        clients[i].run = ProgramRun::inFreshHome(folder + "/bin/classdesk");
        ProgramRun &run = *clients[i].run;
        run.setEnvironment("QT_QPA_PLATFORM", "xcb");
        run.setEnvironment("QT_SCALE_FACTOR", QString());
        run.setEnvironment("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        run.setEnvironment("PULSE_SERVER", sound.address());
        classstory::inPartOfScreen(run, users[i].part);
        // The class is the story here: its users took today's device test.
        run.passTodaysDeviceTest();
        clients[i].process = run.start(
                {m_server.launchLink(m_server.logIn(users[i].type, users[i].password))});
        QVERIFY(clients[i].process);
    }
    ProgramRun &teacherRun = *clients[0].run;
    ProgramRun &studentRun = *clients[1].run;
    const auto logOf = [&](int i) {
        return clients[i].run->clientLog(clients[i].key);
    };
    // What each client said of its links, and the server's last words: what
    // a failed start needs to be understood.
    const auto linksStory = [&] {
        QString story;
        for (int i = 0; i < 2; ++i) {
            story += QStringLiteral("--- %1's links:\n").arg(users[i].type);
            const QStringList lines = logOf(i).split(QLatin1Char('\n'));
            for (const QString &line : lines) {
                if (line.contains("channellog") || line.contains("JoinStateHandler")
                    || line.contains("ConnectStateHandler")
                    || line.contains("reconnect", Qt::CaseInsensitive))
                    story += line.left(300) + QLatin1Char('\n');
            }
        }
        // Both clients' links are broker connections (the media kit's room
        // link too): a broker that ended and was started again drops them
        // all at once and keeps no session, whatever the tail below holds.
        static const QRegularExpression keeper(QStringLiteral(
                "ended unexpectedly|runs again|did not start again|did not take the new log-ins"));
        story += "--- the class server's children:\n";
        for (const QString &line : QString::fromUtf8(m_server.output()).split(QLatin1Char('\n')))
            if (line.contains(keeper))
                story += line + QLatin1Char('\n');
        return story + "--- the class server:\n" + QString::fromUtf8(m_server.output().right(6000));
    };
    // Each board loaded the whiteboard engine from the installation and
    // entered the class's whiteboard room; each client is in the class's
    // channel (the teacher's start goes through it).
    for (int i = 0; i < 2; ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(logOf(i).contains("JoinStateHandler:scribble join finished:true"),
                                 ProgramRun::kRunBoundMs);
        QVERIFY2(!logOf(i).contains("Cannot load library"), qPrintable(logOf(i).right(3000)));
        QVERIFY2(QTest::qWaitFor(
                         [&] { return logOf(i).contains("channellog:control loginResponse"); },
                         ProgramRun::kRunBoundMs),
                 qPrintable(linksStory()));
    }
    const qint64 teacher = clients[0].process->processId();
    // A start pressed while the channel reconnects is refused with a notice
    // (seen once at the end of a whole suite's run: both clients' links
    // dropped and came back at once, a second after they joined); the
    // teacher then presses Start again once the channel is back, as a user
    // would. What the links said goes to the output, so the drop stays seen.
    const QString refused = QStringLiteral("Not connected, the class cannot be started now");
    const auto channelUp = [&] {
        const QString log = logOf(0);
        return log.lastIndexOf("channellog:control loginResponse")
               > log.lastIndexOf("channellog:slot_onDisconnect");
    };
    bool confirmShown = false;
    for (int attempt = 0; attempt < 2 && !confirmShown; ++attempt) {
        QVERIFY2(QTest::qWaitFor(channelUp, ProgramRun::kRunBoundMs), qPrintable(linksStory()));
        QVERIFY2(driveUi("press", teacher, "Start", nullptr, ProgramRun::kRunBoundMs),
                 qPrintable(linksStory()));
        const bool answered = QTest::qWaitFor(
                [&] {
                    confirmShown = driveUi("find", teacher, "Start class", nullptr, 5000);
                    return confirmShown || driveUi("find", teacher, refused, nullptr, 5000);
                },
                ProgramRun::kRunBoundMs);
        QVERIFY2(answered, qPrintable(linksStory()));
        if (confirmShown)
            break;
        qWarning("the start was refused while the channel reconnected:\n%s",
                 qPrintable(linksStory()));
        QVERIFY(driveUi("press", teacher, "Ok", nullptr, ProgramRun::kRunBoundMs));
    }
    QVERIFY2(confirmShown, qPrintable(linksStory()));
    QVERIFY2(driveUi("press", teacher, "Start class", nullptr, ProgramRun::kRunBoundMs),
             qPrintable(linksStory()));
    const auto started = [this] {
        for (const QJsonObject &record : m_server.records("/quillmoor/class/start")) {
            if (record.value("user_id").toString() == ClassServerRun::kDemoTeacher)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(started(), ProgramRun::kRunBoundMs);

    // Both pages show, white, each in its client's part of the screen.
    QRect teacherPage;
    QRect studentPage;
    const bool pagesShow = QTest::qWaitFor(
            [&] {
                const QImage shown = screenNow();
                teacherPage = whitePage(shown, teacherPart);
                studentPage = whitePage(shown, studentPart);
                return teacherPage.width() > 200 && studentPage.width() > 100
                       && teacherPage.width() != studentPage.width();
            },
            ProgramRun::kRunBoundMs);
    if (!pagesShow)
        screenNow().save(TestEnvironment::root() + "/boards.png");
    QVERIFY2(pagesShow, qPrintable(TestEnvironment::root() + "/boards.png"));
    // The teacher's room in front, as a user clicking into it has it: its
    // tool bars, windows of their own, show with it.
    QVERIFY(WindowManager::xdotool(QStringList{"mousemove", "--sync"}
                                   + QStringList{QString::number(teacherPart.left() + 40),
                                                 QString::number(teacherPart.bottom() - 40),
                                                 "click",
                                                 "1"}));
    QTest::qWait(1000);
    // The teacher draws a line across the page's middle part.
    const QRectF line(0.3, 0.35, 0.4, 0.3);
    QVERIFY(drawLine(teacherPage, line));
    // It shows on both boards at the same place of the page.
    const auto samePlace = [&line](const QRectF &drawn) {
        const double near = 0.03;
        return !drawn.isNull() && qAbs(drawn.left() - line.left()) < near
               && qAbs(drawn.top() - line.top()) < near && qAbs(drawn.right() - line.right()) < near
               && qAbs(drawn.bottom() - line.bottom()) < near;
    };
    QRectF onTeacher;
    QRectF onStudent;
    const bool drawnAlike = QTest::qWaitFor(
            [&] {
                const QImage shown = screenNow();
                onTeacher = drawnOnPage(shown, teacherPage);
                onStudent = drawnOnPage(shown, studentPage);
                return samePlace(onTeacher) && samePlace(onStudent);
            },
            ProgramRun::kRunBoundMs);
    if (!drawnAlike)
        screenNow().save(TestEnvironment::root() + "/boards.png");
    const auto text = [](const QRectF &drawn) {
        return QStringLiteral("%1,%2 %3x%4")
                .arg(drawn.left())
                .arg(drawn.top())
                .arg(drawn.width())
                .arg(drawn.height());
    };
    QVERIFY2(drawnAlike,
             qPrintable(QStringLiteral("drawn at %1 on the teacher's page, %2 on the student's")
                                .arg(text(onTeacher), text(onStudent))));

    for (Client &client : clients) {
        client.process->terminate();
        QVERIFY(ProgramRun::finished(client.process));
    }
    ReporterRecords(teacherRun.dataDir()).endReporters();
    ReporterRecords(studentRun.dataDir()).endReporters();
}

QTEST_MAIN(tst_DemoInstallation)
#include "tst_demoinstallation.moc"
