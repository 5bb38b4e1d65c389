#include "loopbackcontext.h"

#include "clientcontext.h"
#include "view/exploreframe/smallclassdockexploreframe.h"

#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

/*
 * The docked tool bar's icon-and-text button: its hover and checked look,
 * its tooltip while the bar stands expanded, its mark and its text width.
 */
class tst_SmallClassDockExploreFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void checkedKeepsTheHoverLook();
    void noTooltipWhileExpanded();
    void markOnIconOrText();
    void textWidthByLanguage_data();
    void textWidthByLanguage();

private:
    // The colour the button's icon shows.
    static QRgb iconColour(const SmallClassDockExploreFrameButton &button);
    static QString textStyle(const SmallClassDockExploreFrameButton &button);

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    QTemporaryDir m_images;
    QString m_normal;
    QString m_hover;
};

void tst_SmallClassDockExploreFrame::initTestCase()
{
    QVERIFY(m_loopback.listen());
    QVERIFY(m_images.isValid());
    m_normal = m_images.filePath(QStringLiteral("normal.png"));
    m_hover = m_images.filePath(QStringLiteral("hover.png"));
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(m_normal));
    image.fill(Qt::red);
    QVERIFY(image.save(m_hover));
}

void tst_SmallClassDockExploreFrame::init()
{
    m_context = m_loopback.reset();
}

void tst_SmallClassDockExploreFrame::cleanup()
{
    SmallClassDockExploreFrame::expend = false;
}

QRgb tst_SmallClassDockExploreFrame::iconColour(const SmallClassDockExploreFrameButton &button)
{
    const QLabel *icon = button.findChildren<QLabel *>().at(1);
    return icon->pixmap()->toImage().pixel(12, 12);
}

QString tst_SmallClassDockExploreFrame::textStyle(const SmallClassDockExploreFrameButton &button)
{
    return button.findChildren<QLabel *>().at(2)->styleSheet();
}

void tst_SmallClassDockExploreFrame::checkedKeepsTheHoverLook()
{
    SmallClassDockExploreFrameButton button(nullptr);
    button.setCheckable(true);
    button.setImage(m_normal, m_hover);
    const QRgb blue = QColor(Qt::blue).rgb();
    const QRgb red = QColor(Qt::red).rgb();
    QCOMPARE(iconColour(button), blue);

    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(5, 5));
    // Unchecked: the hover look goes with the mouse.
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(iconColour(button), red);
    QCOMPARE(textStyle(button), QStringLiteral("color: rgb(255, 255, 255)"));
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(iconColour(button), blue);

    // Checked: it stays until the button is unchecked.
    button.setChecked(true);
    QApplication::sendEvent(&button, &enter);
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(iconColour(button), red);
    QCOMPARE(textStyle(button), QStringLiteral("color: rgb(255, 255, 255)"));
    button.setChecked(false);
    QVERIFY(!button.isChecked());
    QCOMPARE(iconColour(button), blue);
    QCOMPARE(textStyle(button), QStringLiteral("color: rgb(224, 225, 236)"));
}

void tst_SmallClassDockExploreFrame::noTooltipWhileExpanded()
{
    SmallClassDockExploreFrameButton button(nullptr);
    button.setToolTip(QStringLiteral("Timer"));
    button.resize(100, 34);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    SmallClassDockExploreFrame::expend = true;
    QHelpEvent asked(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
    QVERIFY(QApplication::sendEvent(&button, &asked));
    QVERIFY(!asked.isAccepted());
    QVERIFY(!QToolTip::isVisible());

    SmallClassDockExploreFrame::expend = false;
    QHelpEvent again(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&button, &again);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Timer"));
    QToolTip::hideText();
}

void tst_SmallClassDockExploreFrame::markOnIconOrText()
{
    SmallClassDockExploreFrameButton button(nullptr);
    button.setText(QStringLiteral("Exercises"));
    button.resize(140, 34);
    const QList<QLabel *> labels = button.findChildren<QLabel *>();
    QLabel *mark = button.findChild<QLabel *>(QStringLiteral("markLabel"));
    QLabel *icon = labels.at(1);
    QLabel *text = labels.at(2);
    QVERIFY(!button.isMarkLabelVisible());

    button.setMarkLabelPosition(SmallClassDockExploreFrameButton::MarkOnText);
    button.setMarkLabelVisible(true);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QVERIFY(button.isMarkLabelVisible());
    QCOMPARE(mark->parentWidget(), text);
    QCOMPARE(mark->size(), QSize(8, 8));
    QTRY_COMPARE(mark->geometry().topRight(), QPoint(text->width() - 1, 0));

    // Moved back onto the icon, still shown.
    button.setMarkLabelPosition(SmallClassDockExploreFrameButton::MarkOnIcon);
    QCOMPARE(mark->parentWidget(), icon);
    QVERIFY(button.isMarkLabelVisible());
    QTRY_COMPARE(mark->geometry().topRight(), QPoint(icon->width() - 1, 0));
    button.setMarkLabelVisible(false);
    QVERIFY(!button.isMarkLabelVisible());
}

void tst_SmallClassDockExploreFrame::textWidthByLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::newRow("English") << "en" << 85;
    QTest::newRow("Chinese") << "ch" << 65;
    QTest::newRow("English spelt otherwise") << "EN" << 65;
}

void tst_SmallClassDockExploreFrame::textWidthByLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    m_context->setParameter(QStringLiteral("language"), language);
    SmallClassDockExploreFrameButton button(nullptr);
    QCOMPARE(button.findChildren<QLabel *>().at(2)->size(), QSize(width, 24));
}

QTEST_MAIN(tst_SmallClassDockExploreFrame)
#include "tst_smallclassdockexploreframe.moc"
