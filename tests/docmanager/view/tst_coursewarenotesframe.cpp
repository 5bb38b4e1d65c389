#include "analyticstap.h"
#include "docmanager/view/coursewarenotesframe.h"
#include "uisupport.h"

#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using Properties = AnalyticsTap::Properties;

// The speaker notes window.
class tst_CoursewareNotesFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void startsWithTheHint_data();
    void startsWithTheHint();
    void notesReplaceTheHint_data();
    void notesReplaceTheHint();
    void closing();

private:
    AnalyticsTap m_analytics;
};

void tst_CoursewareNotesFrame::initTestCase()
{
    QVERIFY(m_analytics.start());
}

void tst_CoursewareNotesFrame::cleanupTestCase()
{
    m_analytics.stop();
}

void tst_CoursewareNotesFrame::init()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_analytics.clear();
}

void tst_CoursewareNotesFrame::startsWithTheHint_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("hint");
    QTest::newRow("English") << "en"
                             << "No Note";
    QTest::newRow("Chinese") << "ch"
                             << "无备注内容";
}

void tst_CoursewareNotesFrame::startsWithTheHint()
{
    QFETCH(QString, language);
    QFETCH(QString, hint);
    loadShippedUiTables(language);
    CoursewareNotesFrame notes(nullptr);

    QCOMPARE(notes.height(), 150);
    QVERIFY(notes.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(notes.testAttribute(Qt::WA_TranslucentBackground));
    QTextEdit *view = notes.notesView();
    QCOMPARE(view->objectName(), QStringLiteral("notesView"));
    QVERIFY(view->isReadOnly());
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(view->contextMenuPolicy(), Qt::NoContextMenu);
    QVERIFY(view->styleSheet().contains(QStringLiteral("QTextEdit#notesView")));
    QCOMPARE(view->toPlainText(), hint);

    // No notes yet, and none again: the box is left as it is.
    const int revision = view->document()->revision();
    notes.setNotes(QString());
    notes.setNotes(QStringLiteral(""));
    QCOMPARE(view->document()->revision(), revision);
    QCOMPARE(view->toPlainText(), hint);
}

void tst_CoursewareNotesFrame::notesReplaceTheHint_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << "Ask about photosynthesis"
                          << "Ask about photosynthesis";
    QTest::newRow("markup stays text") << "<img src=x onerror=1><b>bold</b>"
                                       << "<img src=x onerror=1><b>bold</b>";
    QTest::newRow("lines") << "one\ntwo"
                           << "one\ntwo";
}

void tst_CoursewareNotesFrame::notesReplaceTheHint()
{
    QFETCH(QString, notes);
    QFETCH(QString, shown);
    CoursewareNotesFrame frame(nullptr);
    frame.setNotes(notes);

    QTextEdit *view = frame.notesView();
    QCOMPARE(view->toPlainText(), shown);
    QCOMPARE(frame.notes(), notes);
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
        QCOMPARE(block.blockFormat().lineHeight(), 21.0);
    }
    // The same notes again change nothing; empty notes bring the hint back.
    const int revision = view->document()->revision();
    frame.setNotes(notes);
    QCOMPARE(view->document()->revision(), revision);
    frame.setNotes(QString());
    QCOMPARE(view->toPlainText(), QStringLiteral("No Note"));
}

void tst_CoursewareNotesFrame::closing()
{
    CoursewareNotesFrame notes(nullptr);
    QSignalSpy hidden(&notes, &CoursewareNotesFrame::signal_hide);
    notes.show();
    QVERIFY(notes.isVisible());

    // Hidden by the board: no event.
    notes.hideWindow();
    QVERIFY(!notes.isVisible());
    QCOMPARE(hidden.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(m_analytics.events().count(), 0);

    // Its own close button.
    notes.show();
    auto *close = notes.findChild<QPushButton *>(QStringLiteral("notesCloseButton"));
    QVERIFY(close);
    QCOMPARE(close->size(), QSize(16, 16));
    close->click();
    QVERIFY(!notes.isVisible());
    QCOMPARE(hidden.count(), 2);
    QTRY_COMPARE(m_analytics.events().count(), 1);
    QCOMPARE(m_analytics.events().first().at(0).toString(), QStringLiteral("PCCloseNote"));
    QCOMPARE(m_analytics.events().first().at(1).value<Properties>(),
             (Properties{{"closing_method", "2"}}));
}

QTEST_MAIN(tst_CoursewareNotesFrame)
#include "tst_coursewarenotesframe.moc"
