#include "clientcontext.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "modules/cef-web-adapter/cef_client_web_adapter.h"
#include "uisupport.h"
#include "view/headview/dragheaderbar.h"
#include "view/headview/headerbarcontainer.h"
#include "view/mainwindow.h"
#include "view/schedulepage.h"

#include <cefmanager.h>

#include <QScreen>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

// The schedule page as a window on a real (virtual) screen of 1920 x 1080.
class tst_SchedulePageWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void largeScreenShowsThePage();
    void titleStripHandsPressesToThePage();

private:
    LoopbackContext m_loopback;
    std::unique_ptr<SchedulePage> m_page;
};

void tst_SchedulePageWindow::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QVERIFY(QGuiApplication::primaryScreen()->size().width() >= 1080);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    // A strip along the page's top that names the point it was clicked at.
    m_loopback.server().route(
            QStringLiteral("/start"),
            200,
            "<!DOCTYPE html><html><body style='margin:0'>"
            "<div id='strip' style='height:40px;width:100%'></div><script>"
            "document.getElementById('strip').onclick ="
            " function(e) { document.title = 'clicked ' + e.clientX + ' ' + e.clientY; };"
            "document.title = 'ready';</script></body></html>",
            "text/html");
    ClientContext *context = m_loopback.reset();
    context->setParameter(QStringLiteral("startPageUrl"),
                          m_loopback.server().url(QStringLiteral("/start")).toString());
}

void tst_SchedulePageWindow::cleanup()
{
    m_page.reset();
    delete MainWindow::mainWindow;
}

void tst_SchedulePageWindow::largeScreenShowsThePage()
{
    LogCapture log;
    m_page = std::make_unique<SchedulePage>();
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    QVERIFY(!log.contains(QStringLiteral("displayResolutionNotMatch")));
    QVERIFY(m_page->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(m_page->size(), QSize(1080, 650));
    QCOMPARE(m_page->windowTitle(), QStringLiteral("Nimbo"));
    auto *strip = m_page->findChild<HeaderbarContainer *>();
    QVERIFY(strip);
    QCOMPARE(strip->geometry(), QRect(0, 0, 1080, 28));
    QCOMPARE(m_page->findChild<DragHeaderBar *>()->width(), 1080);
    // Centred on the screen's work area.
    const QRect area = m_page->screen()->availableGeometry();
    QTRY_VERIFY(qAbs(m_page->geometry().center().x() - area.center().x()) <= 1);
}

void tst_SchedulePageWindow::titleStripHandsPressesToThePage()
{
    m_page = std::make_unique<SchedulePage>();
    QSignalSpy titles(m_page.get(), &CefWebView::titleChanged);
    QSignalSpy loaded(m_page->webAdapter(), &CefWebAdapter::signal_loadSuccess);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!titles.isEmpty() && titles.last().value(0) == "ready", 60000);

    // A press on the title bar's empty part, as the window system delivers it.
    QTest::mouseClick(m_page->windowHandle(), Qt::LeftButton, {}, QPoint(300, 10));
    QTRY_VERIFY_WITH_TIMEOUT(!titles.isEmpty() && titles.last().value(0) == "clicked 300 10",
                             60000);
}

QTEST_MAIN(tst_SchedulePageWindow)
#include "tst_schedulepagewindow.moc"
