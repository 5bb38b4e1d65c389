#include "classserverrun.h"
#include "testenvironment.h"
#include "webpagesupport.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "modules/red_packet/redpacketdialog.h"
#include "modules/red_packet/redpacketimsession.h"
#include "notificationcenter.h"

#include <cefmanager.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kWaitMs = 60000;

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

/*
 * The red-packet game of the local class server in the real browser of the
 * client's game window: the teacher's page hands a packet out, the server
 * tells the class in the teacher's name, a student's page opens it, and the
 * award and the end reach the class. A student's listener on the server's
 * broker hears what the class hears.
 */
class tst_ClassServerRedPacket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void gameReachesTheStudentAndBack();
    void onlyTheTeacherRunsTheGame();

private:
    void signIn(User *user);
    RedPacketDialog *openedWindow(bool teacher);
    QVariant inPage(RedPacketDialog *window, const QString &expression);
    // The next "redEnvelope" message the student's listener hears with that
    // command, as the client's channel hands it on.
    QString heardCommand(const QString &command);

    ClassServerRun m_server;
    QString m_teacherToken;
    QString m_studentToken;
    std::unique_ptr<QProcess> m_listener;
    QByteArray m_heard;
    ClientContext m_context;
    std::unique_ptr<User> m_teacher;
    std::unique_ptr<User> m_student;
    QList<QPointer<RedPacketDialog>> m_windows;
};

void tst_ClassServerRedPacket::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QVERIFY(m_server.start(ClassServerRun::demonstrationSeed()));
    m_teacherToken = m_server.logIn("teacher", "pw-t");
    m_studentToken = m_server.logIn("student", "pw-s");
    QVERIFY(!m_teacherToken.isEmpty() && !m_studentToken.isEmpty());
    m_listener = m_server.subscribe(
            ClassServerRun::kDemoStudent,
            m_studentToken,
            {QStringLiteral("classdesk/%1/push").arg(ClassServerRun::kDemoClass)});
    QVERIFY(m_listener);

    // The game's address, from the class's configuration.
    const ClassServerRun::Reply configuration = m_server.post(
            "/service/ini/class", {{"room_id", ClassServerRun::kDemoClass}}, m_teacherToken);
    QVERIFY(configuration.ok());
    const QString gameUrl
            = configuration.body.value("data").toObject().value("redPacketUrl").toString();
    QCOMPARE(gameUrl, m_server.baseUrl() + "/redpacket/");

    qputenv("XDG_DATA_HOME", TestEnvironment::freshDir("home").toUtf8());
    ClientContext::clientContext = &m_context;
    m_context.setParameter(QStringLiteral("redPacketUrl"), gameUrl);
    m_context.setParameter(QStringLiteral("businessServerUrl"), m_server.baseUrl());
    m_context.currentClass = new ClassEntry(compact(
            {{"id", ClassServerRun::kDemoClass}, {"teacher_id", ClassServerRun::kDemoTeacher}}));
    QVERIFY(getSerializationCenter()->initialize());
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
    m_teacher = std::make_unique<User>(compact({{"id", ClassServerRun::kDemoTeacher},
                                                {"type", "teacher"},
                                                {"name", "Ms Lin"},
                                                {"token", m_teacherToken}}));
    m_student = std::make_unique<User>(compact({{"id", ClassServerRun::kDemoStudent},
                                                {"type", "student"},
                                                {"name", "Tom"},
                                                {"token", m_studentToken}}));
    UserManager *users = UserManager::soleInstance;
    users->addUser(
            compact({{"id", ClassServerRun::kDemoStudent}, {"name", "Tom"}, {"type", "student"}}));
    users->getUserState(QLatin1String(ClassServerRun::kDemoStudent))->setOnline(true);
}

void tst_ClassServerRedPacket::cleanupTestCase()
{
    for (const QPointer<RedPacketDialog> &window : qAsConst(m_windows)) {
        if (window)
            window->CloseWindow();
    }
    QTRY_VERIFY_WITH_TIMEOUT(
            std::none_of(m_windows.begin(),
                         m_windows.end(),
                         [](const QPointer<RedPacketDialog> &window) { return !window.isNull(); }),
            kWaitMs);
    StateLocalSaver::instance()->uninit();
    StateLocalSaver::destroyInstance();
    getSerializationCenter()->uninitialize();
    getSerializationCenter()->destory();
    delete m_context.currentClass;
    m_context.currentClass = nullptr;
    m_context.currentUser = nullptr;
    ClientContext::clientContext = nullptr;
    if (m_listener)
        TestEnvironment::stopProcess(*m_listener);
    QCOMPARE(m_server.stop(), 0);
}

void tst_ClassServerRedPacket::signIn(User *user)
{
    if (StateLocalSaver::isUserDataInit()) {
        emit NotificationCenter::instance()->signal_userLogOut();
        QTRY_VERIFY_WITH_TIMEOUT(!StateLocalSaver::isUserDataInit(), kWaitMs);
    }
    m_context.currentUser = user;
    emit NotificationCenter::instance()->signal_userLogin(user->id);
    QTRY_VERIFY_WITH_TIMEOUT(StateLocalSaver::isUserDataInit(), kWaitMs);
    QSignalSpy loaded(StateLocalSaver::instance(),
                      &StateLocalSaver::signal_classSaveDataReadFinished);
    StateLocalSaver::instance()->initClassSaveData();
    QVERIFY(loaded.wait(kWaitMs));
}

RedPacketDialog *tst_ClassServerRedPacket::openedWindow(bool teacher)
{
    auto *window = new RedPacketDialog(nullptr);
    m_windows << window;
    auto *adapter = window->findChild<CefWebAdapter *>();
    if (!adapter)
        return nullptr;
    QSignalSpy loaded(adapter, &CefWebAdapter::signal_loadSuccess);
    if (teacher)
        window->teacherStart();
    else
        window->studentStart();
    return loaded.wait(kWaitMs) ? window : nullptr;
}

QVariant tst_ClassServerRedPacket::inPage(RedPacketDialog *window, const QString &expression)
{
    return evalInPage(window->findChild<CefWebAdapter *>(), expression);
}

QString tst_ClassServerRedPacket::heardCommand(const QString &command)
{
    QString found;
    const bool heard = QTest::qWaitFor(
            [&] {
                m_heard += m_listener->readAll();
                for (;;) {
                    const int end = m_heard.indexOf('\n');
                    if (end < 0)
                        return false;
                    const QByteArray line = m_heard.left(end);
                    m_heard.remove(0, end + 1);
                    // The line: the topic, then the server's envelope.
                    const QJsonObject envelope
                            = QJsonDocument::fromJson(line.mid(line.indexOf('{'))).object();
                    const QString content = envelope.value("content").toString();
                    const QJsonObject message = QJsonDocument::fromJson(content.toUtf8()).object();
                    if (envelope.value("type").toString() == QLatin1String("redEnvelope")
                        && message.value("command").toObject().value("cmd").toString() == command) {
                        found = content;
                        return true;
                    }
                }
            },
            kWaitMs);
    if (!heard)
        qWarning() << "the listener heard no red packet command" << command;
    return found;
}

void tst_ClassServerRedPacket::gameReachesTheStudentAndBack()
{
    signIn(m_teacher.get());
    RedPacketDialog *teacherWindow = openedWindow(true);
    QVERIFY(teacherWindow);
    QCOMPARE(inPage(teacherWindow, "document.title").toString(), QString("Red packet game"));
    inPage(teacherWindow,
           "document.getElementById('diamonds').value = '6';"
           "document.querySelectorAll('#actions button')[0].click(); true");

    // The class hears the start in the teacher's name, and the student's
    // client takes it from the teacher.
    const QString start = heardCommand("start");
    QVERIFY2(!start.isEmpty(), m_server.output().constData());
    const QJsonObject startMessage = QJsonDocument::fromJson(start.toUtf8()).object();
    QCOMPARE(startMessage.value("msg_sender").toString(), QString(ClassServerRun::kDemoTeacher));
    const QJsonObject startArgs = startMessage.value("command").toObject().value("args").toObject();
    QCOMPARE(startArgs.value("option").toArray(),
             (QJsonArray{QJsonObject{{"studentId", ClassServerRun::kDemoStudent}, {"score", 6}}}));
    RedPacketImSession session;
    QSignalSpy started(&session, &RedPacketImSession::signal_redPacketStart);
    session.onRecvMsg(start);
    QVERIFY(started.wait(kWaitMs));
    const QString args = started.first().first().toString();
    QCOMPARE(QJsonDocument::fromJson(args.toUtf8()).object(), startArgs);
    QTRY_COMPARE_WITH_TIMEOUT(
            inPage(teacherWindow, "document.getElementById('message').textContent").toString(),
            QString("Handed out to 1 students."),
            kWaitMs);
    teacherWindow->handleStartMsg(args);

    // The student's page opens the packet.
    signIn(m_student.get());
    auto *studentWindow = new RedPacketDialog(nullptr);
    m_windows << studentWindow;
    studentWindow->handleStartMsg(args);
    auto *studentPage = studentWindow->findChild<CefWebAdapter *>();
    QSignalSpy studentLoaded(studentPage, &CefWebAdapter::signal_loadSuccess);
    studentWindow->studentStart();
    QVERIFY(studentLoaded.wait(kWaitMs));
    QCOMPARE(inPage(studentWindow, "document.getElementById('packet').textContent").toString(),
             QString("A red packet from your teacher!"));
    inPage(studentWindow, "document.querySelectorAll('#actions button')[0].click(); true");
    QTRY_COMPARE_WITH_TIMEOUT(
            inPage(studentWindow, "document.getElementById('packet').textContent").toString(),
            QString("6 diamonds!"),
            kWaitMs);
    const QString award = heardCommand("award");
    QVERIFY(!award.isEmpty());
    const QJsonObject awardArgs = QJsonDocument::fromJson(award.toUtf8())
                                          .object()
                                          .value("command")
                                          .toObject()
                                          .value("args")
                                          .toObject();
    QCOMPARE(awardArgs.value("studentId").toString(), QString(ClassServerRun::kDemoStudent));
    QCOMPARE(awardArgs.value("score").toInt(), 6);
    QCOMPARE(awardArgs.value("interactionId"), startArgs.value("interactionId"));
    // Once only.
    const ClassServerRun::Reply again = m_server.post(
            "/redpacket/open",
            {{"lessonId", ClassServerRun::kDemoClass},
             {"interactionId", QString::number(awardArgs.value("interactionId").toInt())}},
            m_studentToken);
    QCOMPARE(again.httpStatus, 409);

    // The teacher's page hears who opened what, and ends the game.
    signIn(m_teacher.get());
    teacherWindow->handleAwardMsg(compact(awardArgs));
    QTRY_COMPARE_WITH_TIMEOUT(
            inPage(teacherWindow, "document.getElementById('opened').textContent").toString(),
            QString("Tom: 6"),
            kWaitMs);
    inPage(teacherWindow, "document.querySelectorAll('#actions button')[1].click(); true");
    const QString stop = heardCommand("stop");
    QVERIFY(!stop.isEmpty());
    QCOMPARE(QJsonDocument::fromJson(stop.toUtf8()).object().value("msg_sender").toString(),
             QString(ClassServerRun::kDemoTeacher));
    QTRY_COMPARE_WITH_TIMEOUT(
            inPage(teacherWindow, "document.getElementById('message').textContent").toString(),
            QString("The red packet game is over."),
            kWaitMs);
}

void tst_ClassServerRedPacket::onlyTheTeacherRunsTheGame()
{
    const ClassServerRun::Fields start{{"lessonId", ClassServerRun::kDemoClass},
                                       {"diamonds", "5"},
                                       {"students", ClassServerRun::kDemoStudent}};
    QCOMPARE(m_server.post("/redpacket/start", start, m_studentToken).httpStatus, 403);
    QCOMPARE(m_server.post("/redpacket/start", start, QString()).httpStatus, 401);
    // Students who are not the class's get nothing.
    const ClassServerRun::Fields strangers{
            {"lessonId", ClassServerRun::kDemoClass}, {"diamonds", "5"}, {"students", "9999"}};
    QCOMPARE(m_server.post("/redpacket/start", strangers, m_teacherToken).httpStatus, 400);
    const ClassServerRun::Reply started = m_server.post("/redpacket/start", start, m_teacherToken);
    QVERIFY(started.ok());
    const QString id
            = QString::number(started.body.value("data").toObject().value("interactionId").toInt());
    const ClassServerRun::Fields game{{"lessonId", ClassServerRun::kDemoClass},
                                      {"interactionId", id}};
    QCOMPARE(m_server.post("/redpacket/stop", game, m_studentToken).httpStatus, 403);
    QVERIFY(m_server.post("/redpacket/stop", game, m_teacherToken).ok());
    // Over: nothing to open.
    QCOMPARE(m_server.post("/redpacket/open", game, m_studentToken).httpStatus, 409);
}

QTEST_MAIN(tst_ClassServerRedPacket)
#include "tst_classserverredpacket.moc"
