// The document adapter interface: what an adapter that overrides nothing
// answers, how opening falls back, the document kinds of web courseware and
// the request for a fresh document state, sent through the real online
// document session.
#include "../imsession/sessiontestbed.h"

#include "adapter/docadapter/slideadapter.h"
#include "adapter/imsession/defaultonlinedocsession.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"

#include <QtTest>

namespace {

// Opens through openPresentation only, keeping what it was given.
class OpeningAdapter : public SlideAdapter
{
public:
    using SlideAdapter::SlideAdapter;
    bool openPresentation(const QString &url) override
    {
        opened << url;
        return SlideAdapter::openPresentation(url);
    }
    QStringList opened;
};

} // namespace

class tst_SlideAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void neutralAnswers();
    void openingFallsBackToTheFirstAddress();
    void webDocumentKinds_data();
    void webDocumentKinds();
    void requestSync_data();
    void requestSync();
};

void tst_SlideAdapter::neutralAnswers()
{
    SlideAdapter adapter(QStringLiteral("d1"));
    QCOMPARE(adapter.getDocID(), QStringLiteral("d1"));
    QVERIFY(!adapter.getView());
    QVERIFY(adapter.opened());
    QVERIFY(adapter.toFirstPage());
    QVERIFY(adapter.toPreviousPage());
    QVERIFY(adapter.toNextPage());
    QVERIFY(adapter.toLastPage());
    QVERIFY(adapter.setJsPenetrateCmd(QStringLiteral("x")));
    QVERIFY(adapter.scrollTo(10));
    QVERIFY(adapter.reservedQuery());
    QVERIFY(adapter.enableSimulatedMouseEvent(true));
    QVERIFY(adapter.simulatedMouseEvent("u", "n", 1, 1, 1, 0, 0, false));
    QCOMPARE(adapter.getCurrentPageIndex(), 0);
    QCOMPARE(adapter.getCurrentStepIndex(), 0);
    QCOMPARE(adapter.getCurrentScrollRate(), 0.0);
    QCOMPARE(adapter.getPageCount(), 0);
    QCOMPARE(adapter.getPagesInfo(), QStringLiteral("[]"));
    QVERIFY(adapter.getOriginalDocUrl().isEmpty());
    QVERIFY(adapter.getOpenFinalDocUrl().isEmpty());
    QVERIFY(adapter.getSlideNotes().isEmpty());
    QVERIFY(adapter.getSlideType().isEmpty());
    QVERIFY(!adapter.needCheckPageTimely());
    QVERIFY(!adapter.isIsolatedWindow());
    QCOMPARE(adapter.getContentHeight(), 0);
    QCOMPARE(adapter.getContentWidth(), 0);
    QCOMPARE(adapter.getContentScrollPosition(), 0);
    QCOMPARE(adapter.getTypeId(), 0);
    QCOMPARE(adapter.getDocType(), 0);
    QVERIFY(!adapter.isScrolledWebDocument());
    // A null event and calls on a document never opened change nothing.
    adapter.resize(nullptr);
    adapter.replay();
    adapter.hide();
    adapter.close();
    QVERIFY(!adapter.getView());

    // The page and step turned to are kept.
    QVERIFY(adapter.toPage(3, 2));
    QCOMPARE(adapter.getCurrentPageIndex(), 3);
    QCOMPARE(adapter.getCurrentStepIndex(), 2);
    QVERIFY(adapter.scrollByRate(0.5, 4));
    QCOMPARE(adapter.getCurrentScrollRate(), 0.5);
    QCOMPARE(adapter.getCurrentPageIndex(), 4);
}

void tst_SlideAdapter::openingFallsBackToTheFirstAddress()
{
    OpeningAdapter adapter(QStringLiteral("d1"), nullptr, DocType::Image);
    QVERIFY(adapter.openPresentationWithBackups(QStringLiteral("https://a/1.png"),
                                                {QStringLiteral("https://b/1.png")}));
    QCOMPARE(adapter.opened, QStringList{QStringLiteral("https://a/1.png")});
    QCOMPARE(adapter.url(), QStringLiteral("https://a/1.png"));
    QCOMPARE(adapter.backupUrls(), QStringList{QStringLiteral("https://b/1.png")});
    QVERIFY(!adapter.openPresentationWithBackups(QString(), {QStringLiteral("https://b/1.png")}));
    QCOMPARE(adapter.getTypeId(), int(DocType::Image));
    QCOMPARE(adapter.getDocType(), int(DocType::Image));
}

void tst_SlideAdapter::webDocumentKinds_data()
{
    QTest::addColumn<QString>("slideType");
    QTest::addColumn<int>("docType");
    QTest::newRow("web_ppt") << "web_ppt" << 5;
    QTest::newRow("pdf") << "pdf" << 2;
    QTest::newRow("pdf_picture") << "pdf_picture" << 2;
    QTest::newRow("word") << "word" << 12;
    QTest::newRow("word_picture") << "word_picture" << 12;
    QTest::newRow("icourse") << "icourse" << 11;
    QTest::newRow("docqs") << "docqs" << 14;
    QTest::newRow("ppt") << "ppt" << 5;
    QTest::newRow("case counts") << "PDF" << 5;
    QTest::newRow("not known yet") << "" << 5;
}

void tst_SlideAdapter::webDocumentKinds()
{
    QFETCH(QString, slideType);
    QFETCH(int, docType);
    QCOMPARE(CefWebPPTAdapter::docTypeOfSlideType(slideType, DocType::WebPPT), docType);
}

void tst_SlideAdapter::requestSync_data()
{
    QTest::addColumn<QString>("classJson");
    QTest::addColumn<bool>("sent");
    QTest::newRow("teacher known") << R"({"id":"c9","teacher_id":"t1"})" << true;
    QTest::newRow("no teacher") << R"({"id":"c9"})" << false;
    QTest::newRow("no class") << QString() << false;
}

void tst_SlideAdapter::requestSync()
{
    QFETCH(QString, classJson);
    QFETCH(bool, sent);
    SessionTestBed bed;
    if (classJson.isEmpty())
        delete std::exchange(bed.context().currentClass, nullptr);
    else
        bed.setClass(classJson.toUtf8().constData());
    DefaultOnlineDocSession::initialize();

    SlideAdapter(QStringLiteral("d1")).requestSync(QStringLiteral("control"));
    QCOMPARE(bed.messages().size(), sent ? 1 : 0);
    if (sent) {
        const QJsonObject command = SessionTestBed::commandOf(bed.messages().first().message);
        QCOMPARE(command.value("cmd").toString(), QStringLiteral("requestDocSync"));
        QCOMPARE(command.value("docID").toString(), QStringLiteral("d1"));
        QCOMPARE(command.value("aspects").toString(), QStringLiteral("control"));
        QCOMPARE(command.value("from").toString(), QStringLiteral("u1"));
        QCOMPARE(bed.messages().first().target, QStringLiteral("t1"));
    }
}

QTEST_MAIN(tst_SlideAdapter)
#include "tst_slideadapter.moc"
