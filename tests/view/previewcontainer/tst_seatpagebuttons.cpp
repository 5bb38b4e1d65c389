#include "uisupport.h"
#include "view/common/uisettings.h"
#include "view/previewcontainer/previewpageframe.h"
#include "view/previewcontainer/previewpagewidget.h"
#include "view/previewcontainer/smallclasschangelayoutbtn.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Every resource a style sheet names, for the bundle to hold.
QStringList imagesOf(const QString &styleSheet)
{
    QStringList images;
    QRegularExpressionMatchIterator it
            = QRegularExpression(QStringLiteral("url\\('?([^')]+)'?\\)")).globalMatch(styleSheet);
    while (it.hasNext())
        images << it.next().captured(1);
    return images;
}

} // namespace

/*
 * The small widgets that page the seat rows and switch the small-class
 * layout: they only report clicks, start as their owners expect, and show
 * pictures and texts the shipped bundle holds.
 */
class tst_SeatPageButtons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void pageFrameArrowsStartDisabled();
    void pageFrameReportsEnabledClicks_data();
    void pageFrameReportsEnabledClicks();
    void pageArrowIsItsPicture_data();
    void pageArrowIsItsPicture();
    void layoutButtonCaption_data();
    void layoutButtonCaption();
    void layoutButtonUnderlineAndClicks_data();
    void layoutButtonUnderlineAndClicks();
};

void tst_SeatPageButtons::init()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_SeatPageButtons::pageFrameArrowsStartDisabled()
{
    PreviewPageFrame frame(nullptr);
    // Before setup there is nothing to enable.
    frame.setLeftBtnEnable(true);
    frame.setRightBtnEnable(true);
    QVERIFY(frame.findChildren<QPushButton *>().isEmpty());

    frame.setup();

    QCOMPARE(frame.objectName(), QStringLiteral("previewPageFrame"));
    QCOMPARE(frame.minimumWidth(), 28);
    QCOMPARE(frame.maximumWidth(), 28);
    for (const char *name : {"PageLeftButton", "PageRightButton"}) {
        auto *arrow = frame.findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(arrow, name);
        QVERIFY(!arrow->isEnabled());
        QCOMPARE(arrow->minimumSize(), QSize(27, 27));
        QCOMPARE(arrow->maximumSize(), QSize(27, 27));
        const QStringList images = imagesOf(arrow->styleSheet());
        QCOMPARE(images.size(), 4);
        QVERIFY(images.last().endsWith(QLatin1String("_disable.png")));
        for (const QString &image : images)
            QVERIFY2(QFile::exists(image), qPrintable(image));
    }
}

void tst_SeatPageButtons::pageFrameReportsEnabledClicks_data()
{
    QTest::addColumn<bool>("left");
    QTest::newRow("previous page") << true;
    QTest::newRow("next page") << false;
}

void tst_SeatPageButtons::pageFrameReportsEnabledClicks()
{
    QFETCH(bool, left);
    PreviewPageFrame frame(nullptr);
    frame.setup();
    QSignalSpy leftClicks(&frame, &PreviewPageFrame::signal_leftPageClick);
    QSignalSpy rightClicks(&frame, &PreviewPageFrame::signal_rightPageClick);
    auto *arrow = frame.findChild<QPushButton *>(left ? QStringLiteral("PageLeftButton")
                                                      : QStringLiteral("PageRightButton"));
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    QTest::mouseClick(arrow, Qt::LeftButton);
    QCOMPARE(leftClicks.size() + rightClicks.size(), 0);

    left ? frame.setLeftBtnEnable(true) : frame.setRightBtnEnable(true);
    QTest::mouseClick(arrow, Qt::LeftButton);
    QCOMPARE(leftClicks.size(), left ? 1 : 0);
    QCOMPARE(rightClicks.size(), left ? 0 : 1);

    left ? frame.setLeftBtnEnable(false) : frame.setRightBtnEnable(false);
    QTest::mouseClick(arrow, Qt::LeftButton);
    QCOMPARE(leftClicks.size() + rightClicks.size(), 1);
}

void tst_SeatPageButtons::pageArrowIsItsPicture_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<QString>("image");
    QTest::newRow("left") << true << ":/icon/images/preview/preview_page_left";
    QTest::newRow("right") << false << ":/icon/images/preview/preview_page_right";
}

void tst_SeatPageButtons::pageArrowIsItsPicture()
{
    QFETCH(bool, left);
    QFETCH(QString, image);
    PreviewPageWidget arrow(nullptr);
    arrow.Init(left);
    auto *button = arrow.findChild<QPushButton *>();
    QSignalSpy clicks(&arrow, &PreviewPageWidget::signal_pageClick);

    QVERIFY(arrow.isWindow());
    QVERIFY(arrow.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(arrow.size(), QSize(16, 32));
    QCOMPARE(button->size(), QSize(16, 32));
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    // The same picture in every state.
    QCOMPARE(imagesOf(button->styleSheet()), (QStringList{image, image, image}));

    button->click();
    QCOMPARE(clicks.size(), 1);
}

void tst_SeatPageButtons::layoutButtonCaption_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::newRow("English") << "en"
                             << "6\nStudents";
    QTest::newRow("Chinese") << "ch" << QStringLiteral("6人\n布局");
}

void tst_SeatPageButtons::layoutButtonCaption()
{
    QFETCH(QString, language);
    UISettings::soleInstance()->setLanguage(language);
    SmallclassChangeLayoutBtn layoutButton;
    layoutButton.Init(50, 60, false);

    QTEST(layoutButton.findChild<QPushButton *>()->text(), "caption");
}

void tst_SeatPageButtons::layoutButtonUnderlineAndClicks_data()
{
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QString>("border");
    QTest::newRow("teacher") << true << "border-bottom:1px solid #0fffffff;";
    QTest::newRow("assistant") << false << "border-bottom:0px solid #0fffffff;";
}

void tst_SeatPageButtons::layoutButtonUnderlineAndClicks()
{
    QFETCH(bool, underline);
    QFETCH(QString, border);
    SmallclassChangeLayoutBtn layoutButton;
    layoutButton.Init(50, 60, underline);
    auto *button = layoutButton.findChild<QPushButton *>();
    QSignalSpy clicks(&layoutButton, &SmallclassChangeLayoutBtn::signal_pageClick);

    QVERIFY(button->styleSheet().contains(border));
    QVERIFY(button->isFlat());
    QCOMPARE(layoutButton.size(), QSize(50, 60));
    QCOMPARE(button->size(), QSize(50, 60));
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);

    button->click();
    button->click();
    QCOMPARE(clicks.size(), 2);
}

QTEST_MAIN(tst_SeatPageButtons)
#include "tst_seatpagebuttons.moc"
