#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackimsession.h"
#include "reporterrecords.h"
#include "testenvironment.h"
#include "uisupport.h"

#include "applicationholder.h"
#include "clientcontext.h"
#include "controller/filecollector/logreporterproxy.h"
#include "controller/teacherclasscontroller.h"
#include "mainfunctions.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/large_group_class/groupmanager.h"
#include "singleapplication.h"
#include "utils/utility.h"
#include "view/classroompage/classroompage.h"
#include "view/dialog/confirmdialog.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/schedulepage.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

const char kSecondStartRole[] = "--as-second-start";
const QString kClassJson = QStringLiteral(R"({"id":"c1","roomid":"c1"})");

// The child's part: a second start of the program with a launch URL. It
// finds the running copy through the program's own check and hands over.
int runSecondStart(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // As the program's main sees it: its path, then the launch URL.
    QList<QByteArray> arguments{QByteArray(argv[0]), QByteArray(argv[2])};
    char *forwarded[] = {arguments[0].data(), arguments[1].data(), nullptr};
    int forwardedCount = 2;
    return judgeProcessRunning(nullptr, forwardedCount, forwarded) ? 0 : 2;
}

QString launchUrl(const QString &scheme, const QList<QPair<QString, QString>> &items)
{
    QUrlQuery query;
    for (const auto &item : items)
        query.addQueryItem(item.first, QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
    QUrl url;
    url.setScheme(scheme);
    url.setHost(QStringLiteral("enter"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

class tst_MainWindowLeave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // First: every exit closes this process's single-instance server.
    void secondStartEntersItsClass();
    void leaveReasonDecidesWhatFollows_data();
    void leaveReasonDecidesWhatFollows();
    void refusedRejoinTipsAndGoesBack();
    void usableDisplayResizesAndCentresBeforeTheRejoin();
    void closeBoxInClass_data();
    void closeBoxInClass();
    void closeBoxOutsideClassExitsAtOnce();
    void exitInClassLeavesFirst();
    void experienceLessonClosedWhileExitingExits();
    void roomStayUploadsLogs_data();
    void roomStayUploadsLogs();
    void handedOverUrl_data();
    void handedOverUrl();
    void emptySignatureLeavesLaterReentriesPossible();

private:
    void setUser(const QString &type);
    void setClass(const QString &json, int lessonType = 0);
    void enterClassRoom();
    bool exited() const { return MainWindow::mainWindow == nullptr; }
    bool schedulePageShown() const { return m_schedulePage && m_schedulePage->isVisible(); }
    ReporterRecords records() const;

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<DialogAnswerer> m_answerer;
    std::unique_ptr<LogCapture> m_log;
    // Deletes itself once closed, as on an exit.
    QPointer<SchedulePage> m_schedulePage;
    std::unique_ptr<MainWindow> m_window;
    QString m_socketDir;
};

void tst_MainWindowLeave::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    // The program's name, which launch URLs may use as their scheme.
    g_AppName = QStringLiteral("classdesk");
    ReporterRecords::installBesideTest();
    qputenv("CLASSDESK_REPORTER_IDLE_MS", "20000");
    QVERIFY(m_loopback.listen());

    // The single-instance socket lives in a runtime folder both starts share;
    // everything else of the second start is its own.
    m_socketDir = TestEnvironment::freshDir(QStringLiteral("runtime"));
    QVERIFY(QFile::setPermissions(m_socketDir,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_socketDir));
    static char program[] = "classdesk";
    static char *argv[] = {program, nullptr};
    static int argc = 1;
    SingleApplication::instance()->initArgs(argc, argv);
    QVERIFY(!SingleApplication::instance()->isRunning());

    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    ImSession::imSession = m_session.get();
    MainViewsCenter::initialize();
}

void tst_MainWindowLeave::cleanupTestCase()
{
    MainViewsCenter::uninitialize();
    ImSession::imSession = nullptr;
    m_session.reset();
    SingleApplication::instance()->uninit();
}

void tst_MainWindowLeave::init()
{
    m_context = m_loopback.reset();
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    m_context->setParameter(QStringLiteral("startMode"), QStringLiteral("web"));
    m_answerer = std::make_unique<DialogAnswerer>();
    m_log = std::make_unique<LogCapture>();
    // As at a start by hand: the schedule page makes the main window behind
    // it before anybody logs in.
    m_schedulePage = new SchedulePage;
    m_window.reset(MainWindow::mainWindow);
    QVERIFY(m_window);

    m_context->usign = QStringLiteral("saved-signature");
    setUser(QStringLiteral("teacher"));
    setClass(kClassJson);
    m_session->leaveCount = 0;
    ApplicationHolder::exeCount = 1;
}

void tst_MainWindowLeave::cleanup()
{
    m_window.reset();
    delete m_schedulePage.data();
    m_log.reset();
    m_answerer.reset();
    gExit = false;
    ConfirmDialog::mbPossibleQuit = false;
    ApplicationHolder::exeCount = 0;
    LogReporterProxy::instance()->stopCheckTimer();
    records().endReporters();
    GroupManager::instance()->reset();
}

ReporterRecords tst_MainWindowLeave::records() const
{
    return ReporterRecords(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

void tst_MainWindowLeave::setUser(const QString &type)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1","token":"old-token"})").arg(type));
}

void tst_MainWindowLeave::setClass(const QString &json, int lessonType)
{
    delete m_context->currentClass;
    m_context->currentClass = new ClassEntry(json);
    m_context->currentClass->setParent(m_context);
    m_context->currentClass->lessonType = lessonType;
    m_context->currentClass->status = 1;
}

// As the join road ends: the page with its board, then the class room joined.
void tst_MainWindowLeave::enterClassRoom()
{
    m_window->setupClassRoomPage();
    m_window->classRoomJoined();
    QVERIFY(m_window->getClassRoomPage());
}

void tst_MainWindowLeave::leaveReasonDecidesWhatFollows_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<bool>("classKept");
    QTest::addColumn<bool>("rejoins");
    QTest::addColumn<bool>("exits");

    QTest::newRow("header bar") << 0 << 0 << false << false << false;
    QTest::newRow("pushed out") << 1 << 0 << false << false << false;
    QTest::newRow("engine failure") << 2 << 0 << false << false << false;
    QTest::newRow("user removed") << 6 << 0 << false << false << false;
    QTest::newRow("app close") << 8 << 0 << false << false << true;
    QTest::newRow("engine change") << 9 << 0 << true << true << false;
    QTest::newRow("refresh") << 10 << 0 << true << true << false;
    QTest::newRow("screen unlocked") << 11 << 0 << false << false << false;
    QTest::newRow("display too small") << 13 << 0 << false << false << false;
    QTest::newRow("teacher changed") << 16 << 0 << true << true << false;
    // An experience lesson ends its visit instead of exiting.
    QTest::newRow("experience lesson closed") << 8 << 2 << false << false << false;
    QTest::newRow("experience lesson refreshed") << 10 << 2 << true << true << false;
}

void tst_MainWindowLeave::leaveReasonDecidesWhatFollows()
{
    QFETCH(int, reason);
    QFETCH(int, lessonType);
    QFETCH(bool, classKept);
    QFETCH(bool, rejoins);
    QFETCH(bool, exits);
    setClass(kClassJson, lessonType);
    enterClassRoom();
    GroupManager::instance()->addUser(
            QStringLiteral("g1"), QStringLiteral("Tigers"), m_context->currentUser);

    m_window->classRoomLeft(eLeaveFrom(reason));
    // The decision is taken off the caller's stack.
    QVERIFY(!m_log->contains(QStringLiteral("MainWindow::leaveClassRoom:")));

    if (exits) {
        QTRY_VERIFY(exited());
        QVERIFY(!m_window->isVisible());
        QTRY_VERIFY(!schedulePageShown());
    } else if (rejoins) {
        QTRY_VERIFY(m_log->contains(QStringLiteral("setreJoinCurrent true")));
        QVERIFY(!exited());
        // The old page goes before the class is joined again.
        QVERIFY(m_log->contains(QStringLiteral("life-cycle:MainWindow::destroyClassRoomPage")));
    } else {
        QTRY_VERIFY(m_log->contains(QStringLiteral("MainWindow::slotLeavedClassRoom")));
        QVERIFY(!exited());
        // Start mode "web": back to the schedule page, the groups cleared.
        QVERIFY(schedulePageShown());
        QVERIFY(!m_window->isVisible());
        QVERIFY(!m_window->getClassRoomPage());
        QCOMPARE(GroupManager::instance()->groupCount(), 0);
        // The class room's delayed hiding of the schedule page (200 ms
        // after the entry) must not take the way back away again.
        QTest::qWait(300);
        QVERIFY(schedulePageShown());
    }
    QCOMPARE(m_context->currentClass != nullptr, classKept);
}

void tst_MainWindowLeave::refusedRejoinTipsAndGoesBack()
{
    enterClassRoom();
    m_loopback.setClassConfigRefused(true);

    m_window->classRoomLeft(eLeaveFromRefresh);

    QTRY_VERIFY(m_log->contains(QStringLiteral("MainWindow::slotLeavedClassRoom")));
    QCOMPARE(m_answerer->texts(),
             QStringList{"sorry,class is abnormal,enter classroom failed,you can try again"});
    QVERIFY(!m_log->contains(QStringLiteral("setreJoinCurrent true")));
    QCOMPARE(m_context->currentClass, nullptr);
    QCOMPARE(m_context->joiningClassRoom, 0);
    QVERIFY(schedulePageShown());
}

void tst_MainWindowLeave::usableDisplayResizesAndCentresBeforeTheRejoin()
{
    // In class the room fills the screen.
    enterClassRoom();
    QVERIFY(m_window->isVisible());
    const QSize normal(1080, 650);
    QVERIFY(m_window->size() != normal);
    const QRect screen = m_window->screen()->geometry();
    const auto normalAndCentred = [&] {
        const QRect frame = m_window->frameGeometry();
        return m_window->size() == normal && m_window->minimumSize() == normal
               && m_window->maximumSize() == normal
               && frame.left() == screen.left() + (screen.width() - frame.width()) / 2
               && frame.top() == screen.top() + (screen.height() - frame.height()) / 2;
    };
    // The rejoin's first step asks the business server for the class again;
    // once its room is in, it fills the screen again. While that request
    // waits here, the window system answers the leave's requests (a late
    // answer to an earlier one may come first).
    bool asked = false;
    bool shapedBeforeTheRejoin = false;
    QString shapeSeen;
    QObject watcher;
    connect(
            &m_loopback.server(),
            &HttpServer::requestReceived,
            &watcher,
            [&](const QString &path) {
                if (path != QLatin1String("/service/ini/class") || asked)
                    return;
                asked = true;
                shapedBeforeTheRejoin = QTest::qWaitFor(normalAndCentred);
                shapeSeen = QStringLiteral("%1,%2 %3x%4, held to %5x%6..%7x%8")
                                    .arg(m_window->x())
                                    .arg(m_window->y())
                                    .arg(m_window->width())
                                    .arg(m_window->height())
                                    .arg(m_window->minimumWidth())
                                    .arg(m_window->minimumHeight())
                                    .arg(m_window->maximumWidth())
                                    .arg(m_window->maximumHeight());
            },
            Qt::DirectConnection);

    m_window->classRoomLeft(eLeaveFromDisplayUsable);

    QTRY_VERIFY(asked);
    QVERIFY2(shapedBeforeTheRejoin, qPrintable(shapeSeen));
    QVERIFY(m_log->contains(QStringLiteral("MainWindow::reJoinCurrentClassRoom")));
    QVERIFY(m_context->currentClass);
}

void tst_MainWindowLeave::closeBoxInClass_data()
{
    QTest::addColumn<bool>("boardLeaving");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("leaves");

    QTest::newRow("yes") << false << true << true << true;
    QTest::newRow("no") << false << false << true << false;
    QTest::newRow("board already leaving") << true << false << false << true;
}

void tst_MainWindowLeave::closeBoxInClass()
{
    QFETCH(bool, boardLeaving);
    QFETCH(bool, answerYes);
    QFETCH(bool, asked);
    QFETCH(bool, leaves);
    enterClassRoom();
    m_window->show();
    auto *controller = new TeacherClassController(m_context);
    m_context->classController = controller;
    controller->setRoomState(boardLeaving ? ClassController::RoomLeaving
                                          : ClassController::RoomJoined);
    m_answerer->setAnswer(DialogAnswerer::pressButton(answerYes ? QStringLiteral("okButton")
                                                                : QStringLiteral("cancelButton")));

    QVERIFY(!m_window->close());

    QCOMPARE(m_answerer->texts(),
             asked ? QStringList{"Still in the classroom, are you sure to close the client now?"}
                   : QStringList());
    QVERIFY(m_window->property("closed").toBool());
    if (leaves) {
        QTRY_VERIFY(exited());
        QCOMPARE(m_session->leaveCount, 1);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_context->currentClass, nullptr);
    } else {
        QVERIFY(m_window->isVisible());
        QVERIFY(!exited());
        QVERIFY(m_window->getClassRoomPage());
        QVERIFY(m_context->currentClass);
        QCOMPARE(m_session->leaveCount, 0);
    }
}

void tst_MainWindowLeave::closeBoxOutsideClassExitsAtOnce()
{
    m_window->show();
    m_schedulePage->show();

    m_window->close();

    QVERIFY(exited());
    QCOMPARE(m_answerer->count(), 0);
    QVERIFY(!m_window->isVisible());
    // The application is asked to quit later, never from inside the exit.
    QCOMPARE(ApplicationHolder::exeCount, 1);
    // The page's browser view finishes its close on its own turn.
    QTRY_VERIFY(!schedulePageShown());
    QTRY_VERIFY(ApplicationHolder::exeCount < 1);
}

void tst_MainWindowLeave::exitInClassLeavesFirst()
{
    enterClassRoom();
    m_window->show();

    m_window->exitApp();

    // The window stays until the leave has come back.
    QVERIFY(!exited());
    QVERIFY(m_window->isVisible());
    QVERIFY(isExitingApp());
    QTRY_VERIFY(exited());
    QCOMPARE(m_session->leaveCount, 1);
    QVERIFY(m_log->contains(QStringLiteral("life-cycle:MainWindow::classRoomLeft: 8")));
    QVERIFY(!m_window->isVisible());
    QTRY_VERIFY(ApplicationHolder::exeCount < 1);
}

void tst_MainWindowLeave::experienceLessonClosedWhileExitingExits()
{
    setClass(kClassJson, 2);
    enterClassRoom();

    m_window->exitApp();

    QTRY_VERIFY(exited());
    // The exit under way wins over the end of the visit.
    QVERIFY(m_log->contains(QStringLiteral("MainWindow::leaveClassRoom: 8")));
    QVERIFY(!m_log->contains(QStringLiteral("MainWindow::postLeaveClassRoom")));
}

void tst_MainWindowLeave::roomStayUploadsLogs_data()
{
    QTest::addColumn<qint64>("stayMs");
    QTest::addColumn<bool>("uploads");
    QTest::newRow("ten minutes") << qint64(600000) << false;
    QTest::newRow("a millisecond more") << qint64(600001) << true;
}

void tst_MainWindowLeave::roomStayUploadsLogs()
{
    QFETCH(qint64, stayMs);
    QFETCH(bool, uploads);
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir(dataDir).removeRecursively();
    QDir().mkpath(dataDir + QLatin1String("/logs"));
    RunTimeState *state = m_context->runTimeState.get();
    const QDateTime entered = QDateTime::currentDateTime();
    state->enterRoomTime = entered;
    state->setClock([entered, stayMs] { return entered.addMSecs(stayMs); });

    m_window->slotLeavedClassRoom();

    QVERIFY(!state->enterRoomTime.isValid());
    QCOMPARE(LogReporterProxy::instance()->isCheckTimerRunning(), uploads);
    if (uploads) {
        QTRY_COMPARE(records().starts().size(), 1);
        const QString description = ReporterRecords::flagValue(records().starts().at(0).argv,
                                                               QStringLiteral("--desc"));
        QVERIFY2(description.startsWith(QLatin1String("client_leaveroom_")),
                 qPrintable(description));
    }
}

void tst_MainWindowLeave::handedOverUrl_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("joins");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("log");

    const QString newClass = QStringLiteral("{'id':'c2','roomid':'r2'}");
    QTest::newRow("other scheme") << "teacher" << launchUrl("http", {{"class", newClass}}) << false
                                  << "old-token"
                                  << "--parseCommandLineFromWeb ovcr fail";
    QTest::newRow("teacher") << "teacher"
                             << launchUrl("vezu",
                                          {{"usign", "s2"}, {"app", "a2"}, {"class", newClass}})
                             << true << "old-token"
                             << "--class:";
    QTest::newRow("program's own scheme")
            << "student" << launchUrl("classdesk", {{"class", newClass}}) << true << "old-token"
            << "--class:";
    QTest::newRow("assistant takes the new token")
            << "assistant"
            << launchUrl("vezu", {{"user", "{'token':'new-token'}"}, {"class", newClass}}) << true
            << "new-token"
            << "--userStr:";
    QTest::newRow("teacher refuses a user")
            << "teacher"
            << launchUrl("vezu", {{"user", "{'token':'new-token'}"}, {"class", newClass}}) << false
            << "old-token"
            << "failed to current user is null,userStr";
    QTest::newRow("assistant without a token")
            << "assistant" << launchUrl("vezu", {{"user", "{'name':'x'}"}, {"class", newClass}})
            << false << "old-token"
            << "failed to current user is null,userStr";
}

void tst_MainWindowLeave::handedOverUrl()
{
    QFETCH(QString, role);
    QFETCH(QString, url);
    QFETCH(bool, joins);
    QFETCH(QString, token);
    QFETCH(QString, log);
    setUser(role);
    m_context->clearCurentClass();
    SingleApplication::instance()->getParams() = QStringList{"classdesk", url};

    m_window->reenterClass();

    QVERIFY(m_log->contains(log));
    QCOMPARE(m_context->currentUser->token, token);
    QCOMPARE(m_log->contains(QStringLiteral("MainWindow::joinClassRoom")), joins);
    // No credential reaches the log.
    QVERIFY(!m_log->contains(QStringLiteral("new-token")));
    if (!joins)
        return;
    const ClassEntry *entry = m_context->currentClass;
    QVERIFY(entry);
    if (role == QLatin1String("assistant")) {
        QCOMPARE(entry->id, QStringLiteral("c2"));
        QCOMPARE(entry->roomId, QStringLiteral("r2"));
    } else {
        // A teacher's or student's class is named by its class id as room.
        QCOMPARE(entry->id, QString());
        QCOMPARE(entry->roomId, QStringLiteral("c2"));
    }
}

void tst_MainWindowLeave::emptySignatureLeavesLaterReentriesPossible()
{
    setUser(QStringLiteral("student"));
    m_context->clearCurentClass();
    m_context->usign.clear();
    SingleApplication::instance()->getParams()
            = QStringList{"classdesk", launchUrl("vezu", {{"class", "{'id':'c2'}"}})};

    m_window->reenterClass();

    // The class is set, nothing is joined...
    QVERIFY(m_context->currentClass);
    QVERIFY(!m_log->contains(QStringLiteral("MainWindow::joinClassRoom")));
    // ...and the next re-entry is not refused as a join still running.
    m_log->clear();
    m_window->reenterClass();
    QVERIFY(!m_log->contains(QStringLiteral("last classroom is on join")));
    QVERIFY(m_log->contains(QStringLiteral("--class:")));
}

void tst_MainWindowLeave::secondStartEntersItsClass()
{
    enterClassRoom();
    const QString url
            = launchUrl("vezu", {{"usign", "s2"}, {"class", "{'id':'c2','roomid':'r2'}"}});

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = TestEnvironment::freshDir(QStringLiteral("second"));
    for (const char *name :
         {"HOME", "TMPDIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QLatin1String(name), home + QLatin1Char('/') + QLatin1String(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_socketDir);
    second.setProcessEnvironment(environment);
    QSignalSpy finished(&second, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    second.start(QCoreApplication::applicationFilePath(), {QLatin1String(kSecondStartRole), url});
    // Waits in an event loop: this process's guard serves the second start meanwhile.
    QVERIFY(finished.wait(60000));
    QCOMPARE(second.exitCode(), 0);

    // The open class is left first, then the handed-over one entered.
    QTRY_VERIFY(
            m_log->contains(QStringLiteral("MainWindow::reenterClass: leave last class, id=c1")));
    QTRY_VERIFY(m_log->contains(QStringLiteral("MainWindow::joinClassRoom")));
    QCOMPARE(m_session->leaveCount, 1);
    QVERIFY(m_context->currentClass);
    QCOMPARE(m_context->currentClass->roomId, QStringLiteral("c2"));
    QCOMPARE(m_context->usign, QStringLiteral("s2"));
    QVERIFY(!exited());
}

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], kSecondStartRole) == 0)
        return runSecondStart(argc, argv);
    QApplication app(argc, argv);
    tst_MainWindowLeave test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowleave.moc"
