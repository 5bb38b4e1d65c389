#include "httpserver.h"
#include "logcapture.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "view/common/basedragosrpageview.h"
#include "view/common/circlewidget.h"

#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QPushButton>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

class RecordingAdapter : public CefWebAdapter
{
public:
    using CefWebAdapter::CefWebAdapter;
    QStringList loaded;

    void load(const QString &url) override
    {
        loaded.append(url);
        CefWebAdapter::load(url);
    }
};

class PageView : public BaseDragOsrPageView
{
public:
    using BaseDragOsrPageView::BaseDragOsrPageView;
    bool makesOwnAdapter = false;
    RecordingAdapter *ownAdapter = nullptr;
    int *beforeCloseCalls = nullptr;

protected:
    void addSelfAdapter() override
    {
        if (!makesOwnAdapter)
            return;
        ownAdapter = new RecordingAdapter(webView(), QStringLiteral("webAdapter"));
        setWebAdapter(ownAdapter);
    }
    void doBeforeClose() override
    {
        if (beforeCloseCalls)
            ++*beforeCloseCalls;
    }
};

PageView *makeSetUpView(bool ownAdapter)
{
    auto *view = new PageView;
    view->makesOwnAdapter = ownAdapter;
    view->setup(400, 300, QStringLiteral("Roll call"), nullptr, QStringLiteral("rollCallView"));
    return view;
}

QPushButton *closeButtonOf(QWidget *window)
{
    return window->findChild<QPushButton *>(QStringLiteral("dragFrameCloseButton"));
}

} // namespace

class tst_BaseDragOsrPageView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadUrlWithoutSetupIsRefused();
    void setupBuildsTheWindow_data();
    void setupBuildsTheWindow();
    void failedLoadOffersCloseAndRetryReloads();
    void pageResizeRequestResizesTheWindow();
    void closeWaitsForTheBrowserView_data();
    void closeWaitsForTheBrowserView();
    void resetWithoutBridgeDoesNothing();

private:
    HttpServer m_server;
    QString m_pageUrl;
};

void tst_BaseDragOsrPageView::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QVERIFY(m_server.listen());
    m_server.route(QStringLiteral("/rollcall"),
                   200,
                   "<!DOCTYPE html><html><body>roll call</body></html>",
                   "text/html");
    m_pageUrl = m_server.url(QStringLiteral("/rollcall?class=7")).toString();
}

void tst_BaseDragOsrPageView::loadUrlWithoutSetupIsRefused()
{
    PageView view;
    LogCapture log;
    view.loadUrl(m_pageUrl);
    QCOMPARE(log.count(QStringLiteral("BaseDragOsrPageView-loadUrl-not-init")), 1);
    QVERIFY(!view.isVisible());
}

void tst_BaseDragOsrPageView::setupBuildsTheWindow_data()
{
    QTest::addColumn<bool>("ownAdapter");
    QTest::newRow("default bridge") << false;
    QTest::newRow("subclass bridge") << true;
}

void tst_BaseDragOsrPageView::setupBuildsTheWindow()
{
    QFETCH(bool, ownAdapter);
    std::unique_ptr<PageView> view(makeSetUpView(ownAdapter));

    QCOMPARE(view->size(), QSize(400, 300));
    QCOMPARE(view->minimumSize(), view->maximumSize());
    QCOMPARE(view->objectName(), QStringLiteral("rollCallView"));
    QCOMPARE(view->windowTitle(), QStringLiteral("Roll call"));
    QVERIFY(view->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(view->webView());
    QVERIFY(view->webAdapter());
    if (ownAdapter)
        QCOMPARE(view->webAdapter(), view->ownAdapter);
    QCOMPARE(view->webAdapter()->view(), view->webView());
    QCOMPARE(view->webView()->api_adapter(), view->webAdapter());
    QCOMPARE(view->webAdapter()->jsObjectName(), QStringLiteral("webAdapter"));
    QVERIFY(view->loadingAnimation()->isCircling());
    QVERIFY(!closeButtonOf(view.get())->isVisibleTo(view.get()));
}

void tst_BaseDragOsrPageView::failedLoadOffersCloseAndRetryReloads()
{
    std::unique_ptr<PageView> view(makeSetUpView(true));
    QSignalSpy failed(view->webAdapter(), &CefWebAdapter::signal_loadFailed);

    view->loadUrl(m_pageUrl);
    QVERIFY(view->isVisible());
    // The browser's verdict, given here rather than left to the view.
    emit view->webView()->loadFinished(false);
    QCOMPARE(failed.count(), 1);
    QVERIFY(closeButtonOf(view.get())->isVisibleTo(view.get()));
    QVERIFY(!view->loadingAnimation()->isCircling());

    view->webAdapter()->retry();
    QCOMPARE(view->ownAdapter->loaded, QStringList({m_pageUrl, m_pageUrl}));
    QVERIFY(view->loadingAnimation()->isCircling());
    emit view->webView()->loadFinished(false);
    QCOMPARE(failed.count(), 2);
}

void tst_BaseDragOsrPageView::pageResizeRequestResizesTheWindow()
{
    std::unique_ptr<PageView> view(makeSetUpView(false));
    view->webAdapter()->resizeWindow(500, 350);

    QCOMPARE(view->size(), QSize(500, 350));
    QCOMPARE(view->minimumSize(), view->maximumSize());
    QCOMPARE(view->contentFrame()->geometry(), QRect(1, 1, 498, 348));
    QCOMPARE(view->headerBar()->width(), 498);
    QCOMPARE(closeButtonOf(view.get())->geometry().right(), view->headerBar()->width() - 13);
}

void tst_BaseDragOsrPageView::closeWaitsForTheBrowserView_data()
{
    QTest::addColumn<bool>("byReset");
    QTest::newRow("close") << false;
    QTest::newRow("reset") << true;
}

void tst_BaseDragOsrPageView::closeWaitsForTheBrowserView()
{
    QFETCH(bool, byReset);
    PageView *view = makeSetUpView(false);
    int beforeCloseCalls = 0;
    view->beforeCloseCalls = &beforeCloseCalls;
    QPointer<PageView> guard(view);
    QSignalSpy viewClosed(view, &BaseDragOsrPageView::signal_viewClose);
    // A close arriving after the handled one must not repeat it.
    connect(view, &BaseDragOsrPageView::signal_viewClose, view, [view] {
        QMetaObject::invokeMethod(view, &QWidget::close, Qt::QueuedConnection);
    });
    view->loadUrl(m_pageUrl);

    if (byReset)
        view->reset();
    else
        QVERIFY(!view->close());
    QVERIFY(view->isVisible());
    QVERIFY(view->webView()->is_closing());
    QCOMPARE(viewClosed.count(), 0);
    QCOMPARE(beforeCloseCalls, 0);

    QTRY_VERIFY(guard.isNull());
    QCOMPARE(viewClosed.count(), 1);
    QCOMPARE(beforeCloseCalls, 1);
}

void tst_BaseDragOsrPageView::resetWithoutBridgeDoesNothing()
{
    PageView view;
    view.show();
    view.reset();
    QVERIFY(view.isVisible());
}

QTEST_MAIN(tst_BaseDragOsrPageView)
#include "tst_basedragosrpageview.moc"
