#include "classserverrun.h"
#include "loopbackcontext.h"
#include "loopbackimsession.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "exerciseswindow.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "view/exercises/exercisescefwebadapter.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exercises/exercisesview.h"
#include "view/exercises/exercisesviewdragbar.h"
#include "view/mainwindow.h"

#include <cefmanager.h>

#include <QApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kWaitMs = 60000;

QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

/*
 * The local class server's exercise pages in the exercise window, in the
 * real browser: the teacher's page hands a question out and ends it
 * through the window, which sends the exercise messages; the student's
 * page shows the question handed out.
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

private:
    ExercisesView *openWindow(const QString &type, const QString &document);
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
};

void tst_ExercisesPages::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    TestEnvironment::writeResource(QStringLiteral("exercises.ini"), "[config]\n");
    QVERIFY(m_server.start(ClassServerRun::demonstrationSeed()));
    const QString token = m_server.logIn("teacher", "pw-t");
    QVERIFY(!token.isEmpty());
    const ClassServerRun::Reply config = m_server.post(
            "/service/ini/class",
            {{"app_id", "app"}, {"room_id", ClassServerRun::kDemoClass}, {"user_id", ""}},
            token);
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
            QStringLiteral(R"({"id":"%1","type":"%2","token":"t"})").arg(id, type));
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
    const QStringList echoes
            = inPage(QStringLiteral("Array.from(document.querySelectorAll('#echoes li'),"
                                    " function (li) { return li.textContent; })"))
                      .toStringList();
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

QTEST_MAIN(tst_ExercisesPages)
#include "tst_exercisespages.moc"
