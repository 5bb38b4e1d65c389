#include "httpserver.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "testenvironment.h"
#include "webpagesupport.h"

#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "modules/randomrollcall/randomrollcallimsession.h"
#include "modules/randomrollcall/randomrollcallmanger.h"
#include "modules/randomrollcall/randomrollcallviewex.h"
#include "notificationcenter.h"

#include <cefmanager.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kWaitMs = 60000;
const QString kTeacher = QStringLiteral("1001");
const QString kToken = QStringLiteral("tok-5e1f");

// The roll-call page as any page in its place must behave: it keeps what
// the client's scripts told it in window.fixture.
const char kPage[] = R"HTML(<!DOCTYPE html><html><body><script>
window.fixture = { picks: [], status: [], connect: [] };
// The client's bridge object is frozen: the page makes its own copy.
var bridge = window.webAdapter = Object.assign({}, window.webAdapter);
bridge.RandomRollCallStudent = function (id, list, me) {
  fixture.picks.push({ id: id, list: list, me: me });
};
bridge.updateStudentStatus = function (id, online) { fixture.status.push([id, online]); };
bridge.connect = function (on) { fixture.connect.push(on); };
</script></body></html>)HTML";

QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString startFromTeacher(const QString &id, const QString &list)
{
    return QStringLiteral(
                   R"({"api":"randomrollcall","actorId":"1001","version":"1.0","command":{"cmd":"start","needAck":0,"rollcallid":%1,"studentlist":%2}})")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact))
                         .mid(1)
                         .chopped(1),
                 list);
}

} // namespace

/*
 * The roll call's page window and its controller against a real page in
 * the real browser, a real class-state store and a loopback in-class
 * session: the teacher's page gets the class and reports picks, which are
 * saved and sent; a student's page gets the picks it receives.
 */
class tst_RandomRollCallViewEx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void addresses_data();
    void addresses();
    void classInformation_data();
    void classInformation();
    void teacherPicksAreMarkedSavedAndSent();
    void lastPickOutlivesARestart();
    void windowClosedWithoutPickSendsNothing();
    void studentPickWaitsForThePage();
    void pageScriptsTakeOnlySafeValues_data();
    void pageScriptsTakeOnlySafeValues();
    void closingEventsCloseTheTeachersWindow_data();
    void closingEventsCloseTheTeachersWindow();
    void studentFollowsStartAndClose();

private:
    void startStore();
    void stopStore();
    void signIn(const QString &userId, const QString &type);
    void enterClass(const QString &classId);
    // A window of that type with its page loaded.
    RandomRollCallViewEx *openWindow(RandomRollCallType type);
    static QVariant inPage(RandomRollCallViewEx *view, const QString &expression);
    QList<QJsonObject> sentCommands() const;

    HttpServer m_server;
    ClientContext m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<LoopbackImSession> m_channel;
    std::unique_ptr<RandomRollCallImSession> m_session;
    QList<QPointer<RandomRollCallViewEx>> m_windows;
};

void tst_RandomRollCallViewEx::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QVERIFY(m_server.listen());
    m_server.route(QStringLiteral("/rollcall"), 200, kPage, "text/html");
    qputenv("XDG_DATA_HOME", TestEnvironment::freshDir("home").toUtf8());
    ClientContext::clientContext = &m_context;
    m_context.setParameter(QStringLiteral("randomRollCall"),
                           m_server.url(QStringLiteral("/rollcall")).toString());
    startStore();

    // The room: two online students on the roster (client versions 2 and 3),
    // one online student the roster lacks, one offline student.
    UserManager *users = UserManager::soleInstance;
    const auto addStudent = [users](const char *id, const char *name, int version, bool online) {
        const QJsonObject user{
                {"id", id}, {"name", name}, {"type", "student"}, {"version", version}};
        users->addUser(QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact)));
        users->getUserState(QLatin1String(id))->setOnline(online);
    };
    addStudent("2002", "Sam \"the\" first", 2, true);
    addStudent("2003", "Ann", 3, true);
    addStudent("2004", "Unlisted", 3, true);
    addStudent("2005", "Away", 3, false);
}

void tst_RandomRollCallViewEx::cleanupTestCase()
{
    stopStore();
    m_context.clearCurentClass();
    ClientContext::clientContext = nullptr;
}

void tst_RandomRollCallViewEx::init()
{
    signIn(kTeacher, QStringLiteral("teacher"));
    enterClass(QStringLiteral("c-") + QString::number(qHash(QTest::currentTestFunction())));
    // The class roster, which entering a class may replace.
    UserManager *users = UserManager::soleInstance;
    users->addStudent("2002", "Sam", "https://a.test/2002.png", QString());
    users->addStudent("2003", "Ann", "https://a.test/2003.png", QString());
    users->addStudent("2005", "Away", "https://a.test/2005.png", QString());
    m_channel = std::make_unique<LoopbackImSession>(kTeacher);
    ImSession::imSession = m_channel.get();
    m_session = std::make_unique<RandomRollCallImSession>();
}

void tst_RandomRollCallViewEx::cleanup()
{
    for (const QPointer<RandomRollCallViewEx> &window : qAsConst(m_windows)) {
        if (window)
            window->reset();
    }
    QTRY_VERIFY_WITH_TIMEOUT(
            std::none_of(m_windows.begin(),
                         m_windows.end(),
                         [](const QPointer<RandomRollCallViewEx> &w) { return !w.isNull(); }),
            kWaitMs);
    m_windows.clear();
    m_session.reset();
    ImSession::imSession = nullptr;
    m_channel.reset();
    m_context.setParameter(QStringLiteral("language"), QString());
}

void tst_RandomRollCallViewEx::startStore()
{
    QVERIFY(getSerializationCenter()->initialize());
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
}

void tst_RandomRollCallViewEx::stopStore()
{
    StateLocalSaver::instance()->uninit();
    StateLocalSaver::destroyInstance();
    getSerializationCenter()->uninitialize();
    getSerializationCenter()->destory();
}

void tst_RandomRollCallViewEx::signIn(const QString &userId, const QString &type)
{
    if (StateLocalSaver::isUserDataInit()) {
        emit NotificationCenter::instance()->signal_userLogOut();
        QTRY_VERIFY_WITH_TIMEOUT(!StateLocalSaver::isUserDataInit(), kWaitMs);
    }
    m_user = std::make_unique<User>(
            QStringLiteral(R"({"id":"%1","type":"%2","token":"%3"})").arg(userId, type, kToken));
    m_context.currentUser = m_user.get();
    emit NotificationCenter::instance()->signal_userLogin(userId);
    QTRY_VERIFY_WITH_TIMEOUT(StateLocalSaver::isUserDataInit(), kWaitMs);
}

void tst_RandomRollCallViewEx::enterClass(const QString &classId)
{
    // The entry's constructor reads the current class: replaced only after.
    auto *entry = new ClassEntry(
            QStringLiteral(
                    R"({"id":"%1","roomid":"%1","teacher_id":"1001","institutionId":7,"scenario":"smallClass"})")
                    .arg(classId));
    delete m_context.currentClass;
    m_context.currentClass = entry;
    QSignalSpy loaded(StateLocalSaver::instance(),
                      &StateLocalSaver::signal_classSaveDataReadFinished);
    StateLocalSaver::instance()->initClassSaveData();
    QVERIFY(loaded.wait(kWaitMs));
}

RandomRollCallViewEx *tst_RandomRollCallViewEx::openWindow(RandomRollCallType type)
{
    auto *view = new RandomRollCallViewEx;
    m_windows << view;
    view->setImSession(m_session.get());
    view->showUI(type, nullptr);
    if (!view->webAdapter())
        return view;
    QSignalSpy loaded(view->webAdapter(), &CefWebAdapter::signal_loadSuccess);
    if (!loaded.wait(kWaitMs))
        qWarning("the roll-call page did not load");
    return view;
}

QVariant tst_RandomRollCallViewEx::inPage(RandomRollCallViewEx *view, const QString &expression)
{
    return evalInPage(view->webAdapter(), expression);
}

QList<QJsonObject> tst_RandomRollCallViewEx::sentCommands() const
{
    QList<QJsonObject> commands;
    for (const LoopbackImSession::Message &sent : m_channel->messages)
        commands << objectOf(sent.message).value("command").toObject();
    return commands;
}

void tst_RandomRollCallViewEx::addresses_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("teacherSuffix");
    QTest::addColumn<QString>("studentSuffix");
    QTest::newRow("en") << "en"
                        << "/rollcall#testTeacher?lang=en"
                        << "/rollcall?lang=en";
    QTest::newRow("ch") << "ch"
                        << "/rollcall#testTeacher"
                        << "/rollcall";
    QTest::newRow("other") << "ja"
                           << "/rollcall#testTeacher"
                           << "/rollcall";
}

void tst_RandomRollCallViewEx::addresses()
{
    QFETCH(QString, language);
    QFETCH(QString, teacherSuffix);
    QFETCH(QString, studentSuffix);
    m_context.setParameter(QStringLiteral("language"), language);
    const QString base = m_server.url().toString(QUrl::StripTrailingSlash);
    QCOMPARE(RandomRollCallViewEx::GenerateTeacherUrl(), base + teacherSuffix);
    QCOMPARE(RandomRollCallViewEx::GenerateStudentUrl(), base + studentSuffix);

    // Only the two pages have an address: any other window stays unshown.
    auto *other = new RandomRollCallViewEx;
    m_windows << other;
    QTest::ignoreMessage(QtWarningMsg,
                         "RandomRollCallViewEx::showUI: may be is assiatant, not support");
    other->showUI(RandomRollCallType(2), nullptr);
    QVERIFY(!other->webAdapter());
    QVERIFY(!other->isVisible());
    delete other;

    // Without the page's address there is no page either, and the user is
    // told the tool is not set up.
    const QString page = m_context.getParameter(QStringLiteral("randomRollCall"));
    m_context.setParameter(QStringLiteral("randomRollCall"), QString());
    RandomRollCallViewEx unset;
    QTest::ignoreMessage(QtWarningMsg, "no address for the tool in randomRollCall");
    unset.showUI(RandomRollCallTeacherPage, nullptr);
    QVERIFY(!unset.isVisible());
    m_context.setParameter(QStringLiteral("randomRollCall"), page);
    QVERIFY(!unset.webAdapter());
}

void tst_RandomRollCallViewEx::classInformation_data()
{
    QTest::addColumn<QString>("userType");
    QTest::addColumn<bool>("answered");
    QTest::newRow("teacher") << "teacher" << true;
    QTest::newRow("student") << "student" << false;
}

void tst_RandomRollCallViewEx::classInformation()
{
    QFETCH(QString, userType);
    QFETCH(bool, answered);
    signIn(userType == QLatin1String("teacher") ? kTeacher : QStringLiteral("2002"), userType);
    RandomRollCallViewEx *view = openWindow(RandomRollCallTeacherPage);
    QCOMPARE(view->size(), QSize(322, 280));
    QCOMPARE(view->objectName(), QStringLiteral("randomRollCallViewEx"));
    LogCapture log;

    const QVariant info = inPage(view, QStringLiteral("NBRDocJSSDK.getClassInfo()"));

    if (!answered) {
        QCOMPARE(info.toString(), QString());
        return;
    }
    const QString text = info.toString();
    QVERIFY2(!text.contains(QLatin1Char('\n')), qPrintable(text));
    const QJsonObject object = objectOf(text);
    QCOMPARE(object.value("onlineStudentNum"), QJsonValue(3));
    QCOMPARE(object.value("lessonId").toString(), m_context.currentClass->getClassId());
    QCOMPARE(object.value("insId"), QJsonValue("7"));
    QCOMPARE(object.value("category").toString(), m_context.currentClass->getScenario());
    QCOMPARE(object.value("teacherId"), QJsonValue(1001));
    QCOMPARE(object.value("token"), QJsonValue(kToken));
    QCOMPARE(object.value("LastCheckedId"), QJsonValue(""));
    QJsonArray expected{QJsonObject{{"name", "Sam \"the\" first"},
                                    {"avatar", "https://a.test/2002.png"},
                                    {"studentId", "2002"},
                                    {"supportRollCall", false}},
                        QJsonObject{{"name", "Ann"},
                                    {"avatar", "https://a.test/2003.png"},
                                    {"studentId", "2003"},
                                    {"supportRollCall", true}}};
    // In the order of the room's online students.
    const QJsonArray students = object.value("studentList").toArray();
    QCOMPARE(students, expected);
    QCOMPARE(m_session->studentList().size(), 2);
    QVERIFY(log.contains("jsonBuilder.toString()"));
    QVERIFY(!log.contains(kToken));
}

void tst_RandomRollCallViewEx::teacherPicksAreMarkedSavedAndSent()
{
    RandomRollCallViewEx *view = openWindow(RandomRollCallTeacherPage);
    QSignalSpy marks(view, &RandomRollCallViewEx::signal_showStudentFrame);
    QSignalSpy closed(view, &RandomRollCallViewEx::signal_viewClose);
    inPage(view, QStringLiteral("NBRDocJSSDK.getClassInfo(), 0"));

    // A call without exactly one argument does nothing.
    inPage(view, QStringLiteral("NBRDocJSSDK.RandomRollCallStudent(), 0"));
    inPage(view, QStringLiteral("NBRDocJSSDK.RandomRollCallStudent('2002')"));
    QTRY_COMPARE_WITH_TIMEOUT(m_channel->messages.size(), 1, kWaitMs);
    QCOMPARE(marks.takeFirst(), (QVariantList{QString(), false}));
    QCOMPARE(StateLocalSaver::getDataBindCourse(RandomRollCallViewEx::lastStudentKey),
             QStringLiteral("2002"));
    const QJsonObject first = sentCommands().constFirst();
    QCOMPARE(first.value("cmd").toString(), QStringLiteral("start"));
    QCOMPARE(first.value("rollcallid").toString(), QStringLiteral("2002"));
    QCOMPARE(first.value("studentlist").toArray().size(), 2);

    // The second pick takes the mark from the first and carries the latest
    // class information's list.
    UserManager::soleInstance->getUserState(QStringLiteral("2002"))->setOnline(false);
    inPage(view, QStringLiteral("NBRDocJSSDK.getClassInfo(), 0"));
    UserManager::soleInstance->getUserState(QStringLiteral("2002"))->setOnline(true);
    inPage(view, QStringLiteral("NBRDocJSSDK.RandomRollCallStudent(2003)"));
    QTRY_COMPARE_WITH_TIMEOUT(m_channel->messages.size(), 2, kWaitMs);
    QCOMPARE(marks.takeFirst(), (QVariantList{QStringLiteral("2002"), false}));
    QCOMPARE(StateLocalSaver::getDataBindCourse(RandomRollCallViewEx::lastStudentKey),
             QStringLiteral("2003"));
    const QJsonObject second = sentCommands().constLast();
    QCOMPARE(second.value("rollcallid").toString(), QStringLiteral("2003"));
    QCOMPARE(second.value("studentlist").toArray().size(), 1);

    inPage(view, QStringLiteral("NBRDocJSSDK.RandomRollCallEnd()"));
    QTRY_COMPARE_WITH_TIMEOUT(marks.size(), 1, kWaitMs);
    QCOMPARE(marks.takeFirst(), (QVariantList{QStringLiteral("2003"), true}));

    // The page closes the window: the mark goes and the room hears "close".
    inPage(view, QStringLiteral("NBRDocJSSDK.CloseWindow()"));
    QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, kWaitMs);
    QCOMPARE(marks.takeFirst(), (QVariantList{QStringLiteral("2003"), false}));
    QCOMPARE(m_channel->messages.size(), 3);
    QCOMPARE(sentCommands().constLast().value("cmd").toString(), QStringLiteral("close"));
}

void tst_RandomRollCallViewEx::lastPickOutlivesARestart()
{
    const QString classId = m_context.currentClass->id;
    RandomRollCallViewEx *view = openWindow(RandomRollCallTeacherPage);
    inPage(view, QStringLiteral("NBRDocJSSDK.RandomRollCallStudent('2003')"));
    QTRY_COMPARE_WITH_TIMEOUT(m_channel->messages.size(), 1, kWaitMs);

    stopStore();
    startStore();
    signIn(kTeacher, QStringLiteral("teacher"));
    enterClass(classId);
    QCOMPARE(objectOf(view->getClassInfo()).value("LastCheckedId"), QJsonValue("2003"));
    enterClass(classId + QStringLiteral("-other"));
    QCOMPARE(objectOf(view->getClassInfo()).value("LastCheckedId"), QJsonValue(""));
}

void tst_RandomRollCallViewEx::windowClosedWithoutPickSendsNothing()
{
    RandomRollCallViewEx *view = openWindow(RandomRollCallTeacherPage);
    QSignalSpy marks(view, &RandomRollCallViewEx::signal_showStudentFrame);
    QSignalSpy closed(view, &RandomRollCallViewEx::signal_viewClose);
    view->reset();
    QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, kWaitMs);
    QCOMPARE(marks.size(), 0);
    QVERIFY(m_channel->messages.isEmpty());
}

void tst_RandomRollCallViewEx::studentPickWaitsForThePage()
{
    signIn(QStringLiteral("2003"), QStringLiteral("student"));
    RandomRollCallViewEx *view = openWindow(RandomRollCallStudentPage);
    QSignalSpy marks(view, &RandomRollCallViewEx::signal_showStudentFrame);
    const QString list = QStringLiteral(R"([{"studentId":"2002","name":"Sam"}])");

    view->startOnStudentSide(QStringLiteral("2002"), list);
    QCOMPARE(inPage(view, QStringLiteral("fixture.picks.length")).toInt(), 0);
    inPage(view, QStringLiteral("NBRDocJSSDK.PageLoaded()"));
    QTRY_COMPARE_WITH_TIMEOUT(
            inPage(view, QStringLiteral("fixture.picks.length")).toInt(), 1, kWaitMs);
    QCOMPARE(inPage(view, QStringLiteral("JSON.stringify(fixture.picks[0])")).toString(),
             QStringLiteral(
                     R"({"id":"2002","list":[{"name":"Sam","studentId":"2002"}],"me":"2003"})"));

    // Once loaded, the next pick runs at once and takes the mark from the
    // first; the student's close sends nothing.
    view->startOnStudentSide(QStringLiteral("2003"), list);
    QCOMPARE(marks.takeFirst(), (QVariantList{QStringLiteral("2002"), false}));
    QTRY_COMPARE_WITH_TIMEOUT(
            inPage(view, QStringLiteral("fixture.picks.length")).toInt(), 2, kWaitMs);
    view->closedlgOnStudentSide();
    QTRY_COMPARE_WITH_TIMEOUT(marks.size(), 1, kWaitMs);
    QCOMPARE(marks.takeFirst(), (QVariantList{QStringLiteral("2003"), false}));
    QVERIFY(m_channel->messages.isEmpty());
}

void tst_RandomRollCallViewEx::pageScriptsTakeOnlySafeValues_data()
{
    QTest::addColumn<QString>("rollcallid");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("pick"); // what the page got, as JSON
    QTest::newRow("quotes and line breaks reach the page unchanged")
            << "a\"b\\c\n</script>"
            << "[]"
            << R"({"id":"a\"b\\c\n</script>","list":[],"me":"2003"})";
    QTest::newRow("a list that is not an array becomes empty")
            << "2002"
            << "[]);window.fixture.owned=1;("
            << R"({"id":"2002","list":[],"me":"2003"})";
    QTest::newRow("an object is not a list") << "2002"
                                             << R"({"a":1})"
                                             << R"({"id":"2002","list":[],"me":"2003"})";
}

void tst_RandomRollCallViewEx::pageScriptsTakeOnlySafeValues()
{
    QFETCH(QString, rollcallid);
    QFETCH(QString, list);
    QFETCH(QString, pick);
    signIn(QStringLiteral("2003"), QStringLiteral("student"));
    RandomRollCallViewEx *view = openWindow(RandomRollCallStudentPage);
    inPage(view, QStringLiteral("NBRDocJSSDK.PageLoaded()"));

    view->startOnStudentSide(rollcallid, list);
    // Participant news runs at once; an id that is not a number is not told.
    view->studentCountChange(QStringLiteral("2005"), true);
    view->studentCountChange(QStringLiteral("1);window.fixture.owned=1;("), false);
    view->studentCountChange(QStringLiteral("2002"), false);
    view->slot_streamDisconnect();
    view->slot_streamLogInSuccess();

    QTRY_COMPARE_WITH_TIMEOUT(
            inPage(view, QStringLiteral("fixture.picks.length")).toInt(), 1, kWaitMs);
    QCOMPARE(inPage(view, QStringLiteral("JSON.stringify(fixture.picks[0])")).toString(), pick);
    QTRY_COMPARE_WITH_TIMEOUT(
            inPage(view, QStringLiteral("JSON.stringify(fixture.status)")).toString(),
            QStringLiteral("[[2005,1],[2002,0]]"),
            kWaitMs);
    QCOMPARE(inPage(view, QStringLiteral("JSON.stringify(fixture.connect)")).toString(),
             QStringLiteral("[0,1]"));
    QCOMPARE(inPage(view, QStringLiteral("String(fixture.owned)")).toString(),
             QStringLiteral("undefined"));
}

Q_DECLARE_METATYPE(std::function<void()>)

void tst_RandomRollCallViewEx::closingEventsCloseTheTeachersWindow_data()
{
    QTest::addColumn<std::function<void()>>("event");
    NotificationCenter *hub = NotificationCenter::instance();
    QTest::newRow("share starts") << std::function<void()>(
            [hub] { emit hub->signal_onshareScreen(); });
    QTest::newRow("share stops") << std::function<void()>(
            [hub] { emit hub->signal_onUnshareScreen(); });
    QTest::newRow("another student-facing tool")
            << std::function<void()>([hub] { emit hub->signal_onTrigStudentModelDlg(); });
    QTest::newRow("class ends") << std::function<void()>(
            [hub] { emit hub->signal_classEnd(ClientContext::clientContext->currentClass); });
}

void tst_RandomRollCallViewEx::closingEventsCloseTheTeachersWindow()
{
    QFETCH(std::function<void()>, event);
    auto *controller = new TeacherClassController;
    m_context.classController = controller;
    controller->setScreenSharing(true);
    RandomRollCallManger manager;
    manager.enterRoom();
    QCOMPARE(m_channel->modules.value(QStringLiteral("randomrollcall")), manager.session());
    QSignalSpy shown(NotificationCenter::instance(), &NotificationCenter::signal_showPopWindow);

    manager.startRandomCallByTeacher();
    QPointer<RandomRollCallViewEx> view = manager.view();
    QVERIFY(view);
    m_windows << view;
    QCOMPARE(view->windowType(), RandomRollCallTeacherPage);
    QCOMPARE(view->windowLevel(), 101);
    // Kept out of the shared picture (the frame's own showing announces it too).
    QVERIFY(!shown.isEmpty());
    for (const QVariantList &announced : qAsConst(shown)) {
        QCOMPARE(announced.value(0).value<QWidget *>(), view.data());
        QCOMPARE(announced.value(1).toBool(), true);
    }
    const int announcements = shown.size();

    event();
    QCOMPARE(manager.view(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(view.isNull(), kWaitMs);
    // The share takes the closed window back into its picture.
    QVERIFY(shown.size() > announcements);
    QCOMPARE(shown.constLast().value(1).toBool(), false);

    manager.leaveRoom();
    QVERIFY(m_channel->modules.isEmpty());
    m_context.classController = nullptr;
    delete controller;
}

void tst_RandomRollCallViewEx::studentFollowsStartAndClose()
{
    signIn(QStringLiteral("2003"), QStringLiteral("student"));
    RandomRollCallManger manager;
    manager.enterRoom();
    RandomRollCallImSession *session = manager.session();

    session->onRecvMsg(startFromTeacher(QStringLiteral("2002"), QStringLiteral("[]")));
    QTRY_VERIFY(manager.view());
    QPointer<RandomRollCallViewEx> first = manager.view();
    m_windows << first;
    QCOMPARE(first->windowType(), RandomRollCallStudentPage);
    QCOMPARE(first->lastPickedId(), QStringLiteral("2002"));

    // A second pick replaces the window.
    session->onRecvMsg(startFromTeacher(QStringLiteral("2003"), QStringLiteral("[]")));
    QTRY_VERIFY(manager.view() && manager.view() != first);
    QPointer<RandomRollCallViewEx> second = manager.view();
    m_windows << second;
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), kWaitMs);

    // The teacher coming back ends the roll call on the student's side too.
    session->onUserJoin(kTeacher, QStringLiteral("Tess"), QStringLiteral("teacher"));
    QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), kWaitMs);
    QCOMPARE(manager.view(), nullptr);

    // "close" closes the window of a new pick; nothing goes back.
    session->onRecvMsg(startFromTeacher(QStringLiteral("2003"), QStringLiteral("[]")));
    QTRY_VERIFY(manager.view());
    QPointer<RandomRollCallViewEx> third = manager.view();
    m_windows << third;
    session->onRecvMsg(QStringLiteral(
            R"({"api":"randomrollcall","actorId":"1001","version":"1.0","command":{"cmd":"close"}})"));
    QTRY_VERIFY_WITH_TIMEOUT(third.isNull(), kWaitMs);
    QVERIFY(m_channel->messages.isEmpty());
    manager.leaveRoom();
}

QTEST_MAIN(tst_RandomRollCallViewEx)
#include "tst_randomrollcallviewex.moc"
