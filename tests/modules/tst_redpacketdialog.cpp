#include "httpserver.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "testenvironment.h"
#include "webpagesupport.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "modules/red_packet/redpacketdialog.h"
#include "modules/red_packet/redpacketgamestate.h"
#include "notificationcenter.h"

#include <cefmanager.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kWaitMs = 60000;
const QString kTeacher = QStringLiteral("1001");
const QString kToken = QStringLiteral("tok-9c2e");
const QDateTime kNow(QDate(2026, 5, 4), QTime(10, 0, 0));
const QString kTeacherPage = QStringLiteral("/game/view/krfRedPacket.html");
const QString kStudentPage = QStringLiteral("/game/view/krfInteraction.html");

// The game page as any page in its place must behave: it asks the window
// for the class as it starts and keeps what the client's scripts told it in
// window.fixture; ask() asks again.
const char kPage[] = R"HTML(<!DOCTYPE html><html><body><script>
window.fixture = { scores: [], stops: 0, connect: [] };
window.ask = function () {
  fixture.classInfo = NBRDocJSSDK.getClassInfo();
  fixture.start = NBRDocJSSDK.StartRedPacket();
};
ask();
// The client's bridge object is frozen: the page makes its own copy.
var bridge = window.webAdapter = Object.assign({}, window.webAdapter);
bridge.SendStudentScore = function (award) { fixture.scores.push(award); };
bridge.StopRedPacket = function () { fixture.stops++; };
bridge.connect = function (on) { fixture.connect.push(on); };
</script></body></html>)HTML";

QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString savedTime(int secondsAgo)
{
    return kNow.addSecs(-secondsAgo).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

/*
 * The red-packet game window against its page in the real browser, served
 * from the loopback, with a real class-state store: the addresses it opens
 * and resumes, what it answers the page, the scripts it runs in the page
 * and how the page closes and sizes it.
 */
class tst_RedPacketDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void teacherAddress_data();
    void teacherAddress();
    void pageAnswers_data();
    void pageAnswers();
    void awardsReachThePageAndTheCounters_data();
    void awardsReachThePageAndTheCounters();
    void stopAndChannelScripts();
    void pageSizesAndClosesTheWindow();
    void failedPageGetsACloseButton();
    void missingAddressOpensNoWindow();

private:
    void signIn(const QString &userId, const QString &type);
    void saveGame(const QString &beginTime, const QString &id);
    RedPacketDialog *newWindow();
    // The window's page, loaded; null when it did not load.
    static CefWebAdapter *waitForPage(RedPacketDialog *window);
    static QVariant inPage(RedPacketDialog *window, const QString &expression);
    void start(RedPacketDialog *window, const QString &interactionId);

    HttpServer m_server;
    // A page host the configuration does not name.
    HttpServer m_otherHost;
    ClientContext m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<LoopbackImSession> m_channel;
    QList<QPointer<RedPacketDialog>> m_windows;
};

void tst_RedPacketDialog::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QVERIFY(m_server.listen());
    m_server.route(kTeacherPage, 200, kPage, "text/html");
    m_server.route(kStudentPage, 200, kPage, "text/html");
    m_server.route(QStringLiteral("/gone/view/krfRedPacket.html"), droppedConnection);
    QVERIFY(m_otherHost.listen());
    m_otherHost.route(kTeacherPage, 200, kPage, "text/html");
    qputenv("XDG_DATA_HOME", TestEnvironment::freshDir("home").toUtf8());
    ClientContext::clientContext = &m_context;
    QVERIFY(getSerializationCenter()->initialize());
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
    RedPacketGameState::setClock([] { return kNow; });

    // Two online students and one who is away.
    UserManager *users = UserManager::soleInstance;
    const auto addStudent = [users](const char *id, const char *name, bool online) {
        users->addUser(compact({{"id", id}, {"name", name}, {"type", "student"}}));
        users->getUserState(QLatin1String(id))->setOnline(online);
    };
    addStudent("2002", "Sam \"the\" first", true);
    addStudent("2003", "Ann", true);
    addStudent("2005", "Away", false);
}

void tst_RedPacketDialog::cleanupTestCase()
{
    RedPacketGameState::setClock({});
    StateLocalSaver::instance()->uninit();
    StateLocalSaver::destroyInstance();
    getSerializationCenter()->uninitialize();
    getSerializationCenter()->destory();
    delete m_context.currentClass;
    m_context.currentClass = nullptr;
    ClientContext::clientContext = nullptr;
}

void tst_RedPacketDialog::init()
{
    m_context.setParameter(QStringLiteral("redPacketUrl"), m_server.url("/game/").toString());
    m_context.setParameter(QStringLiteral("language"), QString());
    signIn(kTeacher, QStringLiteral("teacher"));
    m_channel = std::make_unique<LoopbackImSession>(kTeacher);
    ImSession::imSession = m_channel.get();
}

void tst_RedPacketDialog::cleanup()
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
    m_windows.clear();
    ImSession::imSession = nullptr;
    m_channel.reset();
}

void tst_RedPacketDialog::signIn(const QString &userId, const QString &type)
{
    if (StateLocalSaver::isUserDataInit()) {
        emit NotificationCenter::instance()->signal_userLogOut();
        QTRY_VERIFY_WITH_TIMEOUT(!StateLocalSaver::isUserDataInit(), kWaitMs);
    }
    m_user = std::make_unique<User>(
            compact({{"id", userId}, {"type", type}, {"name", "Me"}, {"token", kToken}}));
    m_user->avatar = QStringLiteral("https://a.test/me.png");
    m_context.currentUser = m_user.get();
    emit NotificationCenter::instance()->signal_userLogin(userId);
    QTRY_VERIFY_WITH_TIMEOUT(StateLocalSaver::isUserDataInit(), kWaitMs);

    // A class of its own for every test, so that no saved game carries over.
    auto *entry = new ClassEntry(compact({{"id",
                                           QString::number(qHash(QTest::currentTestFunction())
                                                           + qHash(QTest::currentDataTag()))},
                                          {"teacher_id", kTeacher},
                                          {"institutionId", 7},
                                          {"scenario", "smallClass"}}));
    delete m_context.currentClass;
    m_context.currentClass = entry;
    QSignalSpy loaded(StateLocalSaver::instance(),
                      &StateLocalSaver::signal_classSaveDataReadFinished);
    StateLocalSaver::instance()->initClassSaveData();
    QVERIFY(loaded.wait(kWaitMs));
}

void tst_RedPacketDialog::saveGame(const QString &beginTime, const QString &id)
{
    StateLocalSaver::saveDataBindCourse(QStringLiteral("redPacketBeginTime"), beginTime, false);
    StateLocalSaver::saveDataBindCourse(QStringLiteral("redPacketId"), id, false);
}

RedPacketDialog *tst_RedPacketDialog::newWindow()
{
    auto *window = new RedPacketDialog(nullptr);
    m_windows << window;
    return window;
}

CefWebAdapter *tst_RedPacketDialog::waitForPage(RedPacketDialog *window)
{
    auto *adapter = window->findChild<CefWebAdapter *>();
    if (!adapter)
        return nullptr;
    QSignalSpy loaded(adapter, &CefWebAdapter::signal_loadSuccess);
    return loaded.wait(kWaitMs) ? adapter : nullptr;
}

QVariant tst_RedPacketDialog::inPage(RedPacketDialog *window, const QString &expression)
{
    return evalInPage(window->findChild<CefWebAdapter *>(), expression);
}

void tst_RedPacketDialog::start(RedPacketDialog *window, const QString &interactionId)
{
    window->handleStartMsg(
            compact({{"type", 2},
                     {"interactionId", interactionId},
                     {"cover", "3"},
                     {"option",
                      QJsonArray{QJsonObject{{"studentId", "2002"}, {"score", "5"}},
                                 QJsonObject{{"studentId", "2003"}, {"score", "8"}}}}}));
}

void tst_RedPacketDialog::teacherAddress_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("beginTime"); // empty: nothing saved, a fresh start
    QTest::addColumn<QString>("address");   // empty: nothing opens
    QTest::addColumn<QString>("savedId");   // what is saved afterwards

    QTest::newRow("fresh, English") << "en" << QString() << "lang=en&step=1" << QString();
    QTest::newRow("fresh, Chinese") << "zh" << QString() << "step=1" << QString();
    QTest::newRow("resumed 100 s in") << "zh" << savedTime(100) << "step=2&time=100"
                                      << "77";
    QTest::newRow("resumed 179 s in, English")
            << "en" << savedTime(179) << "lang=en&step=2&time=179"
            << "77";
    QTest::newRow("180 s: over") << "zh" << savedTime(180) << QString() << "-1";
    // A begin after now cannot be resumed: the game starts afresh.
    QTest::newRow("begun in the future") << "zh" << savedTime(-30) << "step=1"
                                         << "-1";
    QTest::newRow("unreadable begin: 0 s in") << "zh"
                                              << "yesterday"
                                              << "step=2&time=0"
                                              << "77";
}

void tst_RedPacketDialog::teacherAddress()
{
    QFETCH(QString, language);
    QFETCH(QString, beginTime);
    QFETCH(QString, address);
    QFETCH(QString, savedId);
    m_context.setParameter(QStringLiteral("language"), language);
    RedPacketDialog *window = newWindow();

    if (beginTime.isEmpty()) {
        window->teacherStart();
    } else {
        saveGame(beginTime, QStringLiteral("77"));
        window->restoreLastInteractive();
    }
    if (!savedId.isEmpty())
        QCOMPARE(StateLocalSaver::getDataBindCourse(QStringLiteral("redPacketId")), savedId);
    if (address.isEmpty()) {
        QVERIFY(!window->isVisible());
        QVERIFY(window->url().isEmpty());
        return;
    }
    const QString url = m_server.url(kTeacherPage).toString() + QLatin1Char('?') + address;
    QVERIFY(window->isVisible());
    QCOMPARE(window->url(), url);
    QCOMPARE(window->size(), QSize(390, 580));
    // A second click on the tool while it shows changes nothing.
    window->stop(false);
    window->teacherStart();
    QCOMPARE(window->url(), url);
}

void tst_RedPacketDialog::pageAnswers_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("otherHost");
    QTest::addColumn<QString>("classInfo"); // empty: the page gets ""
    QTest::addColumn<QString>("warning");

    const QString teacherInfo = QStringLiteral(
            R"({"category":"smallClass","insId":"7","interactionId":41,"lessonId":"%1",)"
            R"("onlineStudentNum":2,"studentList":[2002,2003],"teacherId":1001,"token":"%2"})");
    QTest::newRow("teacher, the game's page") << "teacher" << false << teacherInfo << QString();
    QTest::newRow("teacher, another host's page")
            << "teacher" << true << QString() << "getClassInfo: refused to a page of";
    QTest::newRow("student") << "student" << false << QString()
                             << "RedPacket error : current user is not teacher";
}

void tst_RedPacketDialog::pageAnswers()
{
    QFETCH(QString, role);
    QFETCH(bool, otherHost);
    QFETCH(QString, classInfo);
    QFETCH(QString, warning);
    const QString self = role == QLatin1String("teacher") ? kTeacher : QStringLiteral("2003");
    signIn(self, role);
    RedPacketDialog *window = newWindow();
    start(window, QStringLiteral("41"));
    LogCapture log;

    window->openUrl((otherHost ? m_otherHost : m_server).url(kTeacherPage).toString());
    window->show();
    QVERIFY(waitForPage(window));
    inPage(window, QStringLiteral("ask()"));
    const QString lessonId = m_context.currentClass->getClassId();
    QCOMPARE(inPage(window, QStringLiteral("fixture.classInfo")).toString(),
             classInfo.isEmpty() ? QString() : classInfo.arg(lessonId, kToken));
    if (!warning.isEmpty())
        QVERIFY(log.contains(warning));
    QVERIFY(!log.contains(kToken));

    // Any role's page learns the game and the user's points.
    const QJsonObject expected{{"avatar", "https://a.test/me.png"},
                               {"category", "smallClass"},
                               {"cover", 3},
                               {"insId", "7"},
                               {"interactionId", 41},
                               {"lessonId", lessonId},
                               {"point", role == QLatin1String("teacher") ? 0 : 8},
                               {"studentId", self.toInt()},
                               {"studentName", "Me"},
                               {"teacherId", kTeacher},
                               {"type", 2}};
    QCOMPARE(objectOf(inPage(window, QStringLiteral("fixture.start")).toString()), expected);

    // A stop forgets the game but not the points.
    window->stop(false);
    inPage(window, QStringLiteral("ask()"));
    const QJsonObject stopped
            = objectOf(inPage(window, QStringLiteral("fixture.start")).toString());
    QCOMPARE(stopped.value("interactionId").toInt(-1), 0);
    QCOMPARE(stopped.value("type").toInt(-1), 0);
    QCOMPARE(stopped.value("cover").toInt(-1), 0);
    QCOMPARE(stopped.value("point").toInt(-1), expected.value("point").toInt());
}

void tst_RedPacketDialog::awardsReachThePageAndTheCounters_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QJsonValue>("interactionId");
    QTest::addColumn<QString>("studentId");
    QTest::addColumn<bool>("awarded");
    QTest::addColumn<QString>("warning");

    QTest::newRow("teacher") << "teacher" << QJsonValue("41") << "2002" << true << QString();
    QTest::newRow("teacher, id as number")
            << "teacher" << QJsonValue(41) << "2002" << true << QString();
    QTest::newRow("student: counters only")
            << "student" << QJsonValue("41") << "2002" << true << QString();
    QTest::newRow("another game") << "teacher" << QJsonValue("40") << "2002" << false
                                  << "interactionId error";
    QTest::newRow("unknown student")
            << "teacher" << QJsonValue("41") << "2999" << false << "no user 2999";
}

void tst_RedPacketDialog::awardsReachThePageAndTheCounters()
{
    QFETCH(QString, role);
    QFETCH(QJsonValue, interactionId);
    QFETCH(QString, studentId);
    QFETCH(bool, awarded);
    QFETCH(QString, warning);
    signIn(role == QLatin1String("teacher") ? kTeacher : QStringLiteral("2003"), role);
    RedPacketDialog *window = newWindow();
    start(window, QStringLiteral("41"));
    if (role == QLatin1String("teacher"))
        window->teacherStart();
    else
        window->studentStart();
    QVERIFY(waitForPage(window));
    QSignalSpy rewards(m_channel.get(), &ImSession::signal_rewardCountChanged);
    QSignalSpy ranks(NotificationCenter::instance(),
                     &NotificationCenter::signal_studentRankUpdatedScore);
    LogCapture log;

    window->handleAwardMsg(compact({{"interactionId", interactionId},
                                    {"studentId", studentId},
                                    {"score", 6},
                                    {"rcnt", 14},
                                    {"times", 3}}));
    QCOMPARE(rewards.count(), awarded ? 1 : 0);
    QCOMPARE(ranks.count(), awarded ? 1 : 0);
    if (awarded) {
        QCOMPARE(rewards.at(0), (QVariantList{studentId, 6, 14}));
        QCOMPARE(ranks.at(0), (QVariantList{studentId, 14}));
    } else {
        QVERIFY(log.contains(warning));
    }
    // Only a teacher's page hears of awards: every value as text.
    const QJsonArray expected
            = awarded && role == QLatin1String("teacher")
                      ? QJsonArray{QJsonObject{{"score", "6"},
                                               {"studentId", "2002"},
                                               {"studentName", "Sam \"the\" first"},
                                               {"time", "3"}}}
                      : QJsonArray();
    QTRY_COMPARE(QJsonDocument::fromJson(inPage(window,
                                                QStringLiteral("JSON.stringify("
                                                               "fixture.scores)"))
                                                 .toString()
                                                 .toUtf8())
                         .array(),
                 expected);
}

void tst_RedPacketDialog::stopAndChannelScripts()
{
    RedPacketDialog *window = newWindow();
    start(window, QStringLiteral("41"));
    // A stop while the window is hidden tells no page.
    window->stop(true);
    QCOMPARE(StateLocalSaver::getDataBindCourse(QStringLiteral("redPacketId")),
             QStringLiteral("-1"));
    window->teacherStart();
    QVERIFY(waitForPage(window));

    window->stop(false);
    window->stop(true);
    ChannelSignals *channel = MsgChannelManager::instance()->getSignalNotifier();
    QVERIFY(channel);
    Q_EMIT channel->streamDisconnect();
    Q_EMIT channel->streamLogInSuccess();
    QTRY_COMPARE(inPage(window, QStringLiteral("JSON.stringify([fixture.stops, fixture.connect])"))
                         .toString(),
                 QStringLiteral("[1,[0,1]]"));
    // The window stays open after its game.
    QVERIFY(window->isVisible());
}

void tst_RedPacketDialog::pageSizesAndClosesTheWindow()
{
    RedPacketDialog *window = newWindow();
    window->teacherStart();
    QVERIFY(waitForPage(window));

    inPage(window, QStringLiteral("webAdapter.resizeWindow(420, 300), 1"));
    QTRY_COMPARE(window->size(), QSize(420, 300));
    // The drag bar stays over the page's top.
    QTRY_COMPARE(window->findChild<QWidget *>(QStringLiteral("dragBar"))->geometry(),
                 QRect(0, 0, 420, 40));
    QPointer<RedPacketDialog> guard = window;
    // Asked without waiting: the window goes with its page.
    window->findChild<CefWebAdapter *>()->eval(QStringLiteral("NBRDocJSSDK.CloseWindow()"));
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), kWaitMs);
}

void tst_RedPacketDialog::failedPageGetsACloseButton()
{
    m_context.setParameter(QStringLiteral("redPacketUrl"), m_server.url("/gone/").toString());
    RedPacketDialog *window = newWindow();
    window->teacherStart();
    auto *close = window->findChild<QToolButton *>(QStringLiteral("closeWebUIButton"));
    QVERIFY(close);
    QVERIFY(!close->isVisibleTo(window));
    QSignalSpy failed(window->findChild<CefWebAdapter *>(), &CefWebAdapter::signal_loadFailed);
    QVERIFY(failed.wait(kWaitMs));
    QVERIFY(close->isVisibleTo(window));

    // The close button closes the window, once the browser let go.
    QPointer<RedPacketDialog> guard = window;
    close->click();
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), kWaitMs);
}

void tst_RedPacketDialog::missingAddressOpensNoWindow()
{
    // The class server names no game: the teacher is told, no window opens
    // on an address without a host.
    m_context.setParameter(QStringLiteral("redPacketUrl"), QString());
    RedPacketDialog *window = newWindow();
    LogCapture log;
    window->teacherStart();
    QVERIFY(!window->isVisible());
    QCOMPARE(log.count(QStringLiteral("no address for the tool in redPacketUrl"), QtWarningMsg), 1);
}

QTEST_MAIN(tst_RedPacketDialog)
#include "tst_redpacketdialog.moc"
