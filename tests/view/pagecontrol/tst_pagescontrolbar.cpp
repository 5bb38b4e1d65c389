#include "adapter/docadapter/slideadapter.h"
#include "analyticstap.h"
#include "clientcontext.h"
#include "docmanager/view/cefcoursewarepreviewframe.h"
#include "docmanager/view/coursewarenotesframe.h"
#include "httpserver.h"
#include "logcapture.h"
#include "mainfunctions.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "utils/utility.h"
#include "view/pagecontrol/lupagecontrolbar.h"
#include "view/pagecontrol/slidetopcontrolbar.h"
#include "webpagesupport.h"

#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;
const QString kContainer = QStringLiteral("c1");
const QString kSorterPath = QStringLiteral("/sorter");
// The slide sorter page: it keeps the page the client shows it.
const char kSorterPage[] = "<!DOCTYPE html><html><body><script>"
                           "window.changPreviewPage = function (p) { window.shownPage = p; };"
                           "</script></body></html>";

// A converted presentation as the web courseware player opens it: it
// answers its page count, notes and address, and has a slide sorter and
// notes to offer. It keeps what the bars asked of it.
class Presentation : public SlideAdapter
{
    Q_OBJECT

public:
    Presentation()
        : SlideAdapter(QStringLiteral("doc"))
    {}

    int pageCount = 12;
    QString notes = QStringLiteral("Say <b>hello</b>");
    QStringList calls;

    int getPageCount() const override { return pageCount; }
    QString getOpenFinalDocUrl() const override
    {
        return QStringLiteral("https://cdn.example/deck/index.html?type=thum&a=1");
    }
    QString getSlideNotes() const override
    {
        const_cast<Presentation *>(this)->calls << QStringLiteral("notes");
        return notes;
    }
    int getDocType() const override { return DocType::WebPage; }
    bool toFirstPage() override { return record(QStringLiteral("first")); }
    bool toPreviousPage() override { return record(QStringLiteral("previous")); }
    bool toNextPage() override { return record(QStringLiteral("next")); }
    bool toLastPage() override { return record(QStringLiteral("last")); }
    bool toPage(int page, int step) override
    {
        return record(QStringLiteral("page %1 %2").arg(page).arg(step));
    }
    void refresh() override { calls << QStringLiteral("refresh"); }

Q_SIGNALS:
    void signal_previewSupport();
    void signal_notesSupport();
    void signal_updateNotes(const QString &notes);
    void signal_retry();

private:
    bool record(const QString &call)
    {
        calls << call;
        return true;
    }
};

} // namespace

// The page bars over a presentation, with the real slide sorter and notes
// windows.
class tst_PagesControlBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pageIndexIsKeptInRange_data();
    void pageIndexIsKeptInRange();
    void repeatedPagesAndUnknownCount();
    void pagesFromElsewhere();
    void pageCountAnswersAnnounceNothing();
    void pageField_data();
    void pageField();
    void keysWorkFromAnywhereButEnd();
    void supportWidensTheBar();
    void slideSorterFollowsThePage();
    void notesFollowThePage();
    void detachClosesBothWindows();
    void teacherBarWaitsForRestoredDocuments();
    void topBarRefreshes();
    void everyButtonShowsWhatItIs();

private:
    // A bar set up over m_adapter, opened with its page count.
    LuPageControlBar *openedBar();

    AnalyticsTap m_analytics;
    HttpServer m_server;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<Presentation> m_adapter;
};

void tst_PagesControlBar::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_analytics.start());
    QVERIFY(m_server.listen());
    m_server.route(kSorterPath, 200, kSorterPage, "text/html");
}

void tst_PagesControlBar::cleanupTestCase()
{
    m_analytics.stop();
}

void tst_PagesControlBar::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("coursewarePreview"),
                            m_server.url(kSorterPath).toString());
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_adapter = std::make_unique<Presentation>();
    m_analytics.clear();
}

void tst_PagesControlBar::cleanup()
{
    m_window.reset();
    m_adapter.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

LuPageControlBar *tst_PagesControlBar::openedBar()
{
    auto *bar = new LuPageControlBar(kContainer, m_window.get());
    bar->hide();
    bar->setup();
    bar->setSlideAdapter(m_adapter.get());
    Q_EMIT m_adapter->signal_slideOpened(true);
    return bar;
}

void tst_PagesControlBar::pageIndexIsKeptInRange_data()
{
    QTest::addColumn<int>("pageIndex");
    QTest::addColumn<int>("shown");
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("first") << 1 << 1;
    QTest::newRow("negative") << -5 << 1;
    QTest::newRow("inside") << 7 << 7;
    QTest::newRow("last") << 12 << 12;
    QTest::newRow("above the count") << 40 << 12;
}

void tst_PagesControlBar::pageIndexIsKeptInRange()
{
    QFETCH(int, pageIndex);
    QFETCH(int, shown);
    LuPageControlBar *bar = openedBar();
    bar->updateSlidePageIndex(3, 0);
    QSignalSpy flipped(bar, &PagesControlBar::signal_slidePageFlipped);
    QSignalSpy changed(bar, &PagesControlBar::signal_slidePageChange);

    bar->updateSlidePageIndex(pageIndex, 2, true);

    QCOMPARE(bar->currentPage(), shown);
    QCOMPARE(bar->findChild<QLineEdit *>(QStringLiteral("pageEdit"))->text(),
             QString::number(shown));
    QCOMPARE(bar->findChild<QPushButton *>(QStringLiteral("indexPage"))->text(),
             QStringLiteral("12"));
    QCOMPARE(flipped.count(), 1);
    QCOMPARE(flipped.first(), QVariantList({kContainer, shown, 2}));
    QCOMPARE(changed.count(), 1);
}

void tst_PagesControlBar::repeatedPagesAndUnknownCount()
{
    m_adapter->pageCount = 3;
    LuPageControlBar *bar = openedBar();
    QVERIFY(bar->isVisible() || !m_window->isVisible());
    QSignalSpy flipped(bar, &PagesControlBar::signal_slidePageFlipped);
    bar->updateSlidePageIndex(2, 0, true);
    bar->updateSlidePageIndex(2, 0, true);
    QCOMPARE(flipped.count(), 2);

    // A document without pages: the bar stays away and a repeated page is
    // not announced again.
    m_adapter->pageCount = 0;
    auto *empty = new LuPageControlBar(QStringLiteral("c2"), m_window.get());
    empty->setup();
    empty->setSlideAdapter(m_adapter.get());
    Q_EMIT m_adapter->signal_slideOpened(true);
    QVERIFY(empty->isHidden());
    auto *edit = empty->findChild<QLineEdit *>(QStringLiteral("pageEdit"));
    edit->setText(QStringLiteral("kept"));
    QSignalSpy emptyFlipped(empty, &PagesControlBar::signal_slidePageFlipped);
    empty->updateSlidePageIndex(1, 0, true);
    empty->updateSlidePageIndex(1, 0, true);
    QCOMPARE(emptyFlipped.count(), 1);
    QCOMPARE(empty->findChild<QPushButton *>(QStringLiteral("indexPage"))->text(),
             QStringLiteral("0"));
    QCOMPARE(edit->text(), QStringLiteral("kept"));
}

void tst_PagesControlBar::pagesFromElsewhere()
{
    LuPageControlBar *bar = openedBar();
    QSignalSpy flipped(bar, &PagesControlBar::signal_slidePageFlipped);
    QSignalSpy changed(bar, &PagesControlBar::signal_slidePageChange);

    // A page received from the teacher's channel is shown, not sent again.
    bar->ChangeSlidePageIndexByOther(5, 1, false);
    QCOMPARE(bar->currentPage(), 5);
    QCOMPARE(bar->currentStep(), 1);
    QCOMPARE(flipped.count(), 0);
    QCOMPARE(changed.count(), 0);

    // The document's own turn arrives queued and is announced once.
    Q_EMIT m_adapter->signal_updateCurrentPage(6, 0);
    QCOMPARE(flipped.count(), 0);
    QTRY_COMPARE(flipped.count(), 1);
    QCOMPARE(flipped.first(), QVariantList({kContainer, 6, 0}));
    QCOMPARE(changed.count(), 1);
    Q_EMIT m_adapter->signal_updateCurrentPage(6, 0);
    QCoreApplication::processEvents();
    QCOMPARE(flipped.count(), 1);
}

// The document answers its page count again and again while it loads (and
// before the teacher's stored page comes back): the bar shows the count and
// keeps its page, and tells the class nothing.
void tst_PagesControlBar::pageCountAnswersAnnounceNothing()
{
    m_adapter->pageCount = 0;
    auto *bar = new LuPageControlBar(kContainer, m_window.get());
    bar->setup();
    bar->setSlideAdapter(m_adapter.get());
    QSignalSpy flipped(bar, &PagesControlBar::signal_slidePageFlipped);
    const auto shownCount = [bar] {
        return bar->findChild<QPushButton *>(QStringLiteral("indexPage"))->text();
    };

    bar->setPageCount(5);
    QCOMPARE(bar->currentPage(), 1);
    QCOMPARE(shownCount(), QStringLiteral("5"));
    QVERIFY(bar->isVisible() || !m_window->isVisible());
    bar->ChangeSlidePageIndexByOther(3, 0, false);
    bar->setPageCount(5);
    QCOMPARE(bar->currentPage(), 3);
    bar->setPageCount(7);
    QCOMPARE(bar->currentPage(), 3);
    QCOMPARE(shownCount(), QStringLiteral("7"));
    QCOMPARE(flipped.count(), 0);

    // Fewer pages than the one shown: the last one is shown.
    bar->setPageCount(2);
    QCOMPARE(bar->currentPage(), 2);
    QCOMPARE(flipped.count(), 0);
}

void tst_PagesControlBar::pageField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("announced");
    QTest::newRow("another page") << "9" << QStringList{"page 9 0"} << 9;
    QTest::newRow("zero") << "0" << QStringList{"page 0 0"} << 0;
    QTest::newRow("the current page") << "4" << QStringList() << -1;
    QTest::newRow("empty") << "" << QStringList() << -1;
}

void tst_PagesControlBar::pageField()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, calls);
    QFETCH(int, announced);
    LuPageControlBar *bar = openedBar();
    bar->updateSlidePageIndex(4, 0);
    m_adapter->calls.clear();
    QSignalSpy flipped(bar, &PagesControlBar::signal_slidePageFlipped);
    QSignalSpy changed(bar, &PagesControlBar::signal_slidePageChange);

    auto *edit = bar->findChild<QLineEdit *>(QStringLiteral("pageEdit"));
    edit->setText(typed);
    QTest::keyClick(edit, Qt::Key_Return);

    QCOMPARE(m_adapter->calls, calls);
    QCOMPARE(flipped.count(), announced < 0 ? 0 : 1);
    if (announced >= 0)
        QCOMPARE(flipped.first(), QVariantList({kContainer, announced, 0}));
    QCOMPARE(changed.count(), 0);
    if (announced == 0)
        QCOMPARE(bar->currentPage(), 0);
    // Nothing beyond the count turns the document.
    m_adapter->calls.clear();
    edit->setText(QString());
    QTest::keyClicks(edit, QStringLiteral("13"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("4"));
    QCOMPARE(edit->text(), QStringLiteral("13"));
    QCOMPARE(m_adapter->calls, QStringList());
}

void tst_PagesControlBar::keysWorkFromAnywhereButEnd()
{
    LuPageControlBar *bar = openedBar();
    // A widget that takes no arrow keys for itself (a line edit would).
    auto *elsewhere = new QPushButton(QStringLiteral("elsewhere"), m_window.get());
    elsewhere->move(0, 100);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    elsewhere->setFocus();
    m_adapter->calls.clear();

    for (Qt::Key key :
         {Qt::Key_Home, Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End})
        QTest::keyClick(elsewhere, key);

    QCOMPARE(m_adapter->calls, QStringList({"first", "previous", "next", "previous", "next"}));
    QVERIFY(bar->isVisible());
}

void tst_PagesControlBar::supportWidensTheBar()
{
    LuPageControlBar *bar = openedBar();
    QCOMPARE(bar->width(), 220);
    Q_EMIT m_adapter->signal_previewSupport();
    QTRY_COMPARE(bar->width(), 261);
    QVERIFY(!bar->findChild<QCheckBox *>(QStringLiteral("coursewarePreview"))->isHidden());
    QVERIFY(bar->findChild<QCheckBox *>(QStringLiteral("coursewareNote"))->isHidden());
    Q_EMIT m_adapter->signal_notesSupport();
    QTRY_COMPARE(bar->width(), 291);
    // It stays in the middle of its holder.
    QCOMPARE(bar->geometry().center().x(), m_window->rect().center().x());
}

void tst_PagesControlBar::slideSorterFollowsThePage()
{
    CefCoursewarePreviewFrame preview(nullptr);
    preview.resize(600, 200);
    LuPageControlBar *bar = openedBar();
    bar->setCoursewarePreview(&preview);
    m_window->show();
    bar->attach();
    bar->updateSlidePageIndex(3, 0);
    Q_EMIT m_adapter->signal_previewSupport();
    auto *toggle = bar->findChild<QCheckBox *>(QStringLiteral("coursewarePreview"));
    QTRY_VERIFY(toggle->isVisible());

    toggle->click();
    QVERIFY(toggle->isChecked());
    const QString expected = QStringLiteral("%1?currentUrl=%2&slidesCount=12&currentPage=3")
                                     .arg(m_server.url(kSorterPath).toString(),
                                          encodeUrl(m_adapter->getOpenFinalDocUrl()));
    QCOMPARE(preview.pageUrl(), expected);
    QVERIFY(preview.isVisible());
    QTRY_COMPARE(m_analytics.lastEvent(QStringLiteral("PCViewSlideSorter")),
                 (QMap<QString, QString>{{"Doc_type", "1"}}));
    QTRY_COMPARE_WITH_TIMEOUT(preview.webView()->url(), expected, kBrowserWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(
            evalInPage(preview.webAdapter(), QStringLiteral("document.readyState")).toString(),
            QStringLiteral("complete"),
            kBrowserWaitMs);

    // The document turns: the thumbnails follow.
    bar->updateSlidePageIndex(5, 0);
    QTRY_COMPARE_WITH_TIMEOUT(
            evalInPage(preview.webAdapter(), QStringLiteral("window.shownPage")).toInt(),
            5,
            kBrowserWaitMs);
    // A thumbnail picked in the page turns the document.
    m_adapter->calls.clear();
    evalInPage(preview.webAdapter(), QStringLiteral("webAdapter.notifyPageChanged(8), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_adapter->calls, QStringList({"page 8 0"}), kBrowserWaitMs);

    // The page closes its window: blank, hidden, the toggle unticked.
    evalInPage(preview.webAdapter(), QStringLiteral("webAdapter.closeWindow(), 1"));
    QTRY_VERIFY_WITH_TIMEOUT(!toggle->isChecked(), kBrowserWaitMs);
    QVERIFY(!preview.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(
            preview.webView()->url(), QStringLiteral("about:blank"), kBrowserWaitMs);
    QCOMPARE(preview.pageUrl(), expected);
}

void tst_PagesControlBar::notesFollowThePage()
{
    CoursewareNotesFrame notes(nullptr);
    LuPageControlBar *bar = openedBar();
    bar->setCoursewareNotes(&notes);
    m_window->show();
    bar->attach();
    Q_EMIT m_adapter->signal_notesSupport();
    auto *toggle = bar->findChild<QCheckBox *>(QStringLiteral("coursewareNote"));
    QTRY_VERIFY(toggle->isVisible());

    toggle->click();
    QVERIFY(notes.isVisible());
    // Notes are the page's text, shown as it is.
    QCOMPARE(notes.notesView()->toPlainText(), m_adapter->notes);
    QTRY_COMPARE(m_analytics.plainEvents().count(), 1);
    QCOMPARE(m_analytics.plainEvents().first().first().toString(), QStringLiteral("PCViewNote"));

    // A turn asks for the new page's notes, which arrive by signal.
    m_adapter->calls.clear();
    bar->updateSlidePageIndex(2, 0);
    QCOMPARE(m_adapter->calls, QStringList({"notes"}));
    Q_EMIT m_adapter->signal_updateNotes(QStringLiteral("page two"));
    QTRY_COMPARE(notes.notesView()->toPlainText(), QStringLiteral("page two"));

    // The toggle closes it again.
    toggle->click();
    QVERIFY(!notes.isVisible());
    QTRY_COMPARE(m_analytics.lastEvent(QStringLiteral("PCCloseNote")),
                 (QMap<QString, QString>{{"closing_method", "1"}}));
}

void tst_PagesControlBar::detachClosesBothWindows()
{
    CefCoursewarePreviewFrame preview(nullptr);
    CoursewareNotesFrame notes(nullptr);
    LuPageControlBar *bar = openedBar();
    bar->setCoursewarePreview(&preview);
    bar->setCoursewareNotes(&notes);
    m_window->show();
    bar->attach();
    Q_EMIT m_adapter->signal_previewSupport();
    Q_EMIT m_adapter->signal_notesSupport();
    QTRY_COMPARE(bar->width(), 291);
    bar->findChild<QCheckBox *>(QStringLiteral("coursewarePreview"))->click();
    bar->findChild<QCheckBox *>(QStringLiteral("coursewareNote"))->click();
    QVERIFY(preview.isVisible() && notes.isVisible());

    bar->detach();

    QVERIFY(bar->isHidden());
    QVERIFY(!preview.isVisible());
    QVERIFY(!notes.isVisible());
    for (const char *name : {"coursewarePreview", "coursewareNote"})
        QVERIFY(!bar->findChild<QCheckBox *>(QLatin1String(name))->isChecked());
}

void tst_PagesControlBar::teacherBarWaitsForRestoredDocuments()
{
    User teacher(QStringLiteral(R"({"id":"t1","name":"Tea","type":"teacher"})"));
    m_context->currentUser = &teacher;
    LuPageControlBar *bar = openedBar();
    QVERIFY(!bar->isEnabled());
    Q_EMIT NotificationCenter::instance()->signal_enable_user_operate(true);
    QVERIFY(bar->isEnabled());
    Q_EMIT NotificationCenter::instance()->signal_enable_user_operate(false);
    QVERIFY(!bar->isEnabled());
    delete bar;
    m_context->currentUser = nullptr;

    // Anyone else's bar is enabled from the start.
    QVERIFY(openedBar()->isEnabled());
}

void tst_PagesControlBar::topBarRefreshes()
{
    LogCapture log;
    SlideTopControlBar bar(kContainer, m_window.get());
    auto *refresh = bar.findChild<QPushButton *>(QStringLiteral("refresh"));
    QVERIFY(refresh);
    refresh->click();
    QVERIFY(log.contains(QStringLiteral("SlideTopControlBar::slot_btnRefresh()")));
    QVERIFY(!log.contains(QStringLiteral("SlideTopControlBar::slot_btnClose")));

    bar.setSlideAdapter(m_adapter.get());
    refresh->click();
    Q_EMIT m_adapter->signal_retry();
    QCOMPARE(m_adapter->calls, QStringList({"refresh", "refresh"}));
    QVERIFY(refresh->styleSheet().contains(QStringLiteral(":/icon/lu_images/sliderefresh")));
    QCOMPARE(refresh->toolTip(), QStringLiteral("Refresh"));
}

// Drawn with the program's style sheet over the board: the page buttons,
// the page number and the count show what they are.
void tst_PagesControlBar::everyButtonShowsWhatItIs()
{
    qApp->setStyleSheet(applicationStyleSheet());
    m_window->setStyleSheet(QStringLiteral("background: #3B3F52;"));
    m_window->show();
    LuPageControlBar *bar = openedBar();
    bar->updateSlidePageIndex(3, 0);
    bar->show();
    QApplication::processEvents();
    const QStringList blank = blankControls(bar->window());
    qApp->setStyleSheet(QString());
    QVERIFY2(blank.isEmpty(), qPrintable("blank: " + blank.join(", ")));
}

QTEST_MAIN(tst_PagesControlBar)
#include "tst_pagescontrolbar.moc"
