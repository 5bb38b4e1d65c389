#include "httpserver.h"
#include "pagefixture.h"

#include <cefwebviewosr.h>

#include <QVBoxLayout>
#include <QtTest>

#include <memory>

static const int browserRegistered = registerBrowserForTest();

namespace {

const int kLoadTimeoutMs = 60000;
const QColor kBeneath(255, 0, 0);

QColor pixelAt(QWidget *widget, const QPoint &point)
{
    return widget->grab().toImage().pixelColor(point);
}

} // namespace

// Tests that need a real screen: what lies beneath a transparent page, and
// clicks that reach the page's elements.
class tst_WebpaneScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void transparentPageShowsWhatLiesBeneath_data();
    void transparentPageShowsWhatLiesBeneath();
    void clickReachesTheElementThere_data();
    void clickReachesTheElementThere();

private:
    HttpServer m_server;
};

void tst_WebpaneScreen::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QVERIFY(m_server.listen());
    // A blue square in the corner of a page without a background of its own.
    m_server.route(
            QStringLiteral("/square"),
            200,
            htmlPage(QStringLiteral("square"),
                     QStringLiteral("<div style=\"width:50px;height:50px;background:#0000ff\">"
                                    "</div>")),
            "text/html");
    m_server.route(QStringLiteral("/button"),
                   200,
                   htmlPage(QStringLiteral("ready"),
                            QStringLiteral("<button id=\"button\" style=\"position:absolute;"
                                           "left:20px;top:20px;width:100px;height:40px\">"
                                           "Press</button><script>document.addEventListener("
                                           "'click', function (e) { document.title = "
                                           "e.target.id || e.target.tagName; });</script>")),
                   "text/html");
}

void tst_WebpaneScreen::transparentPageShowsWhatLiesBeneath_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QColor>("outsideTheSquare");
    QTest::newRow("transparent") << true << kBeneath;
    QTest::newRow("opaque") << false << QColor(Qt::white);
}

void tst_WebpaneScreen::transparentPageShowsWhatLiesBeneath()
{
    QFETCH(bool, transparent);
    QFETCH(QColor, outsideTheSquare);
    QWidget beneath;
    beneath.resize(200, 200);
    QPalette palette = beneath.palette();
    palette.setColor(QPalette::Window, kBeneath);
    beneath.setPalette(palette);
    beneath.setAutoFillBackground(true);
    auto *view = new CefWebViewOsr(&beneath);
    auto *layout = new QVBoxLayout(&beneath);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    view->setup(new RecordingBridge);
    SetTransparent(view, transparent);
    QCOMPARE(view->isTransparent(), transparent);
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));

    QSignalSpy finished(view, &CefWebView::loadFinished);
    view->load(m_server.url(QStringLiteral("/square")).toString());
    QVERIFY(finished.wait(kLoadTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(pixelAt(&beneath, QPoint(25, 25)), QColor(0, 0, 255), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(pixelAt(&beneath, QPoint(150, 150)), outsideTheSquare, 30000);
}

void tst_WebpaneScreen::clickReachesTheElementThere_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("clicked");
    QTest::newRow("on the button") << QPoint(60, 40) << QStringLiteral("button");
    QTest::newRow("beside it") << QPoint(300, 200) << QStringLiteral("HTML");
}

void tst_WebpaneScreen::clickReachesTheElementThere()
{
    QFETCH(QPoint, position);
    QFETCH(QString, clicked);
    CefWebViewOsr view;
    view.resize(400, 300);
    auto *bridge = new RecordingBridge;
    view.setup(bridge);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy finished(&view, &CefWebView::loadFinished);
    view.load(m_server.url(QStringLiteral("/button")).toString());
    QVERIFY(finished.wait(kLoadTimeoutMs));
    // The page must be drawn before input can find its elements.
    QTRY_VERIFY_WITH_TIMEOUT(!view.grab().toImage().isNull(), 30000);

    QSignalSpy titles(&view, &CefWebView::titleChanged);
    QTRY_VERIFY_WITH_TIMEOUT((view.clickPos(position.x(), position.y()),
                              !titles.isEmpty() && titles.last().value(0).toString() == clicked),
                             30000);
}

QTEST_MAIN(tst_WebpaneScreen)
#include "tst_webpanescreen.moc"
