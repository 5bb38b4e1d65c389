#include "logcapture.h"
#include "scrollingpage.h"
#include "view/pagecontrol/pagesscrollbar.h"
#include "view/pagecontrol/scrollbarframe.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

namespace {

const QString kDoc = QStringLiteral("d1");

} // namespace

// A long page's scroll bar in its frame, over a page that scrolls and
// reports back.
class tst_PagesScrollBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void stepsFollowTheFrame();
    void rangeAndFrameFollowTheContent_data();
    void rangeAndFrameFollowTheContent();
    void scrollingAsksThePageOnce();
    void quietPageIsAnnouncedOnce();
    void backToTop();
    void canvasHeightIsRelayed();
    void unattachedBarOnlyLogs();

private:
    // The frame (frameHeight high) holding an attached bar over m_page.
    void attach(int frameHeight = 600);

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ScrollingPage> m_page;
    ScrollBarFrame *m_frame = nullptr;
    QSharedPointer<SlideScrollBar> m_bar;
};

void tst_PagesScrollBar::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 800);
    m_page = std::make_unique<ScrollingPage>(kDoc, 1000);
    m_frame = new ScrollBarFrame(m_window.get());
    m_bar = SlideScrollBar::share(new PagesScrollBar(kDoc, m_frame));
    m_bar->setup();
    m_bar->setScrollBarFrame(m_frame);
    m_bar->setSlideAdapter(m_page.get());
}

void tst_PagesScrollBar::cleanup()
{
    m_bar.reset();
    m_window.reset();
    m_page.reset();
}

void tst_PagesScrollBar::attach(int frameHeight)
{
    m_frame->setFixedSize(12, frameHeight);
    m_bar->attach();
    m_frame->setScrollBar(m_bar);
}

void tst_PagesScrollBar::stepsFollowTheFrame()
{
    attach(95);
    QCOMPARE(m_bar->pageStep(), 95);
    QCOMPARE(m_bar->singleStep(), 9);
    QCOMPARE(m_bar->parentWidget(), m_frame);
    QVERIFY(m_bar->styleSheet().contains(QStringLiteral("QScrollBar")));
}

void tst_PagesScrollBar::rangeAndFrameFollowTheContent_data()
{
    QTest::addColumn<int>("docType");
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("frameShown");
    // The frame starts shown with a maximum of 77.
    QTest::newRow("taller pdf") << int(DocType::SlideKind_Pdf) << 1000 << 400 << true;
    QTest::newRow("taller word") << int(DocType::SlideKind_Word) << 1000 << 400 << true;
    QTest::newRow("taller questions") << int(DocType::SlideKind_Question) << 1000 << 400 << true;
    QTest::newRow("as high") << int(DocType::SlideKind_Pdf) << 600 << 0 << false;
    QTest::newRow("lower") << int(DocType::SlideKind_Pdf) << 400 << 77 << true;
    QTest::newRow("no height yet") << int(DocType::SlideKind_Pdf) << 0 << 77 << true;
    QTest::newRow("taller slides") << int(DocType::WebPage) << 1000 << 400 << false;
}

void tst_PagesScrollBar::rangeAndFrameFollowTheContent()
{
    QFETCH(int, docType);
    QFETCH(int, contentHeight);
    QFETCH(int, maximum);
    QFETCH(bool, frameShown);
    m_page = std::make_unique<ScrollingPage>(kDoc, contentHeight, docType);
    m_bar->setSlideAdapter(m_page.get());
    m_frame->show();
    m_bar->setMaximum(77);
    attach();
    m_page->scrolls.clear();

    m_frame->adjustSingleStepLen();

    QCOMPARE(m_bar->maximum(), maximum);
    QCOMPARE(!m_frame->isHidden(), frameShown);
    // Adapting the range never scrolls the page.
    QCOMPARE(m_page->scrolls, QList<int>());
}

void tst_PagesScrollBar::scrollingAsksThePageOnce()
{
    attach();
    QSignalSpy offsets(m_frame, &ScrollBarFrame::signal_updateScribbleScrollOffset);

    // Up at the top goes nowhere.
    m_frame->scroll(1);
    QCOMPARE(m_page->scrolls, QList<int>());

    m_frame->scroll(-2);
    QCOMPARE(m_page->scrolls, QList<int>({120}));
    QCOMPARE(m_bar->value(), 120);
    QCOMPARE(offsets.count(), 1);
    QCOMPARE(offsets.first(), QVariantList({kDoc, 120}));
    // Far past the end stops at the maximum.
    m_frame->scroll(-100);
    QCOMPARE(m_page->scrolls, QList<int>({120, 400}));

    // Dragging scrolls the page; the page's own report is not sent back.
    m_bar->setValue(250);
    QCOMPARE(m_page->scrolls, QList<int>({120, 400, 250}));
    Q_EMIT m_page->signal_updateScrollOffset(250);
    QCOMPARE(m_page->scrolls.size(), 3);
    QCOMPARE(offsets.count(), 3);
}

void tst_PagesScrollBar::quietPageIsAnnouncedOnce()
{
    attach();
    auto *pages = static_cast<PagesScrollBar *>(m_bar.data());
    const int delayMs = 300;
    pages->setAnnounceDelayMs(delayMs);
    QSignalSpy scrolled(pages, &PagesScrollBar::signal_slidePageScrolled);
    m_page->page = 3;

    // A scroll in several reports: one announcement, a quiet time after the
    // last, with the position of that moment.
    m_page->scrollTo(100);
    m_page->scrollTo(200);
    QElapsedTimer sinceLast;
    sinceLast.start();
    m_page->scrollTo(250);
    QCOMPARE(scrolled.count(), 0);
    QTRY_COMPARE(scrolled.count(), 1);
    // A coarse timer may fire up to 5 % early.
    QVERIFY(sinceLast.elapsed() >= delayMs * 95 / 100);
    QCOMPARE(scrolled.first(), QVariantList({kDoc, 3, 0.25}));

    // The next scroll is the next announcement: nothing else was pending.
    m_page->scrollTo(300);
    QTRY_COMPARE(scrolled.count(), 2);
    QCOMPARE(scrolled.last(), QVariantList({kDoc, 3, 0.3}));
}

void tst_PagesScrollBar::backToTop()
{
    QSignalSpy scrolled(static_cast<PagesScrollBar *>(m_bar.data()),
                        &PagesScrollBar::signal_slidePageScrolled);
    // Hidden: nothing.
    m_bar->attach();
    m_bar->scrollToTop();
    QCOMPARE(m_page->scrolls, QList<int>());

    attach();
    m_window->show();
    QVERIFY(m_bar->isVisible());
    m_page->page = 2;
    m_bar->scrollToTop();
    QCOMPARE(m_page->scrolls, QList<int>({0}));
    QCOMPARE(scrolled.count(), 1);
    QCOMPARE(scrolled.first(), QVariantList({kDoc, 2, 0.0}));
}

void tst_PagesScrollBar::canvasHeightIsRelayed()
{
    attach();
    QSignalSpy areas(m_frame, &ScrollBarFrame::signal_updateScribbleCanvasArea);
    Q_EMIT m_page->signal_updateScribbleCanvasArea(1800);
    Q_EMIT m_page->signal_updateScribbleCanvasArea();
    QCOMPARE(areas.count(), 2);
    QCOMPARE(areas.at(0), QVariantList({kDoc, 0, 1800}));
    QCOMPARE(areas.at(1), QVariantList({kDoc, 0, 1000}));
}

void tst_PagesScrollBar::unattachedBarOnlyLogs()
{
    m_frame->setScrollBar(m_bar);
    QSignalSpy scrolled(static_cast<PagesScrollBar *>(m_bar.data()),
                        &PagesScrollBar::signal_slidePageScrolled);
    LogCapture log;
    m_bar->setMaximum(500);
    m_frame->scroll(-1);
    m_bar->scrollTo(30);
    m_bar->scrollToTop();
    m_bar->sendScrollMessage();
    Q_EMIT m_page->signal_updateScrollOffset(80);
    m_frame->adjustSingleStepLen();

    QCOMPARE(m_page->scrolls, QList<int>({}));
    QCOMPARE(m_bar->lastOffset(), 0);
    for (const char *operation : {"scroll",
                                  "scrollTo",
                                  "scrollToTop",
                                  "sendScrollMessage",
                                  "updateScrollOffset",
                                  "adjustSingleStepLen"})
        QVERIFY2(log.contains(QStringLiteral("waring unattached scroll bar received message. %1")
                                      .arg(QLatin1String(operation))),
                 operation);
    QCOMPARE(scrolled.count(), 0);

    // A frame without a bar ignores the whiteboard.
    m_frame->resetScrollBar();
    QVERIFY(!m_frame->scrollBar());
    m_frame->scroll(1);
    m_frame->adjustSingleStepLen();
}

QTEST_MAIN(tst_PagesScrollBar)
#include "tst_pagesscrollbar.moc"
