#include "httpserver.h"
#include "webpagesupport.h"

#include "adapter/docadapter/webslidejsapi.h"
#include "modules/cef-web-adapter/cefwebadapter.h"

#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QtTest>

#include <functional>
#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kBrowserWaitMs = 60000;
const QString kController = QStringLiteral("window.playbackController");
const QString kSlideApi = QStringLiteral("window.slideAPI");

using Script = std::function<QString(const WebSlideJsApi &)>;

// A playback controller page of 4 slides, 3 steps each. It can be made to
// play a transition, to hand turns to its own click handler, or to lose its
// place once (the next step then throws).
const char kControllerPage[] = R"HTML(<!DOCTYPE html>
<html><head><title>Controller</title></head><body><script>
var page = { slide: 0, step: 0, transition: false, lost: false, clicks: [], states: [] };
function at(slide, step) {
  page.slide = slide; page.step = step;
  window.currentSlideIndex = slide; window.currentSlideStep = step;
}
at(0, 0);
window.slidesCount = 4;
window.currentSlideStepMax = 2;
window.playbackController = {
  playbackState: function () { return page.transition ? 'playingTransition' : 'playing'; },
  gotoFirstSlide: function () { at(0, 0); },
  gotoLastSlide: function () { at(3, 0); },
  gotoNextStep: function () {
    if (page.lost) { page.lost = false; page.slide = -1; throw new Error('lost'); }
    if (page.step < 2) at(page.slide, page.step + 1); else at(page.slide + 1, 0);
  },
  gotoPreviousStep: function () {
    if (page.step > 0) at(page.slide, page.step - 1); else at(page.slide - 1, 2);
  },
  gotoSlide: function (slide, step) { at(slide, step === undefined ? 0 : step); },
  currentSlideIndex: function () { return page.slide; },
  currentSlide: function () {
    return { animationSteps: function () { return { count: function () { return 3; } }; } };
  }
};
window.gotoSlide = function (slide, step) {
  if (window.enableGotoSlide) at(slide, step);
};
window.pageStepChanged = function (state) { page.states.push(state); };
window.getJsStatusCmd = function () { return 'state-of-' + page.slide; };
window.clientGetSlideNotes = function (index) { return 'notes of ' + index; };
</script></body></html>
)HTML";

// An HTML5 slide page of 6 slides without first- and last-slide calls of its
// own, so that the scripts' fall-backs run.
const char kSlidePage[] = R"HTML(<!DOCTYPE html>
<html><head><title>Slides</title></head><body style="height:5000px"><script>
var page = { slide: 0, step: 0, scrolled: -1 };
window.currentSlideStepMax = 1;
window.slideAPI = {
  gotoSlide: function (slide, step) { page.slide = slide; page.step = step; },
  gotoNextStep: function () {
    if (page.step < 1) page.step += 1; else { page.slide += 1; page.step = 0; }
  },
  gotoPreviousStep: function () {
    if (page.step > 0) page.step -= 1; else { page.slide -= 1; page.step = 1; }
  },
  currentSlideIndex: function () { return page.slide; },
  currentSlideStep: function () { return page.step; },
  slidesCount: function () { return 6; },
  slidesInfo: function () { return JSON.stringify([{ index: 0 }, { index: 1 }]); },
  scrollTo: function (offset) { page.scrolled = offset; }
};
</script></body></html>
)HTML";

} // namespace

Q_DECLARE_METATYPE(Script)

/*
 * The page scripts for each kind of courseware page: their texts, which the
 * pages' authors rely on to the letter, and the same scripts run in the real
 * browser against a page of each kind.
 */
class tst_WebSlideJsApi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void scriptTexts_data();
    void scriptTexts();
    void pageTraits_data();
    void pageTraits();
    void interactionStateStaysOneString_data();
    void interactionStateStaysOneString();

    void controllerPageFollowsItsScripts();
    void slidePageFollowsItsScripts();

private:
    // Loads path into a fresh view; the adapter that runs scripts in it.
    CefWebAdapter *openPage(const QString &path);
    // Runs a script in the page; its value.
    QVariant run(const QString &script) { return evalInPage(m_adapter, script); }
    // "<slide>/<step>" where the fixture page stands.
    QString where() { return run(QStringLiteral("page.slide + '/' + page.step")).toString(); }

    HttpServer m_server;
    std::unique_ptr<CefWebViewOsr> m_view;
    CefWebAdapter *m_adapter = nullptr; // the view's child
};

void tst_WebSlideJsApi::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QVERIFY(m_server.listen());
    m_server.route(QStringLiteral("/controller"), 200, QByteArray(kControllerPage), "text/html");
    m_server.route(QStringLiteral("/slides"), 200, QByteArray(kSlidePage), "text/html");
}

void tst_WebSlideJsApi::init()
{
    m_view = std::make_unique<CefWebViewOsr>();
    m_view->resize(640, 360);
}

void tst_WebSlideJsApi::cleanup()
{
    m_adapter = nullptr;
    m_view.reset();
}

CefWebAdapter *tst_WebSlideJsApi::openPage(const QString &path)
{
    m_adapter = new CefWebAdapter(m_view.get(), QStringLiteral("webAdapter"));
    QSignalSpy loaded(m_adapter, &CefWebAdapter::signal_loadSuccess);
    m_adapter->load(m_server.url(path).toString());
    return loaded.wait(kBrowserWaitMs) || loaded.size() == 1 ? m_adapter : nullptr;
}

void tst_WebSlideJsApi::scriptTexts_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name,
                        const QString &objectName,
                        Script script,
                        const QString &expected) {
        QTest::newRow(name) << objectName << script << expected;
    };
    const auto turnTo = [](int page, int step, bool direct) {
        return [=](const WebSlideJsApi &api) {
            return api.toPage(page, step, direct);
        };
    };

    // Only the exact names pick a kind.
    row("name with a blank: no turns", kSlideApi + ' ', &WebSlideJsApi::toNextPage, QString());
    row("name in other letters: no turns",
        QStringLiteral("window.SlideAPI"),
        turnTo(2, 0, true),
        QString());
    row("empty name: no state", QString(), &WebSlideJsApi::getJsPenetrateCmd, QString());
    row(
            "plain page scrolls all the same",
            QStringLiteral("window.slideapi"),
            [](const WebSlideJsApi &api) { return api.scrollTo(120); },
            QStringLiteral("window.slideAPI.scrollTo(120);"));

    row("controller: first page",
        kController,
        &WebSlideJsApi::toFirstPage,
        QStringLiteral("if(window.clickToGoToSlide) {window.clickToGoToSlide('first');}else{"
                       "if(window.playbackController.playbackState() != 'playingTransition'){    "
                       "window.playbackController.gotoFirstSlide(); }}"));
    row("controller: previous page",
        kController,
        &WebSlideJsApi::toPreviousPage,
        QStringLiteral("if(window.clickToGoToSlide) {window.clickToGoToSlide('previous');}else{"
                       "if(window.playbackController.playbackState() != 'playingTransition'){   "
                       "window.playbackController.gotoPreviousStep(); }}"));
    row("controller: next page",
        kController,
        &WebSlideJsApi::toNextPage,
        QStringLiteral("if(window.clickToGoToSlide) {window.clickToGoToSlide('next');}else{"
                       "try {  if(window.playbackController.playbackState() != "
                       "'playingTransition') {     window.playbackController.gotoNextStep(); }} "
                       "catch (e) {  window.playbackController.gotoSlide(window.currentSlideIndex,"
                       " window.currentSlideStep);  window.playbackController.gotoNextStep();}}"));
    row("controller: last page",
        kController,
        &WebSlideJsApi::toLastPage,
        QStringLiteral("if(window.clickToGoToSlide) {window.clickToGoToSlide('last');}else{"
                       "if(window.playbackController.playbackState() != 'playingTransition'){   "
                       "window.playbackController.gotoLastSlide(); }}"));
    row("controller: teacher's turn leaves the step",
        kController,
        turnTo(1, 0, true),
        QStringLiteral("window.playbackController.gotoSlide(0)"));
    row("controller: student's turn",
        kController,
        turnTo(3, 2, false),
        QStringLiteral("window.enableGotoSlide = true;window.gotoSlide(2,2);"));
    row("controller: page 0 unchecked",
        kController,
        turnTo(0, 0, true),
        QStringLiteral("window.playbackController.gotoSlide(-1)"));
    row("controller: index data",
        kController,
        &WebSlideJsApi::getCurrentIndexData,
        QStringLiteral("window.playbackController.currentSlideIndex()+'_'+(window."
                       "playbackController.currentSlide().animationSteps().count() - 1)+'_'+"
                       "window.currentSlideStep"));
    row("controller: page and highest step",
        kController,
        &WebSlideJsApi::getPageIdAndStepCount,
        QStringLiteral("window.playbackController.currentSlideIndex()+'_'+"
                       "window.currentSlideStepMax"));
    row(
            "controller: notes",
            kController,
            [](const WebSlideJsApi &api) { return api.getSlideNotes(7); },
            QStringLiteral("window.clientGetSlideNotes('7')"));
    row("controller: no previews", kController, &WebSlideJsApi::getPreviews, QString());

    row("slides: first page",
        kSlideApi,
        &WebSlideJsApi::toFirstPage,
        QStringLiteral("if(window.slideAPI.gotoFirstSlide) {  window.slideAPI.gotoFirstSlide();} "
                       "else {   window.slideAPI.gotoSlide(0, 0);}"));
    row("slides: last page",
        kSlideApi,
        &WebSlideJsApi::toLastPage,
        QStringLiteral("if(window.slideAPI.gotoLastSlide) {  window.slideAPI.gotoLastSlide();} "
                       "else {   window.slideAPI.gotoSlide(window.slideAPI.slidesCount() - 1, "
                       "0);}"));
    row("slides: teacher's turn",
        kSlideApi,
        turnTo(5, 1, true),
        QStringLiteral("window.slideAPI.gotoSlide(4, 1)"));
    row("slides: student's turn the same",
        kSlideApi,
        turnTo(5, 1, false),
        QStringLiteral("window.slideAPI.gotoSlide(4, 1)"));
    row("slides: page 0 unchecked",
        kSlideApi,
        turnTo(0, 3, false),
        QStringLiteral("window.slideAPI.gotoSlide(-1, 3)"));
    row("slides: index data without steps",
        kSlideApi,
        &WebSlideJsApi::getCurrentIndexData,
        QStringLiteral("window.slideAPI.currentSlideIndex()+'_ _ '"));
    row("slides: previews",
        kSlideApi,
        &WebSlideJsApi::getPreviews,
        QStringLiteral("if(typeof window.slideAPI.slidesInfo == 'function'){  "
                       "window.slideAPI.slidesInfo();}"));
    row(
            "slides: no interaction state",
            kSlideApi,
            [](const WebSlideJsApi &api) { return api.setJsPenetrateCmd(QStringLiteral("s")); },
            QString());
    row(
            "slides: no notes",
            kSlideApi,
            [](const WebSlideJsApi &api) { return api.getSlideNotes(1); },
            QString());
}

void tst_WebSlideJsApi::scriptTexts()
{
    QFETCH(QString, objectName);
    QFETCH(Script, script);
    QFETCH(QString, expected);
    const std::unique_ptr<WebSlideJsApi> api(WebSlideJsApi::create(objectName));
    QCOMPARE(script(*api), expected);
}

void tst_WebSlideJsApi::pageTraits_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("kept"); // the object name the scripts address
    QTest::addColumn<bool>("lazy");
    QTest::addColumn<bool>("replaysClicks");

    QTest::newRow("controller") << kController << kController << false << true;
    QTest::newRow("slides") << kSlideApi << kSlideApi << true << false;
    QTest::newRow("neither") << QStringLiteral("window.other") << QString() << false << true;
}

void tst_WebSlideJsApi::pageTraits()
{
    QFETCH(QString, objectName);
    QFETCH(QString, kept);
    QFETCH(bool, lazy);
    QFETCH(bool, replaysClicks);
    const std::unique_ptr<WebSlideJsApi> api(WebSlideJsApi::create(objectName));
    QCOMPARE(api->objectName(), kept);
    QCOMPARE(api->isLazyLoad(), lazy);
    QCOMPARE(api->useMouseSimulatedEvent(), replaysClicks);
}

void tst_WebSlideJsApi::interactionStateStaysOneString_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("single quote") << QStringLiteral("it's ');alert(1);('");
    QTest::newRow("backslash") << QStringLiteral("a\\'b\\");
    QTest::newRow("line breaks") << QStringLiteral("one\ntwo\r\nthree");
    QTest::newRow("script end") << QStringLiteral("</script><b>\"x\"</b>");
}

void tst_WebSlideJsApi::interactionStateStaysOneString()
{
    QFETCH(QString, state);
    QVERIFY(openPage(QStringLiteral("/controller")));
    run(WebPPTJsApi().setJsPenetrateCmd(state));
    QCOMPARE(run(QStringLiteral("page.states.length")).toInt(), 1);
    QCOMPARE(run(QStringLiteral("page.states[0]")).toString(), state);
}

void tst_WebSlideJsApi::controllerPageFollowsItsScripts()
{
    QVERIFY(openPage(QStringLiteral("/controller")));
    const std::unique_ptr<WebSlideJsApi> api(WebSlideJsApi::create(kController));
    run(api->toNextPage());
    run(api->toNextPage());
    QCOMPARE(where(), QStringLiteral("0/2"));
    QCOMPARE(run(api->getCurrentIndexData()).toString(), QStringLiteral("0_2_2"));
    run(api->toNextPage());
    QCOMPARE(run(api->getCurrentPageIndex()).toInt(), 1);
    run(api->toPreviousPage());
    QCOMPARE(where(), QStringLiteral("0/2"));
    run(api->toLastPage());
    QCOMPARE(run(api->getPageIdAndStepCount()).toString(), QStringLiteral("3_2"));
    run(api->toFirstPage());
    QCOMPARE(where(), QStringLiteral("0/0"));
    run(api->toPage(3, 1, false));
    QCOMPARE(where(), QStringLiteral("2/1"));
    QCOMPARE(run(api->getCurrentStepIndex()).toInt(), 1);
    run(api->toPage(2, 1, true));
    QCOMPARE(where(), QStringLiteral("1/0"));
    QCOMPARE(run(api->getPageCount()).toInt(), 4);
    QCOMPARE(run(api->getSlideNotes(2)).toString(), QStringLiteral("notes of 2"));
    QCOMPARE(run(api->getJsPenetrateCmd()).toString(), QStringLiteral("state-of-1"));
    const QString state = QStringLiteral("picked 'b'\n\\ok");
    run(api->setJsPenetrateCmd(state));
    QCOMPARE(run(QStringLiteral("page.states[0]")).toString(), state);

    // A controller that lost its place is put back and stepped on.
    run(QStringLiteral("page.lost = true"));
    run(api->toNextPage());
    QCOMPARE(where(), QStringLiteral("1/1"));
    // No turn while a transition plays.
    run(QStringLiteral("page.transition = true"));
    run(api->toLastPage());
    QCOMPARE(where(), QStringLiteral("1/1"));
    // The page's own click handler takes the turns when it has one.
    run(QStringLiteral("window.clickToGoToSlide = function (w) { page.clicks.push(w); }"));
    run(api->toNextPage());
    run(api->toFirstPage());
    QCOMPARE(run(QStringLiteral("page.clicks.join(',')")).toString(), QStringLiteral("next,first"));
}

void tst_WebSlideJsApi::slidePageFollowsItsScripts()
{
    QVERIFY(openPage(QStringLiteral("/slides")));
    const std::unique_ptr<WebSlideJsApi> api(WebSlideJsApi::create(kSlideApi));
    run(api->toLastPage());
    QCOMPARE(where(), QStringLiteral("5/0"));
    run(api->toPreviousPage());
    QCOMPARE(where(), QStringLiteral("4/1"));
    QCOMPARE(run(api->getCurrentStepIndex()).toInt(), 1);
    run(api->toFirstPage());
    run(api->toNextPage());
    QCOMPARE(where(), QStringLiteral("0/1"));
    run(api->toPage(3, 1, true));
    QCOMPARE(run(api->getCurrentIndexData()).toString(), QStringLiteral("2_ _ "));
    QCOMPARE(run(api->getPageIdAndStepCount()).toString(), QStringLiteral("2_1"));
    QCOMPARE(run(api->getCurrentPageIndex()).toInt(), 2);
    QCOMPARE(run(api->getPageCount()).toInt(), 6);
    QCOMPARE(run(api->getPreviews()).toString(), QStringLiteral(R"([{"index":0},{"index":1}])"));
    // Scrolling is the one script a page of no known kind gets.
    const std::unique_ptr<WebSlideJsApi> plain(WebSlideJsApi::create(QString()));
    run(plain->scrollTo(120));
    QCOMPARE(run(QStringLiteral("page.scrolled")).toInt(), 120);
}

QTEST_MAIN(tst_WebSlideJsApi)
#include "tst_webslidejsapi.moc"
