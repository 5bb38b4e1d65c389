#include "mainfunctions.h"
#include "uisupport.h"

#include "view/popup/changemediaplayerpopupview.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

/*
 * The change-player bubble: where it stands over its button, how it turns
 * when there is no room on the left, and how it goes away.
 */
class tst_ChangeMediaPlayerPopupView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void standsOverTheButton_data();
    void standsOverTheButton();
    void goesAway_data();
    void goesAway();
    void nullButtonShowsNothing();
    void sentenceAndLinkShowWhole();

private:
    std::unique_ptr<QWidget> m_window;
    QPushButton *m_button = nullptr;
    std::unique_ptr<ChangeMediaPlayerPopupView> m_bubble;
};

void tst_ChangeMediaPlayerPopupView::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    // The program's own font and style sheet, which its bubbles are drawn in.
    setApplicationFont(true);
    qApp->setStyleSheet(applicationStyleSheet());
}

void tst_ChangeMediaPlayerPopupView::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(0, 100, 800, 600);
    m_button = new QPushButton(m_window.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_bubble = std::make_unique<ChangeMediaPlayerPopupView>();
    m_bubble->setLabelText(QStringLiteral("Play failed,sound abnormal,click"));
    m_bubble->setLinkText(QStringLiteral("here"));
    m_bubble->setup();
}

void tst_ChangeMediaPlayerPopupView::cleanup()
{
    m_bubble.reset();
    m_window.reset();
}

void tst_ChangeMediaPlayerPopupView::standsOverTheButton_data()
{
    QTest::addColumn<int>("buttonX");
    QTest::addColumn<bool>("roomOnTheLeft");

    QTest::newRow("room-on-the-left") << 600 << true;
    QTest::newRow("at-the-left-edge") << 0 << false;
}

void tst_ChangeMediaPlayerPopupView::standsOverTheButton()
{
    QFETCH(int, buttonX);
    QFETCH(bool, roomOnTheLeft);
    m_button->setGeometry(buttonX, 300, 20, 20);
    const QPoint button = m_button->mapToGlobal(QPoint(0, 0));
    const QSize size = m_bubble->size();
    // The label, the link and the close button, with margins and gaps.
    QVERIFY(size.width() > 50);
    QCOMPARE(size.height(), 50);

    m_bubble->show(m_button, true);

    QVERIFY(m_bubble->isVisible());
    // The arrow 23 px in from the end points at the button's centre; without
    // room the bubble starts at the button instead.
    const int x = roomOnTheLeft ? button.x() + 10 - size.width() + 23 : button.x() + 23;
    QCOMPARE(m_bubble->pos(), QPoint(x, button.y() - 50 + 5));
}

void tst_ChangeMediaPlayerPopupView::goesAway_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("asksForAnotherPlayer");

    QTest::newRow("display-time-over") << "timer" << false;
    QTest::newRow("link") << "changeMediaPlayerLink" << true;
    QTest::newRow("close-button") << "changeMediaPlayerClose" << false;
}

void tst_ChangeMediaPlayerPopupView::goesAway()
{
    QFETCH(QString, how);
    QFETCH(bool, asksForAnotherPlayer);
    m_button->setGeometry(600, 300, 20, 20);
    m_bubble->setShowInterval(how == "timer" ? 50 : 60000);
    bool hiddenWhenAsked = false;
    connect(m_bubble.get(),
            &ChangeMediaPlayerPopupView::signal_changeMediaPlayer,
            this,
            [this, &hiddenWhenAsked] { hiddenWhenAsked = m_bubble->isHidden(); });
    QSignalSpy asked(m_bubble.get(), &ChangeMediaPlayerPopupView::signal_changeMediaPlayer);
    m_bubble->show(m_button, true);
    QVERIFY(m_bubble->isVisible());

    if (how != "timer")
        QTest::mouseClick(m_bubble->findChild<QPushButton *>(how), Qt::LeftButton);

    QTRY_VERIFY(m_bubble->isHidden());
    QCOMPARE(asked.count(), asksForAnotherPlayer ? 1 : 0);
    QCOMPARE(hiddenWhenAsked, asksForAnotherPlayer);
    // Hidden, not closed: the host shows it again.
    m_bubble->show(m_button, false);
    QVERIFY(m_bubble->isVisible());
}

void tst_ChangeMediaPlayerPopupView::nullButtonShowsNothing()
{
    m_bubble->show(nullptr, true);

    QVERIFY(m_bubble->isHidden());
    QCOMPARE(m_bubble->pos(), QPoint(0, 0));
}

// What a user reads: the whole sentence, and the link drawn in its colour.
void tst_ChangeMediaPlayerPopupView::sentenceAndLinkShowWhole()
{
    m_button->setGeometry(600, 300, 20, 20);
    m_bubble->show(m_button, true);
    QVERIFY(QTest::qWaitForWindowExposed(m_bubble.get()));
    const auto *label = m_bubble->findChild<QLabel *>();
    QVERIFY(label);
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
             qPrintable(QString::number(label->width())));
    auto *link = m_bubble->findChild<QPushButton *>("changeMediaPlayerLink");
    const QImage drawn = link->grab().toImage();
    int linkPixels = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            linkPixels += pixel.blue() > 200 && pixel.red() < 160;
        }
    }
    QVERIFY2(linkPixels > 20, qPrintable(QString::number(linkPixels)));
}

QTEST_MAIN(tst_ChangeMediaPlayerPopupView)
#include "tst_changemediaplayerpopupview.moc"
