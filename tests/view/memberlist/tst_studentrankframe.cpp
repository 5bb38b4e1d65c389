#include "httpserver.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "model/usermanager.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "notificationcenter.h"
#include "view/memberlist/cefstudentrankwebadapter.h"
#include "view/memberlist/studentrankdatas.h"
#include "view/memberlist/studentrankframe.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;
const int kBridgeStartDelayMs = 200;
const QString kPath = QStringLiteral("/rank");
const QString kToken = QStringLiteral("R4nkT0ken");

// A rank page as the real one behaves: it reads the ranking when it loads and
// again whenever the client says it changed; window.fixture keeps what it saw.
const char kPage[] = R"HTML(<!DOCTYPE html><html><body><script>
window.fixture = { told: 0, ranking: webAdapter.getStudentRankDetails() };
window.clientAdapter = {
  rewardChanged: function () {
    window.fixture.told++;
    window.fixture.ranking = webAdapter.getStudentRankDetails();
  }
};
</script></body></html>)HTML";

HttpServer::Response rankPage(const HttpServer::Request &)
{
    // Never from the browser's cache: each load must reach the server.
    return HttpServer::Response{
            200, kPage, {{"Content-Type", "text/html"}, {"Cache-Control", "no-store"}}, 0};
}

} // namespace

// The rank page in the real browser, served from the loopback.
class tst_StudentRankFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nothingHappensBeforeThePageIsOpened();
    void pageReadsTheRankingAndHearsChanges();
    void laterLoadsTellThePageAtOnce();
    void failedLoadOffersOnlyRetry();

private:
    QString address() const
    {
        return QStringLiteral("%1?lesson=c1&token=%2&userid=me&lang=zh&pcnewarch=1")
                .arg(m_server.url(kPath).toString(), kToken);
    }
    QVariant call(StudentRankFrame &frame, const QString &expression)
    {
        return evalInPage(frame.webAdapter(), expression);
    }
    int timesTold(StudentRankFrame &frame)
    {
        return call(frame, QStringLiteral("window.fixture ? window.fixture.told : -1")).toInt();
    }
    // The reward of uid in the ranking the page read last; -1 when absent.
    int rewardSeen(StudentRankFrame &frame, const QString &uid);
    // Opens the page and waits until its bridge has started.
    bool openAndStart(StudentRankFrame &frame);

    LoopbackContext m_loopback;
    HttpServer m_server;
};

void tst_StudentRankFrame::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QVERIFY(m_loopback.listen());
    QVERIFY(m_server.listen());
}

void tst_StudentRankFrame::init()
{
    m_loopback.reset();
    UserManager::soleInstance->addStudent(QStringLiteral("s1"), "Ann", QString(), QString());
    m_server.route(kPath, rankPage);
    m_server.clearRequests();
    getStudentRankDatas()->initialize();
    Q_EMIT NotificationCenter::instance()->signal_studentRankUpdatedUser(
            QStringLiteral("s1"), QString(), QStringLiteral("Ann"), 2);
}

void tst_StudentRankFrame::cleanup()
{
    getStudentRankDatas()->reset();
}

int tst_StudentRankFrame::rewardSeen(StudentRankFrame &frame, const QString &uid)
{
    const QString ranking = call(frame, QStringLiteral("window.fixture.ranking")).toString();
    const QJsonArray list
            = QJsonDocument::fromJson(ranking.toUtf8()).object().value("list").toArray();
    for (const QJsonValue &entry : list) {
        if (entry.toObject().value("uid").toString() == uid)
            return entry.toObject().value("reward").toInt();
    }
    return -1;
}

bool tst_StudentRankFrame::openAndStart(StudentRankFrame &frame)
{
    frame.setBridgeStartDelayMs(kBridgeStartDelayMs);
    frame.openUrl(address());
    auto *bridge = qobject_cast<CefStudentRankWebAdapter *>(frame.webAdapter());
    return bridge && QTest::qWaitFor([bridge] { return bridge->isConnected(); }, kBrowserWaitMs);
}

void tst_StudentRankFrame::nothingHappensBeforeThePageIsOpened()
{
    LogCapture log;
    StudentRankFrame frame;
    frame.reload();
    frame.closeCurrentUrl();

    QVERIFY(!frame.webView());
    QVERIFY(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(log.count(QStringLiteral("StudentRankFrame::reload"), QtCriticalMsg), 1);
    QVERIFY(m_server.requests(kPath).isEmpty());
}

void tst_StudentRankFrame::pageReadsTheRankingAndHearsChanges()
{
    LogCapture log;
    StudentRankFrame frame;
    frame.resize(350, 500);
    QVERIFY(openAndStart(frame));

    // The page read the store as it loaded; the first start tells it nothing.
    QCOMPARE(rewardSeen(frame, QStringLiteral("s1")), 2);
    QCOMPARE(timesTold(frame), 0);

    // A reward reaches the page, which reads the ranking again.
    Q_EMIT NotificationCenter::instance()->signal_studentRankUpdatedScore(QStringLiteral("s1"), 7);
    QTRY_COMPARE_WITH_TIMEOUT(timesTold(frame), 1, kBrowserWaitMs);
    QCOMPARE(rewardSeen(frame, QStringLiteral("s1")), 7);

    // The address carries the token; no log line does.
    QCOMPARE(m_server.requests(kPath).first().query.queryItemValue("token"), kToken);
    QVERIFY(!log.contains(kToken));
}

void tst_StudentRankFrame::laterLoadsTellThePageAtOnce()
{
    StudentRankFrame frame;
    QVERIFY(openAndStart(frame));
    const int laterDelayMs = 1000;
    frame.setBridgeStartDelayMs(laterDelayMs);
    QElapsedTimer sinceLoad;
    connect(frame.webView(), &CefWebView::loadFinished, &frame, [&sinceLoad] {
        sinceLoad.start();
    });

    // The fresh page is told a while after its load, without any change.
    frame.reload();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests(kPath).size(), 2, kBrowserWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(timesTold(frame), 1, kBrowserWaitMs);
    QVERIFY(sinceLoad.isValid());
    QVERIFY2(sinceLoad.elapsed() >= laterDelayMs - 100,
             qPrintable(QString::number(sinceLoad.elapsed())));
    QCOMPARE(rewardSeen(frame, QStringLiteral("s1")), 2);

    // Blanking keeps the address: a reload goes back to it.
    frame.closeCurrentUrl();
    QTRY_COMPARE_WITH_TIMEOUT(
            frame.webView()->url(), QStringLiteral("about:blank"), kBrowserWaitMs);
    QCOMPARE(frame.url(), address());
    frame.reload();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests(kPath).size(), 3, kBrowserWaitMs);
}

void tst_StudentRankFrame::failedLoadOffersOnlyRetry()
{
    m_server.route(kPath, droppedConnection);
    StudentRankFrame frame;
    frame.resize(350, 500);
    frame.setBridgeStartDelayMs(kBridgeStartDelayMs);
    frame.openUrl(address());

    const QString shown = QStringLiteral("getComputedStyle(document.getElementById('%1')).display");
    QTRY_COMPARE_WITH_TIMEOUT(call(frame, shown.arg("retry")).toString(),
                              QStringLiteral("inline-block"),
                              kBrowserWaitMs);
    QCOMPARE(call(frame, shown.arg("close")).toString(), QStringLiteral("none"));
    // The failed load starts the bridge all the same.
    auto *bridge = qobject_cast<CefStudentRankWebAdapter *>(frame.webAdapter());
    QTRY_VERIFY_WITH_TIMEOUT(bridge->isConnected(), kBrowserWaitMs);

    // Retry loads the kept address again, now served.
    m_server.route(kPath, rankPage);
    call(frame, QStringLiteral("document.getElementById('retry').click(), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests(kPath).size(), 2, kBrowserWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rewardSeen(frame, QStringLiteral("s1")), 2, kBrowserWaitMs);
}

QTEST_MAIN(tst_StudentRankFrame)
#include "tst_studentrankframe.moc"
