#include "classserverrun.h"
#include "loopbackcontext.h"
#include "loopbackimsession.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "exerciseswindow.h"

#include "clientcontext.h"
#include "mainfunctions.h"
#include "model/classentry.h"
#include "model/user.h"
#include "view/exercises/exercisescefwebadapter.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exercises/exercisesview.h"
#include "view/exercises/exercisesviewdragbar.h"
#include "view/mainwindow.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

bool drawsMoreThanItsBackground(const QWidget *widget)
{
    const QImage drawn = const_cast<QWidget *>(widget)->grab().toImage();
    const QRgb background = drawn.pixel(0, 0);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) != background)
                return true;
        }
    }
    return false;
}

constexpr int kWaitMs = 60000;
const char kStranger[] = "4001";

QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QJsonObject seed()
{
    QJsonObject seed = ClassServerRun::demonstrationSeed();
    QJsonArray users = seed.value("users").toArray();
    users.append(ClassServerRun::seedUser(kStranger, "stranger", "student"));
    seed.insert("users", users);
    return seed;
}

// "name: answer" of each answer kept for the exercise, as the teacher reads them.
QStringList keptAnswers(const ClassServerRun::Reply &reply)
{
    QStringList kept;
    for (const QJsonValue &answer : reply.body.value("data").toObject().value("answers").toArray())
        kept.append(answer.toObject().value("user_name").toString() + ": "
                    + answer.toObject().value("answer").toString());
    return kept;
}

} // namespace

/*
 * The local class server's exercise pages in the exercise window, in the
 * real browser: the teacher's page hands a question out and ends it
 * through the window, which sends the exercise messages; the student's
 * page shows the question handed out; the server keeps the students'
 * answers, one per student and exercise, for the class's teacher.
 */
class tst_ExercisesPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void teacherHandsOutAndEnds();
    void studentReadsTheQuestion();
    void studentsSmallWindowIsOneLine();
    void answerEndpointsRefuse_data();
    void answerEndpointsRefuse();
    void laterAnswerReplacesTheEarlier();
    void studentsAnswerReachesTheTeachersPage();

private:
    ExercisesView *openWindow(const QString &type, const QString &document);
    ClassServerRun::Reply
    answer(const QString &token, const QString &exerciseId, const QString &text) const;
    ClassServerRun::Reply answers(const QString &token, const QString &exerciseId) const;
    QString tokenOf(const QString &who) const;
    QVariant inPage(const QString &expression) const
    {
        return evalInPage(m_view->pageAdapter(), expression);
    }

    ClassServerRun m_server;
    LoopbackContext m_loopback;
    std::unique_ptr<LoopbackImSession> m_channel;
    std::unique_ptr<User> m_user;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<QWidget> m_board;
    QPointer<ExercisesView> m_view;
    QJsonObject m_classConfig;
    QString m_teacherToken;
    QString m_studentToken;
    QString m_strangerToken;
};

void tst_ExercisesPages::initTestCase()
{
    // The client's own look, as the windows have it in the program.
    qApp->setStyleSheet(applicationStyleSheet());
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    TestEnvironment::writeResource(QStringLiteral("exercises.ini"), "[config]\n");
    QVERIFY(m_server.start(seed()));
    m_teacherToken = m_server.logIn("teacher", "pw-t");
    m_studentToken = m_server.logIn("student", "pw-s");
    m_strangerToken = m_server.logIn("stranger");
    QVERIFY(!m_teacherToken.isEmpty() && !m_studentToken.isEmpty() && !m_strangerToken.isEmpty());
    const ClassServerRun::Reply config = m_server.post(
            "/service/ini/class",
            {{"app_id", "app"}, {"room_id", ClassServerRun::kDemoClass}, {"user_id", ""}},
            m_teacherToken);
    QVERIFY(config.ok());
    m_classConfig = config.body.value("data").toObject();
    QVERIFY(m_loopback.listen());
    m_channel = std::make_unique<LoopbackImSession>(QString(ClassServerRun::kDemoTeacher));
    m_channel->open = true;
    m_channel->sendAllowed = true;
    ImSession::imSession = m_channel.get();
    ExercisesManager::instance()->createImSession();
    ExercisesManager::instance()->registeImSession();
}

void tst_ExercisesPages::init()
{
    ClientContext *context = m_loopback.reset();
    for (const char *key : {"teacherExercisesUrl", "studentExercisesUrl"})
        context->setParameter(QLatin1String(key), m_classConfig.value(key).toString());
    // The pages' server is the business server: they may have the user's token.
    context->setParameter(QStringLiteral("businessServerUrl"), m_server.baseUrl());
    context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"3001","roomid":"3001"})"));
    context->currentClass->setParent(context);
    m_mainWindow = std::make_unique<MainWindow>();
    m_board = std::make_unique<QWidget>();
    m_channel->messages.clear();
}

void tst_ExercisesPages::cleanup()
{
    ExercisesManager::instance()->closeView();
    QTRY_VERIFY_WITH_TIMEOUT(m_view.isNull(), kWaitMs);
    m_board.reset();
    m_mainWindow.reset();
    ClientContext::clientContext->currentUser = nullptr;
    m_user.reset();
}

ExercisesView *tst_ExercisesPages::openWindow(const QString &type, const QString &document)
{
    const QString id
            = type == "teacher" ? ClassServerRun::kDemoTeacher : ClassServerRun::kDemoStudent;
    m_user = std::make_unique<User>(
            QStringLiteral(R"({"id":"%1","type":"%2","token":"%3"})").arg(id, type, tokenOf(type)));
    ClientContext::clientContext->currentUser = m_user.get();
    m_view = openExercisesWindow(m_board.get(), document);
    return m_view;
}

void tst_ExercisesPages::teacherHandsOutAndEnds()
{
    QVERIFY(openWindow("teacher", QString()));
    QVERIFY(m_view->pageUrl().startsWith(m_server.baseUrl() + "/exercises/teacher"));
    QPushButton *minimise
            = m_view->titleBar()->findChild<QPushButton *>(QStringLiteral("exercisesview_min"));
    QTRY_VERIFY(!minimise->isHidden());
    // Every shown title-bar button draws its picture.
    const QList<QPushButton *> buttons = m_view->titleBar()->findChildren<QPushButton *>();
    for (const QPushButton *button : buttons) {
        if (button->isVisible())
            QVERIFY2(drawsMoreThanItsBackground(button), qPrintable(button->objectName()));
    }

    inPage(QStringLiteral("document.getElementById('question').value = 'Two plus \"two\"?';"
                          "document.querySelectorAll('#actions button')[0].click(), true"));
    QTRY_COMPARE_WITH_TIMEOUT(m_channel->messages.size(), 1, kWaitMs);
    const QJsonObject start = objectOf(m_channel->messages.at(0).message);
    QCOMPARE(start.value("api").toString(), QStringLiteral("exercises"));
    const QJsonObject command = start.value("command").toObject();
    QCOMPARE(command.value("cmd").toString(), QStringLiteral("start"));
    QVERIFY2(m_channel->messages.at(0).message.contains("Two plus"),
             qPrintable(m_channel->messages.at(0).message));
    QTRY_COMPARE(m_view->step(), QStringLiteral("Hand out"));
    QVERIFY(ExercisesManager::instance()->isTimerRun());
    // The window's echoes are the page's log, not shown among the answers.
    const QStringList echoes = inPage(QStringLiteral("window.echoes")).toStringList();
    QVERIFY(!inPage(QStringLiteral("document.body.innerText")).toString().contains("receive"));
    QCOMPARE(echoes.size(), 4);
    QCOMPARE(echoes.at(0), QStringLiteral("receive showMinBtn(1)"));
    QVERIFY2(echoes.at(1).startsWith("receive exerciseStart({"), qPrintable(echoes.at(1)));
    QCOMPARE(echoes.mid(2),
             (QStringList{"receive notifyRemainTime(60)", "receive currentStep(Hand out)"}));

    // The time left the window asks for, as the minimised bar needs it.
    int left = -1;
    m_view->pageAdapter()->getRemainTime(this, [&left](int seconds) { left = seconds; });
    QTRY_VERIFY(left >= 0);
    QVERIFY2(left > 50 && left <= 60, qPrintable(QString::number(left)));

    inPage(QStringLiteral("document.querySelectorAll('#actions button')[3].click(), true"));
    QTRY_COMPARE_WITH_TIMEOUT(m_channel->messages.size(), 2, kWaitMs);
    QCOMPARE(objectOf(m_channel->messages.at(1).message)
                     .value("command")
                     .toObject()
                     .value("cmd")
                     .toString(),
             QStringLiteral("close"));
    QVERIFY(!ExercisesManager::instance()->isTimerRun());
}

void tst_ExercisesPages::studentReadsTheQuestion()
{
    QVERIFY(openWindow("student", QStringLiteral(R"({"exerciseId":7,"question":"<b>Why?</b>"})")));
    QVERIFY(m_view->pageUrl().startsWith(m_server.baseUrl() + "/exercises/student"));
    QCOMPARE(inPage(QStringLiteral("document.getElementById('question').textContent")).toString(),
             QStringLiteral("<b>Why?</b>"));
    QVERIFY(m_view->titleBar()
                    ->findChild<QPushButton *>(QStringLiteral("exercisesview_min"))
                    ->isHidden());
}

// The small window over the whiteboard is 50 pixels high: the page's mini
// form fits it with the question and its two ways on.
void tst_ExercisesPages::studentsSmallWindowIsOneLine()
{
    QVERIFY(openWindow("student", QStringLiteral(R"({"exerciseId":7,"question":"Why?"})")));
    const QString address = m_view->pageUrl();
    QSignalSpy loaded(m_view->pageAdapter(), &CefWebAdapter::signal_loadSuccess);
    m_view->browserView()->load(address + (address.contains('?') ? "&" : "?") + "miniWindow=true");
    QVERIFY(loaded.wait(kWaitMs));
    QTRY_COMPARE(inPage(QStringLiteral("document.body.className")).toString(),
                 QStringLiteral("mini"));
    QVERIFY(inPage(QStringLiteral("document.body.scrollHeight")).toInt() <= 50);
    QCOMPARE(inPage(QStringLiteral("Array.from(document.querySelectorAll('button'),"
                                   " function (b) { return b.textContent; }).join('|')"))
                     .toString(),
             QStringLiteral("Answer|Answer with a photo"));
    QCOMPARE(inPage(QStringLiteral("document.querySelector('.title').textContent")).toString(),
             QStringLiteral("Why?"));
}

QString tst_ExercisesPages::tokenOf(const QString &who) const
{
    if (who == QLatin1String("teacher"))
        return m_teacherToken;
    if (who == QLatin1String("student"))
        return m_studentToken;
    return who == QLatin1String("stranger") ? m_strangerToken : QString();
}

ClassServerRun::Reply tst_ExercisesPages::answer(const QString &token,
                                                 const QString &exerciseId,
                                                 const QString &text) const
{
    return m_server.post("/exercises/answer",
                         {{"lessonId", ClassServerRun::kDemoClass},
                          {"exerciseId", exerciseId},
                          {"answer", text}},
                         token);
}

ClassServerRun::Reply tst_ExercisesPages::answers(const QString &token,
                                                  const QString &exerciseId) const
{
    return m_server.get(QStringLiteral("/exercises/answers?lessonId=%1&exerciseId=%2")
                                .arg(QLatin1String(ClassServerRun::kDemoClass), exerciseId),
                        token);
}

void tst_ExercisesPages::answerEndpointsRefuse_data()
{
    QTest::addColumn<QString>("who");  // "", "stranger", "student", "teacher"
    QTest::addColumn<bool>("reading"); // the answers read, else an answer given
    QTest::addColumn<QString>("exerciseId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("httpStatus");

    QTest::newRow("answer without a token") << "" << false << "1"
                                            << "4" << 401;
    QTest::newRow("answer of a stranger") << "stranger" << false << "1"
                                          << "4" << 403;
    QTest::newRow("answer of the teacher") << "teacher" << false << "1"
                                           << "4" << 403;
    QTest::newRow("answer without an exercise") << "student" << false << ""
                                                << "4" << 400;
    QTest::newRow("exercise id too long")
            << "student" << false << QString(65, QLatin1Char('7')) << "4" << 400;
    QTest::newRow("empty answer") << "student" << false << "1"
                                  << "  " << 400;
    QTest::newRow("answer too long")
            << "student" << false << "1" << QString(4001, QLatin1Char('a')) << 413;
    QTest::newRow("answers read without a token") << "" << true << "1"
                                                  << "" << 401;
    QTest::newRow("answers read by a stranger") << "stranger" << true << "1"
                                                << "" << 403;
    QTest::newRow("answers read by a student") << "student" << true << "1"
                                               << "" << 403;
}

void tst_ExercisesPages::answerEndpointsRefuse()
{
    QFETCH(QString, who);
    QFETCH(bool, reading);
    QFETCH(QString, exerciseId);
    QFETCH(QString, text);
    QFETCH(int, httpStatus);

    const ClassServerRun::Reply reply
            = reading ? answers(tokenOf(who), exerciseId) : answer(tokenOf(who), exerciseId, text);
    QCOMPARE(reply.httpStatus, httpStatus);
    QVERIFY(!reply.ok());
    // Nothing refused was kept.
    QCOMPARE(keptAnswers(answers(m_teacherToken, exerciseId.isEmpty() ? "1" : exerciseId)),
             QStringList());
}

void tst_ExercisesPages::laterAnswerReplacesTheEarlier()
{
    QVERIFY(answer(m_studentToken, "20", "three").ok());
    QVERIFY(answer(m_studentToken, "20", "four").ok());
    QVERIFY(answer(m_studentToken, "21", "blue").ok());
    QCOMPARE(keptAnswers(answers(m_teacherToken, "20")), QStringList{"Tom: four"});
    QCOMPARE(keptAnswers(answers(m_teacherToken, "21")), QStringList{"Tom: blue"});
    // A GET gives nothing: answers are given with POST.
    QCOMPARE(m_server.get("/exercises/answer?lessonId=3001&exerciseId=22&answer=x", m_studentToken)
                     .httpStatus,
             405);
}

void tst_ExercisesPages::studentsAnswerReachesTheTeachersPage()
{
    // The student answers in its window: the server keeps it and the page's
    // toast says so.
    QVERIFY(openWindow("student", QStringLiteral(R"({"exerciseId":31,"question":"Why?"})")));
    QSignalSpy kept(m_view->pageAdapter(),
                    &ExercisesCefWebAdapter::signal_showStudentSubmitOKToast);
    inPage(QStringLiteral("document.getElementById('answer').value = 'Because <i>so</i>';"
                          "document.querySelectorAll('#actions button')[1].click(), true"));
    QTRY_COMPARE_WITH_TIMEOUT(kept.count(), 1, kWaitMs);
    QCOMPARE(keptAnswers(answers(m_teacherToken, "31")), QStringList{"Tom: Because <i>so</i>"});
    ExercisesManager::instance()->closeView();
    QTRY_VERIFY_WITH_TIMEOUT(m_view.isNull(), kWaitMs);

    // The teacher's page lists the answers to the exercise it handed out, as text.
    QVERIFY(openWindow("teacher", QString()));
    inPage(QStringLiteral("document.querySelectorAll('#actions button')[0].click(), true"));
    QTRY_COMPARE_WITH_TIMEOUT(m_channel->messages.size(), 1, kWaitMs);
    const QString handedOut = objectOf(m_channel->messages.at(0).message)
                                      .value("command")
                                      .toObject()
                                      .value("strcmd")
                                      .toString();
    const QString exerciseId = objectOf(handedOut).value("exerciseId").toVariant().toString();
    QVERIFY2(!exerciseId.isEmpty(), qPrintable(m_channel->messages.at(0).message));
    QVERIFY(answer(m_studentToken, exerciseId, "<b>42</b>").ok());
    QTRY_COMPARE_WITH_TIMEOUT(
            inPage(QStringLiteral("Array.from(document.querySelectorAll('#answers li'),"
                                  " function (li) { return li.textContent; })"))
                    .toStringList(),
            QStringList{"Tom: <b>42</b>"},
            kWaitMs);
    QCOMPARE(inPage(QStringLiteral("document.querySelectorAll('#answers b').length")).toInt(), 0);
}

QTEST_MAIN(tst_ExercisesPages)
#include "tst_exercisespages.moc"
