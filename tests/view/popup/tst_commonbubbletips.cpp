#include "uisupport.h"

#include "clientcontext.h"
#include "view/mainwindow.h"
#include "view/popup/commonbubbletips.h"

#include <QLabel>
#include <QPointer>
#include <QtTest>

#include <memory>

/*
 * The self-closing bubble: where it stands by its placement, how wide its
 * text makes it, and how it goes; the pool's prepared bubble.
 */
class tst_CommonBubbleTips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void standsByItsPlacement_data();
    void standsByItsPlacement();
    void goesAfterItsTimeOrEarlierOnAPress();
    void poolHandsOutAHiddenBubble();

private:
    QList<CommonBubbleTips *> bubbles() const
    {
        return m_window->findChildren<CommonBubbleTips *>();
    }

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MainWindow> m_window;
};

void tst_CommonBubbleTips::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_CommonBubbleTips::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_window = std::make_unique<MainWindow>();
}

void tst_CommonBubbleTips::cleanup()
{
    m_window.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

void tst_CommonBubbleTips::standsByItsPlacement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("placement");
    QTest::addColumn<bool>("endsAtThePoint");
    QTest::newRow("placement 6 ends at the point") << "Video-chat is ready" << 6 << true;
    QTest::newRow("placement 3000 starts there") << "Poor network" << 3000 << false;
    QTest::newRow("the default 10 starts there") << "Poor network" << 10 << false;
    QTest::newRow("an empty text") << "" << 6 << true;
}

void tst_CommonBubbleTips::standsByItsPlacement()
{
    QFETCH(QString, text);
    QFETCH(int, placement);
    QFETCH(bool, endsAtThePoint);

    CommonBubbleTips::showTips(text, QPoint(500, 300), placement, 60000);

    QCOMPARE(bubbles().size(), 1);
    CommonBubbleTips *bubble = bubbles().first();
    QVERIFY(bubble->isVisible());
    const QLabel *label = bubble->findChild<QLabel *>(QStringLiteral("LabelBubble"));
    QCOMPARE(label->text(), text);
    // 100 px wider than the text; 17 px below the point, 51 px high.
    const int width = label->fontMetrics().horizontalAdvance(text) + 100;
    const QRect expected(endsAtThePoint ? 500 - width : 500, 317, width, 51);
    QCOMPARE(bubble->geometry(), expected);
    QCOMPARE(expected.bottom(), 367);
    if (endsAtThePoint)
        QCOMPARE(expected.right(), 499);
}

void tst_CommonBubbleTips::goesAfterItsTimeOrEarlierOnAPress()
{
    CommonBubbleTips::showTips(QStringLiteral("Poor network"), QPoint(100, 100), 3000, 50);
    QPointer<CommonBubbleTips> timed = bubbles().value(0);
    QVERIFY(timed);
    QTRY_VERIFY(!timed);

    CommonBubbleTips::showTips(QStringLiteral("Poor network"), QPoint(100, 100), 3000, 300);
    QPointer<CommonBubbleTips> pressed = bubbles().value(0);
    QTest::mousePress(pressed.data(), Qt::LeftButton);
    QVERIFY(pressed->isHidden());
    // Hidden, and still deleted by its time.
    QVERIFY(pressed);
    QTRY_VERIFY(!pressed);
}

void tst_CommonBubbleTips::poolHandsOutAHiddenBubble()
{
    CommonBubbleTipsPool pool;
    QPointer<CommonBubbleTips> bubble = pool.get();

    QCOMPARE(bubble->parentWidget(), m_window.get());
    QVERIFY(bubble->isHidden());
    QVERIFY(bubble->findChild<QLabel *>(QStringLiteral("LabelBubble")));
    QCOMPARE(bubble->height(), 51);
    bubble->show();
    bubble->close();
    QTRY_VERIFY(!bubble);
}

QTEST_MAIN(tst_CommonBubbleTips)
#include "tst_commonbubbletips.moc"
