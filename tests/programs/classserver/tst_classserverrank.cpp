#include "classserverrun.h"
#include "webpagesupport.h"

#include "clientcontext.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "view/memberlist/cefstudentrankwebadapter.h"
#include "view/memberlist/studentrankdatas.h"
#include "view/memberlist/studentrankframe.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QtTest>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {
const int kPageWaitMs = 60000;
const char kRanked[] = "Array.prototype.map.call(document.querySelectorAll('#students li'),"
                       " function (li) { return li.textContent; })";
} // namespace

// The class server's rank page in the floating tool bar's rank frame: it
// shows the rewards the client keeps, and follows them.
class tst_ClassServerRank : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void rankPageShowsTheRewards();

private:
    ClassServerRun m_server;
    QString m_teacherToken;
};

void tst_ClassServerRank::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QVERIFY(m_server.start(ClassServerRun::demonstrationSeed()));
    m_teacherToken = m_server.logIn("teacher", "pw-t");
    QVERIFY(!m_teacherToken.isEmpty());
}

void tst_ClassServerRank::cleanupTestCase()
{
    QCOMPARE(m_server.stop(), 0);
}

void tst_ClassServerRank::rankPageShowsTheRewards()
{
    const ClassServerRun::Reply configuration = m_server.post(
            "/service/ini/class", {{"room_id", ClassServerRun::kDemoClass}}, m_teacherToken);
    QVERIFY(configuration.ok());
    const QString page
            = configuration.body.value("data").toObject().value("studentRankUrl").toString();
    QVERIFY(page.startsWith(m_server.baseUrl()));
    ClientContext context;
    ClientContext::clientContext = &context;
    UserManager *users = UserManager::soleInstance;
    users->addStudent(QStringLiteral("2001"), "Tom", QString(), QString());
    users->addStudent(QStringLiteral("2002"), "Amy", QString(), QString());
    StudentRankDatas *store = getStudentRankDatas();
    store->initialize();
    NotificationCenter *hub = NotificationCenter::instance();
    Q_EMIT hub->signal_studentRankUpdatedUser("2001", QString(), "Tom", 1);
    Q_EMIT hub->signal_studentRankUpdatedUser("2002", QString(), "Amy", 3);

    StudentRankFrame frame;
    frame.resize(350, 600);
    frame.setBridgeStartDelayMs(100);
    frame.openUrl(QStringLiteral("%1?lesson=%2&token=%3&userid=1001&lang=en&pcnewarch=1")
                          .arg(page, ClassServerRun::kDemoClass, m_teacherToken));

    // Most stars first.
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage(frame.webAdapter(), kRanked).toStringList(),
                              (QStringList{"Amy 3 stars", "Tom 1 stars"}),
                              kPageWaitMs);
    // Its lesson's title, read with the user's token.
    QTRY_VERIFY_WITH_TIMEOUT(
            !evalInPage(frame.webAdapter(), "document.getElementById('lesson').textContent")
                     .toString()
                     .isEmpty(),
            kPageWaitMs);

    // A reward later in the class moves Tom up.
    auto *bridge = qobject_cast<CefStudentRankWebAdapter *>(frame.webAdapter());
    QVERIFY(bridge);
    QTRY_VERIFY_WITH_TIMEOUT(bridge->isConnected(), kPageWaitMs);
    Q_EMIT hub->signal_studentRankUpdatedScore("2001", 5);
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage(frame.webAdapter(), kRanked).toStringList(),
                              (QStringList{"Tom 5 stars", "Amy 3 stars"}),
                              kPageWaitMs);

    store->reset();
    ClientContext::clientContext = nullptr;
}

QTEST_MAIN(tst_ClassServerRank)
#include "tst_classserverrank.moc"
