#include "httpserver.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "testenvironment.h"
#include "uisupport.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "view/classboard/studentclassboard.h"
#include "view/exercises/exercisesimsession.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exercises/exercisesminview.h"
#include "view/exercises/exercisessmallview.h"
#include "view/exercises/exercisesview.h"
#include "view/mainwindow.h"

#include <QCloseEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kTeacher = QStringLiteral("1001");
const QString kStudent = QStringLiteral("2002");
const QString kStudentPage = QStringLiteral("https://pages.test/student");
const QString kTeacherPage = QStringLiteral("https://pages.test/teacher");
const QString kStatusPath = QStringLiteral("/pc/student/custom_homework/detailWithAnswer");
const QString kDocument = QStringLiteral(
        R"({"exerciseId":42,"assignment_id":7,"lesson_id":8,"class_id":9,"org_lesson_id":10})");

// What the exercise windows were asked to do, in order.
QStringList g_windows;

// The normal window as the manager sees it: it reports its closing as the
// real one does.
class TestNormalView : public ExercisesView
{
public:
    TestNormalView(bool teacher, QWidget *parent)
        : ExercisesView(parent)
        , m_form(teacher ? "teacher" : "student")
    {
        setAttribute(Qt::WA_DeleteOnClose);
    }
    void showView(QWidget *, const QString &url) override
    {
        g_windows << m_form + " window " + url;
    }
    void refreshshowView(const QString &url) override { g_windows << "refresh " + url; }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        g_windows << "window closed";
        ExercisesManager *manager = ExercisesManager::instance();
        manager->fromViewClose();
        manager->removeDialogShown();
        Q_EMIT manager->signal_showview();
        ExercisesView::closeEvent(event);
    }

private:
    QString m_form;
};

class TestSmallView : public ExercisesSmallView
{
public:
    using ExercisesSmallView::ExercisesSmallView;
    void openUrl(const QString &url) override { g_windows << "small window " + url; }
    void reload() override { g_windows << "small reload"; }
    void resetRetryCount() override { g_windows << "small retries reset"; }
    void resizeMovePos() override { g_windows << "small placed"; }
};

class TestMinView : public ExercisesMinView
{
public:
    using ExercisesMinView::ExercisesMinView;
    void setRemainingTime(int seconds) override { g_windows << QString("bar %1 s").arg(seconds); }
    void setContainerFrame(QWidget *) override {}
};

class TestWindows : public ExercisesViewFactory
{
public:
    ExercisesView *createNormalView(bool teacher, QWidget *parent) override
    {
        return lastNormal = new TestNormalView(teacher, parent);
    }
    ExercisesSmallView *createSmallView(QWidget *parent) override
    {
        return new TestSmallView(parent);
    }
    ExercisesMinView *createMinView(QWidget *container) override
    {
        auto *bar = new TestMinView(container);
        bar->setAttribute(Qt::WA_DeleteOnClose);
        return lastBar = bar;
    }
    static inline QPointer<ExercisesView> lastNormal;
    static inline QPointer<ExercisesMinView> lastBar;
};

QString statusReply(const QString &studentId, qint64 now, qint64 deadline)
{
    return QStringLiteral(R"({"data":{"answer_history":[{"score":1},{"student_info":{"id":%1}}],)"
                          R"("deadline_timestamp":%3},"meta":{"timestamp":%2.6}})")
            .arg(studentId, QString::number(now), QString::number(deadline));
}

ExercisesImSession *exercisesModule(LoopbackImSession &channel)
{
    return static_cast<ExercisesImSession *>(channel.modules.value(QStringLiteral("exercises")));
}

QString fromTeacher(const QString &command)
{
    return QStringLiteral(R"({"api":"exercises","actorId":"%1","version":"1.0","command":%2})")
            .arg(kTeacher, command);
}

QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

/*
 * The exercises controller: page addresses, the homework-status check
 * against a service on the loopback, which window shows an exercise and how
 * one replaces another, the teacher's countdown and the re-send to late
 * joiners. The windows are small recording forms of the real ones.
 */
class tst_ExercisesManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void pageAddress_data();
    void pageAddress();
    void statusAddressFillsEveryValueEncoded();
    void homeworkStatusReply_data();
    void homeworkStatusReply();
    void studentStartFollowsTheHomeworkStatus_data();
    void studentStartFollowsTheHomeworkStatus();
    void studentStartWithoutTheStatusService();
    void commandsWhileTheSmallWindowRuns();
    void boardHearsTheCommandsOnce();
    void teacherCountdownAndLateJoiners();
    void blockedWindowKeepsTheExercise_data();
    void blockedWindowKeepsTheExercise();
    void minimisedTeacherGetsItsPageBack();
    void countdownOfAnyLengthRuns_data();
    void countdownOfAnyLengthRuns();

private:
    void setUser(const QString &type, const QString &id);
    void setTestUrl(const QString &url);
    QStringList sentCommands() const;

    HttpServer m_server;
    HttpServer::Response m_reply;
    std::unique_ptr<LoopbackImSession> m_channel;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<QWidget> m_board;
    ExercisesManager *m_manager = nullptr;
    QString m_iniPath;
};

void tst_ExercisesManager::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_iniPath = TestEnvironment::writeResource(QStringLiteral("exercises.ini"), "[config]\n");
    QVERIFY(m_server.listen());
    m_server.route(kStatusPath, [this](const HttpServer::Request &) { return m_reply; });
    m_channel = std::make_unique<LoopbackImSession>(kTeacher);
    m_channel->open = true;
    m_channel->sendAllowed = true;
    ImSession::imSession = m_channel.get();

    m_manager = ExercisesManager::instance();
    m_manager->setViewFactory(std::make_unique<TestWindows>());
    m_manager->createImSession();
    m_manager->createImSession();
    m_manager->registeImSession();
    QVERIFY(exercisesModule(*m_channel));
}

void tst_ExercisesManager::cleanupTestCase()
{
    m_manager->unRegisteImSession();
    QVERIFY(!exercisesModule(*m_channel));
    ImSession::imSession = nullptr;
}

void tst_ExercisesManager::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","teacher_id":"1001"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->setParameter(QStringLiteral("studentExercisesUrl"), kStudentPage);
    m_context->setParameter(QStringLiteral("teacherExercisesUrl"), kTeacherPage);
    m_context->setParameter(QStringLiteral("pelorinHostUrl"),
                            m_server.url(QString()).toString(QUrl::StripTrailingSlash));
    auto *business = new DefaultBusinessService(m_context.get());
    business->setWaitScale(0.01);
    m_context->businessService = business;
    setUser(QStringLiteral("student"), kStudent);
    m_context->setNimboMsg(QStringLiteral(R"({"student_id":2002})"));
    m_mainWindow = std::make_unique<MainWindow>();
    m_board = std::make_unique<QWidget>();
    m_reply = HttpServer::Response();
    m_reply.body = "{}";
    m_server.clearRequests();
    m_channel->messages.clear();
    g_windows.clear();
}

void tst_ExercisesManager::cleanup()
{
    DialogBase::setModalHook({});
    m_manager->closeView();
    m_manager->setMinViewContainerFrame(nullptr);
    // Whatever was still on its way is handled before the next test.
    QTest::qWait(0);
    m_board.reset();
    m_mainWindow.reset();
    setTestUrl(QString());
    ClientContext::clientContext = nullptr;
    m_context.reset();
    m_user.reset();
}

void tst_ExercisesManager::setUser(const QString &type, const QString &id)
{
    m_user = std::make_unique<User>(
            QStringLiteral(R"({"id":"%1","type":"%2","token":"t/k n"})").arg(id, type));
    m_context->currentUser = m_user.get();
}

void tst_ExercisesManager::setTestUrl(const QString &url)
{
    QSettings settings(m_iniPath, QSettings::IniFormat);
    if (url.isEmpty())
        settings.remove(QStringLiteral("config/testurl"));
    else
        settings.setValue(QStringLiteral("config/testurl"), url);
    settings.sync();
}

// "cmd strcmd -> target" of every exercise message sent so far.
QStringList tst_ExercisesManager::sentCommands() const
{
    QStringList commands;
    for (const LoopbackImSession::Message &sent : m_channel->messages) {
        const QJsonObject command = objectOf(sent.message).value("command").toObject();
        commands << QStringLiteral("%1 %2 -> %3")
                            .arg(command.value("cmd").toString(),
                                 command.value("strcmd").toString(),
                                 sent.target);
    }
    return commands;
}

void tst_ExercisesManager::pageAddress_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("testUrl");
    QTest::addColumn<QString>("lastCmd");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("url");

    QTest::newRow("teacher in English") << "teacher"
                                        << "en"
                                        << ""
                                        << ""
                                        << "" << kTeacherPage + "?lang=en&";
    QTest::newRow("Chinese") << "teacher"
                             << "ch"
                             << ""
                             << ""
                             << "" << kTeacherPage + "?lang=zh&";
    QTest::newRow("no language") << "teacher"
                                 << ""
                                 << ""
                                 << ""
                                 << "" << kTeacherPage + "?lang=zh&";
    QTest::newRow("upper-case English") << "teacher"
                                        << "EN"
                                        << ""
                                        << ""
                                        << "" << kTeacherPage + "?lang=zh&";
    QTest::newRow("assistant gets the teacher page") << "assistant"
                                                     << "en"
                                                     << ""
                                                     << ""
                                                     << "" << kTeacherPage + "?lang=en&";
    QTest::newRow("student after answer end")
            << "student"
            << "ch"
            << ""
            << "answerend" << kDocument << kStudentPage + "?lang=zh&exerciseId=42";
    QTest::newRow("student's corrected answer, text id")
            << "student"
            << "en"
            << ""
            << "correct"
            << R"({"exerciseId":"e-7"})" << kStudentPage + "?lang=en&exerciseId=e-7";
    QTest::newRow("student after answer end without id")
            << "student"
            << "ch"
            << ""
            << "answerend"
            << "{}" << kStudentPage + "?lang=zh&exerciseId=";
    QTest::newRow("student while answering") << "student"
                                             << "ch"
                                             << ""
                                             << "start" << kDocument << kStudentPage + "?lang=zh&";
    QTest::newRow("teacher never gets the exercise id")
            << "teacher"
            << "ch"
            << ""
            << "answerend" << kDocument << kTeacherPage + "?lang=zh&";
    QTest::newRow("test address of 5 characters ignored") << "student"
                                                          << "ch"
                                                          << "ab.cd"
                                                          << ""
                                                          << "" << kStudentPage + "?lang=zh&";
    QTest::newRow("test address of 6 characters replaces") << "student"
                                                           << "ch"
                                                           << "ab.cde"
                                                           << ""
                                                           << ""
                                                           << "ab.cde?lang=zh&";
}

void tst_ExercisesManager::pageAddress()
{
    QFETCH(QString, type);
    QFETCH(QString, language);
    QFETCH(QString, testUrl);
    QFETCH(QString, lastCmd);
    QFETCH(QString, document);
    setUser(type, kStudent);
    m_context->localData.insert(QStringLiteral("language"), language);
    m_context->setParameter(QStringLiteral("language"), QString());
    setTestUrl(testUrl);
    m_manager->saveLastImMsg(lastCmd, document, true);

    QCOMPARE(m_manager->getTestUrl(), testUrl);
    QTEST(m_manager->getUrl(), "url");
}

void tst_ExercisesManager::statusAddressFillsEveryValueEncoded()
{
    m_context->setParameter(QStringLiteral("pelorinHostUrl"), "https://hw.test");
    const QString address = m_manager->getStatusUrl(kDocument);
    QCOMPARE(address,
             QStringLiteral("https://hw.test/pc/student/custom_homework/detailWithAnswer?"
                            "assignment_id=7&lesson_id=8&org_class_id=9&org_lesson_id=10"
                            "&student_id=2002&token=t%2Fk%20n&type=6"));

    // No ids and nothing handed by the page: the student seen before stays.
    m_context->setNimboMsg(QString());
    QCOMPARE(m_manager->getStatusUrl(QStringLiteral("not json")),
             QStringLiteral("https://hw.test/pc/student/custom_homework/detailWithAnswer?"
                            "assignment_id=&lesson_id=&org_class_id=&org_lesson_id="
                            "&student_id=2002&token=t%2Fk%20n&type=6"));

    // Without an address of its own the configured service is asked.
    m_context->setParameter(QStringLiteral("pelorinHostUrl"), QString());
    m_context->setParameter(QStringLiteral("homeworkStatusUrl"), "https://built-in.test");
    QVERIFY(m_manager->getStatusUrl(kDocument).startsWith("https://built-in.test/pc/"));
}

void tst_ExercisesManager::homeworkStatusReply_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("countdown");

    QTest::newRow("failed request") << "" << true << 0;
    QTest::newRow("not JSON") << "{\"data\":" << true << 0;
    QTest::newRow("empty object") << "{}" << true << 0;
    QTest::newRow("no answers yet") << R"({"data":{"answer_history":[]}})" << true << 0;
    QTest::newRow("another student answered") << statusReply("3003", 1000, 970) << true << 0;
    QTest::newRow("answered, 30 s to go") << statusReply(kStudent, 1000, 970) << false << 30;
    QTest::newRow("answered at the deadline") << statusReply(kStudent, 1000, 1000) << false << 0;
    QTest::newRow("answered, no deadline")
            << R"({"data":{"answer_history":[{"student_info":{"id":2002}}]},"meta":{"timestamp":5}})"
            << false << 0;
}

void tst_ExercisesManager::homeworkStatusReply()
{
    QFETCH(QString, body);
    QFETCH(bool, opens);
    QFETCH(int, countdown);
    m_manager->getStatusUrl(kDocument);
    QSignalSpy opened(m_manager, &ExercisesManager::signal_showviewEndApi);
    QSignalSpy timer(m_manager, &ExercisesManager::signal_startTimer);

    m_manager->slot_getFinished(QStringLiteral("ExercisesgetStatus"), body);

    QCOMPARE(opened.size(), opens ? 1 : 0);
    QCOMPARE(timer.size(), countdown ? 1 : 0);
    if (countdown)
        QCOMPARE(timer.constFirst().value(0).toInt(), countdown);
}

void tst_ExercisesManager::studentStartFollowsTheHomeworkStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("bimagehave");
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<bool>("countdown");

    const QString small = "small window " + kStudentPage + "?lang=zh&&miniWindow=true";
    QTest::newRow("not answered") << 200 << "{}" << false << QStringList{small, "small runs 200"}
                                  << false;
    QTest::newRow("picture answer in the normal window")
            << 200 << "{}" << true << QStringList{"student window " + kStudentPage + "?lang=zh&"}
            << false;
    QTest::newRow("service down opens as not answered")
            << 500 << "" << false << QStringList{small, "small runs 200"} << false;
    QTest::newRow("answered: the countdown runs")
            << 200 << statusReply(kStudent, 2000, 1970) << false << QStringList() << true;
}

void tst_ExercisesManager::studentStartFollowsTheHomeworkStatus()
{
    QFETCH(int, status);
    QFETCH(QString, reply);
    QFETCH(bool, bimagehave);
    QFETCH(QStringList, windows);
    QFETCH(bool, countdown);
    m_reply.status = status;
    m_reply.body = reply.toUtf8();
    DialogBase::setModalHook([](QDialog *dialog) {
        g_windows << QString("small runs %1").arg(dialog->maximumHeight());
        dialog->close();
    });

    LogCapture log;

    m_manager->showStartView(m_board.get(), kDocument, bimagehave);

    QTRY_COMPARE(m_server.requests(kStatusPath).size(), 1);
    const HttpServer::Request request = m_server.requests(kStatusPath).constFirst();
    QCOMPARE(request.query.queryItemValue("student_id"), kStudent);
    QCOMPARE(request.query.queryItemValue("assignment_id"), QStringLiteral("7"));
    QCOMPARE(request.query.queryItemValue("token", QUrl::FullyDecoded), QStringLiteral("t/k n"));
    if (countdown)
        QTRY_VERIFY(m_manager->isTimerRun());
    else
        QTRY_COMPARE(g_windows, windows);
    QTest::qWait(0);
    QCOMPARE(g_windows, windows);
    QCOMPARE(m_manager->getCmdMsg(), kDocument);
    // The token travels in the address, which is never logged.
    QCOMPARE(log.count(QStringLiteral("t%2Fk%20n")) + log.count(QStringLiteral("t/k n")), 0);
}

// No service named: the student is told the tool is not set up, and the
// exercise opens as for one not answered yet.
void tst_ExercisesManager::studentStartWithoutTheStatusService()
{
    m_context->setParameter(QStringLiteral("pelorinHostUrl"), QString());
    m_context->setParameter(QStringLiteral("homeworkStatusUrl"), QString());
    DialogBase::setModalHook([](QDialog *dialog) {
        g_windows << QString("small runs %1").arg(dialog->maximumHeight());
        dialog->close();
    });
    LogCapture log;
    m_manager->showStartView(m_board.get(), kDocument, false);
    const QString small = "small window " + kStudentPage + "?lang=zh&&miniWindow=true";
    QTRY_COMPARE(g_windows, (QStringList{small, "small runs 200"}));
    QCOMPARE(
            log.count(QStringLiteral("no address for the tool in homeworkStatusUrl"), QtWarningMsg),
            1);
    QCOMPARE(m_server.requests(kStatusPath).size(), 0);
}

void tst_ExercisesManager::commandsWhileTheSmallWindowRuns()
{
    const QString teaching = QStringLiteral(R"({"exerciseId":42,"step":"teaching"})");
    int runs = 0;
    DialogBase::setModalHook([&](QDialog *) {
        ++runs;
        g_windows << "small runs";
        // A second start reloads the small window; teaching takes over.
        m_manager->showView(m_board.get(), kDocument, false);
        m_manager->showView(m_board.get(), teaching, true);
    });

    // As the board's slots do, from the event loop.
    QTimer::singleShot(0, this, [this] { m_manager->showView(m_board.get(), kDocument, false); });

    QTRY_COMPARE(g_windows,
                 (QStringList{"small window " + kStudentPage + "?lang=zh&&miniWindow=true",
                              "small runs",
                              "small retries reset",
                              "small reload",
                              "student window " + kStudentPage + "?lang=zh&"}));
    QCOMPARE(runs, 1);
    QCOMPARE(m_manager->getCmdMsg(), teaching);
    QVERIFY(m_mainWindow->shownDialog());
}

void tst_ExercisesManager::boardHearsTheCommandsOnce()
{
    DialogBase::setModalHook([](QDialog *dialog) { dialog->close(); });
    auto *board = new StudentClassBoard(m_board.get());
    m_manager->doConnectExternal(board);
    m_manager->doConnectExternal(board);
    ExercisesImSession *module = exercisesModule(*m_channel);
    const QString start = QStringLiteral(R"({"cmd":"start","strcmd":"{}","bimagehave":false})");

    module->onRecvMsg(fromTeacher(start));
    QTRY_COMPARE(m_server.requests(kStatusPath).size(), 1);
    QTRY_COMPARE(g_windows.size(), 1);

    // A board that is gone from the class hears nothing more.
    m_manager->doDisConnectExternal(board);
    module->onRecvMsg(fromTeacher(start));
    module->onRecvMsg(fromTeacher(R"({"cmd":"teaching","strcmd":"{}"})"));
    QTest::qWait(50);
    QCOMPARE(m_server.requests(kStatusPath).size(), 1);
    QCOMPARE(g_windows.size(), 1);

    // Connected again, a close from the teacher ends the exercise.
    m_manager->doConnectExternal(board);
    m_manager->saveLastImMsg(QStringLiteral("start"), kDocument, false);
    module->onRecvMsg(fromTeacher(R"({"cmd":"close"})"));
    QTRY_COMPARE(m_manager->getCmdMsg(), QString());
    m_manager->doDisConnectExternal(board);
}

void tst_ExercisesManager::teacherCountdownAndLateJoiners()
{
    setUser(QStringLiteral("teacher"), kTeacher);
    const QString started = QStringLiteral(R"({"remainingTime":0,"exerciseId":42})");

    // The teacher opens the tool, then starts an exercise with no time to answer.
    m_manager->showView(m_board.get(), QString(), true);
    m_manager->exercisesStart(started, false);
    QVERIFY(m_manager->isTimerRun());
    QTRY_VERIFY(!m_manager->isTimerRun());
    QCOMPARE(g_windows, QStringList{"teacher window " + kTeacherPage + "?lang=zh&"});

    // Answering is over: a late joiner is told of the explanation, alone.
    m_manager->reSendLastMsg(QStringLiteral("u7"));
    QCOMPARE(sentCommands(),
             (QStringList{"start " + started + " -> ", "teaching " + started + " -> u7"}));

    // Opening the tool again refreshes the page and forgets the document.
    m_manager->showView(m_board.get(), QString(), true);
    m_manager->reSendLastMsg(QStringLiteral("u8"));
    QCOMPARE(sentCommands().constLast(), QStringLiteral("teaching  -> u8"));

    // Closing the window after the explanation forgets the exercise; the
    // countdown of a later start opens the window again.
    TestWindows::lastNormal->close();
    m_manager->reSendLastMsg(QStringLiteral("u9"));
    QCOMPARE(sentCommands().size(), 3);
    m_manager->exercisesStart(started, true);
    QTRY_COMPARE(g_windows.constLast(), "teacher window " + kTeacherPage + "?lang=zh&");
    m_manager->reSendLastMsg(QStringLiteral("u10"));
    QCOMPARE(sentCommands().constLast(), "teaching " + started + " -> u10");

    m_manager->exerciseCorrectAnswer(started, kStudent);
    m_manager->exercisesStart(QStringLiteral(R"({"remainingTime":100})"), false);
    QVERIFY(m_manager->isTimerRun());
    m_manager->closeView();
    QVERIFY(!m_manager->isTimerRun());
    m_manager->reSendLastMsg(QStringLiteral("u11"));
    QCOMPARE(sentCommands().mid(5),
             (QStringList{"correct " + started + " -> " + kStudent,
                          R"(start {"remainingTime":100} -> )"}));

    m_manager->exercisesEnd();
    QCOMPARE(sentCommands().constLast(), QStringLiteral("close  -> "));
}

void tst_ExercisesManager::blockedWindowKeepsTheExercise_data()
{
    QTest::addColumn<bool>("noMainWindow");
    QTest::newRow("another dialog shown") << false;
    QTest::newRow("no main window") << true;
}

void tst_ExercisesManager::blockedWindowKeepsTheExercise()
{
    QFETCH(bool, noMainWindow);
    QWidget other;
    if (noMainWindow)
        m_mainWindow.reset();
    else
        m_mainWindow->onDialogShown(&other);

    m_manager->showAnswerEndView(m_board.get(), kDocument, true);
    m_manager->showView(m_board.get(), kDocument, false);
    QTest::qWait(0);
    QVERIFY(g_windows.isEmpty());
    QCOMPARE(m_manager->getCmdMsg(), kDocument);

    // Once the way is free, the countdown opens the kept exercise.
    if (noMainWindow)
        m_mainWindow = std::make_unique<MainWindow>();
    else
        m_mainWindow->onDialogShown(nullptr);
    m_manager->notifyRemainTime(0);
    QTRY_COMPARE(g_windows,
                 QStringList{"student window " + kStudentPage + "?lang=zh&exerciseId=42"});
}

void tst_ExercisesManager::countdownOfAnyLengthRuns_data()
{
    QTest::addColumn<int>("seconds");
    QTest::newRow("minute") << 60;
    QTest::newRow("past the milliseconds of an int") << INT_MAX / 1000 + 1;
    QTest::newRow("largest") << INT_MAX;
}

void tst_ExercisesManager::countdownOfAnyLengthRuns()
{
    QFETCH(int, seconds);
    LogCapture log;
    m_manager->notifyRemainTime(seconds);
    // An overflowed interval would be refused: no countdown at all.
    QVERIFY2(!log.contains("negative intervals"), qPrintable(log.messages().join('\n')));
    QVERIFY(m_manager->isTimerRun());
    m_manager->stopTimer();
}

void tst_ExercisesManager::minimisedTeacherGetsItsPageBack()
{
    setUser(QStringLiteral("teacher"), kTeacher);
    const QString page = kTeacherPage + "/quiz/5";
    m_manager->showView(m_board.get(), QString(), true);

    m_manager->setShowMinView(90, page);
    TestWindows::lastNormal->close();
    QTRY_VERIFY(TestWindows::lastBar);
    QCOMPARE(TestWindows::lastBar->parentWidget(), m_mainWindow.get());

    // Restored from the bar: the page that was open comes back, once.
    Q_EMIT TestWindows::lastBar->signal_showNorView();
    TestWindows::lastBar->close();
    QTRY_COMPARE(g_windows.constLast(), "teacher window " + page);
    TestWindows::lastNormal->close();
    m_manager->showView(m_board.get(), QString(), true);

    QCOMPARE(g_windows,
             (QStringList{"teacher window " + kTeacherPage + "?lang=zh&",
                          "window closed",
                          "bar 90 s",
                          "teacher window " + page,
                          "window closed",
                          "teacher window " + kTeacherPage + "?lang=zh&"}));
}

QTEST_MAIN(tst_ExercisesManager)
#include "tst_exercisesmanager.moc"
