#include "reportrecorder.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "notificationcenter.h"
#include "view/popup/playbackchangechannelpopupview.h"

#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

/*
 * The playback line chooser: its size and buttons, which line a remembered
 * address picks, and what a change reports and hands on.
 */
class tst_PlaybackChangeChannelPopupView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buttonsShowTheChosenLine();
    void rememberedAddressPicksALine_data();
    void rememberedAddressPicksALine();
    void changingTheLine();

private:
    playbackChangeChannelPopupView *makePopup(int current);
    QToolButton *button(int line) const
    {
        return m_popup->findChild<QToolButton *>(QStringLiteral("Channel%1").arg(line));
    }

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<QWidget> m_window;
    QPointer<playbackChangeChannelPopupView> m_popup;
};

void tst_PlaybackChangeChannelPopupView::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_PlaybackChangeChannelPopupView::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("vodUrls"),
                            QStringLiteral("http://a/1.m3u8;;http://b/1.m3u8;http://c/1.m3u8;"));
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_PlaybackChangeChannelPopupView::cleanup()
{
    delete m_popup.data();
    m_window.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

playbackChangeChannelPopupView *tst_PlaybackChangeChannelPopupView::makePopup(int current)
{
    m_popup = new playbackChangeChannelPopupView(m_window.get(), 3, current);
    m_popup->setup();
    return m_popup;
}

void tst_PlaybackChangeChannelPopupView::buttonsShowTheChosenLine()
{
    makePopup(1);
    auto *anchor = new QToolButton(m_window.get());
    anchor->setGeometry(500, 20, 30, 30);
    anchor->show();
    m_popup->show(anchor);

    QCOMPARE(m_popup->size(), QSize(90, 130));
    const QPoint at = anchor->mapToGlobal(QPoint(0, 0));
    QCOMPARE(m_popup->geometry().topLeft(), QPoint(at.x() - 30, at.y() + 30 + 1));
    for (int line = 1; line <= 3; ++line) {
        QCOMPARE(button(line)->text(), QStringLiteral("Channel%1").arg(line));
        QCOMPARE(button(line)->styleSheet().startsWith(QLatin1String("background-color:#5fa2ee;")),
                 line == 2);
    }
    m_popup->changeSelectedButtonAppearence(0);
    QVERIFY(button(1)->styleSheet().startsWith(QLatin1String("background-color:#5fa2ee;")));
    QVERIFY(button(2)->styleSheet().startsWith(QLatin1String("background-color:white;")));
}

void tst_PlaybackChangeChannelPopupView::rememberedAddressPicksALine_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("index");
    QTest::newRow("none remembered") << "" << 0;
    QTest::newRow("matching no line") << "http://elsewhere/x.m3u8" << 0;
    QTest::newRow("the third line, other case, with a query") << "HTTP://C/1.M3U8?t=1" << 2;
}

void tst_PlaybackChangeChannelPopupView::rememberedAddressPicksALine()
{
    QFETCH(QString, url);
    QFETCH(int, index);
    QCOMPARE(playbackChangeChannelPopupView::_calcUrlIndex(url), index);
}

void tst_PlaybackChangeChannelPopupView::changingTheLine()
{
    ReportRecorder reports;
    QSignalSpy changed(NotificationCenter::instance(), &NotificationCenter::signal_vodUrlChanged);
    makePopup(1);
    m_popup->show(m_window.get());

    // The line already chosen: nothing, and the chooser stays.
    QTest::mouseClick(button(2), Qt::LeftButton);
    QVERIFY(m_popup->isVisible());
    QVERIFY(reports.arguments("ReportAVKeyEvent::reportChangeReplayLine").isEmpty());

    QTest::mouseClick(button(3), Qt::LeftButton);

    QCOMPARE(reports.arguments("ReportAVKeyEvent::reportChangeReplayLine"),
             (QList<QVariantList>{{"2", "3", "http://b/1.m3u8", "http://c/1.m3u8"}}));
    // The board hears of it after the click has returned.
    QCOMPARE(changed.count(), 0);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("http://c/1.m3u8"));
    QTRY_VERIFY(!m_popup);
}

QTEST_MAIN(tst_PlaybackChangeChannelPopupView)
#include "tst_playbackchangechannelpopupview.moc"
