// The presentation stub: it opens nothing, holds one page, and passes on
// every error but the one for closing a presentation already gone.
#include "adapter/docadapter/pptadapter.h"

#include <QSignalSpy>
#include <QtTest>

class tst_PPTAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensNothing();
    void throwException_data();
    void throwException();
};

void tst_PPTAdapter::opensNothing()
{
    QWidget display;
    PPTAdapter adapter(QStringLiteral("d1"), &display);
    QVERIFY(!adapter.openPresentation(QStringLiteral("/tmp/lesson.pptx")));
    QVERIFY(!adapter.openPresentationWithBackups(QStringLiteral("/tmp/lesson.pptx"), {"b"}));
    QVERIFY(!adapter.opened());
    QVERIFY(!adapter.getView());
    QVERIFY(display.findChildren<QWidget *>().isEmpty());
    QVERIFY(!adapter.toFirstPage());
    QVERIFY(!adapter.toNextPage());
    QVERIFY(!adapter.toPreviousPage());
    QVERIFY(!adapter.toLastPage());
    QVERIFY(!adapter.toPage(2, 0));
    QCOMPARE(adapter.getCurrentPageIndex(), 1);
    QCOMPARE(adapter.getPageCount(), 1);
    QCOMPARE(adapter.getTypeId(), int(DocType::PPT));
    QCOMPARE(adapter.getDocType(), int(DocType::PPT));
}

void tst_PPTAdapter::throwException_data()
{
    QTest::addColumn<QString>("desc");
    QTest::addColumn<bool>("passedOn");

    QTest::newRow("closing what is gone")
            << "Presentation.Close : Object does not exist (0x80048010)" << false;
    QTest::newRow("exactly that text") << "Presentation.Close : Object does not exist" << false;
    QTest::newRow("other case") << "presentation.close : object does not exist" << true;
    QTest::newRow("in the middle") << "Error: Presentation.Close : Object does not exist" << true;
    QTest::newRow("another error") << "Slides.Item : Integer out of range" << true;
    QTest::newRow("empty") << "" << true;
}

void tst_PPTAdapter::throwException()
{
    QFETCH(QString, desc);
    QFETCH(bool, passedOn);
    PPTAdapter adapter(QStringLiteral("d1"), nullptr);
    QSignalSpy exceptions(&adapter, &SlideAdapter::signal_exception);
    adapter.throwException(7, QStringLiteral("close"), desc, QStringLiteral("help"));
    QCOMPARE(exceptions.count(), passedOn ? 1 : 0);
    if (passedOn)
        QCOMPARE(exceptions.first(),
                 QVariantList({7, QStringLiteral("close"), desc, QStringLiteral("help")}));
}

QTEST_MAIN(tst_PPTAdapter)
#include "tst_pptadapter.moc"
