#include "uisupport.h"

#include "notificationcenter.h"
#include "view/micmutepopupview/micindicationview.h"
#include "view/micmutepopupview/micmutepopupview.h"
#include "view/micmutepopupview/wavepanel.h"

#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

/*
 * The microphone-ban bubble (where it stands, the look it keeps near the
 * left edge, lifting the ban, hiding by itself) and the speaking indicator.
 */
class tst_MicMutePopupView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void standsAboveTheAnchor();
    void nearTheLeftEdgeItTurnsForGood();
    void liftingTheBanAndHiding();
    void waveFollowsTheLevelWhileShown();
    void indicationClosesSilently();

private:
    std::unique_ptr<QWidget> m_window;
    QWidget *m_anchor = nullptr;
    std::unique_ptr<MicMutePopupView> m_bubble;
};

void tst_MicMutePopupView::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_MicMutePopupView::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(0, 100, 800, 600);
    m_anchor = new QWidget(m_window.get());
    m_anchor->setGeometry(500, 200, 40, 40);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_bubble = std::make_unique<MicMutePopupView>();
    m_bubble->setup();
}

void tst_MicMutePopupView::cleanup()
{
    m_bubble.reset();
    m_window.reset();
}

void tst_MicMutePopupView::standsAboveTheAnchor()
{
    QCOMPARE(m_bubble->size(), QSize(226, 50));
    m_bubble->show(nullptr, QStringLiteral("s1"));
    QVERIFY(m_bubble->isHidden());

    m_bubble->show(m_anchor, QStringLiteral("s1"));

    const QPoint anchor = m_anchor->mapToGlobal(QPoint(0, 0));
    // Its arrow, 23 px in from the end, at the anchor's centre.
    QCOMPARE(m_bubble->pos(), QPoint(anchor.x() + 20 - 226 + 23, anchor.y() - 50));
    QVERIFY(!m_bubble->arrowOnLeft());
    QCOMPARE(m_bubble->actorId(), QStringLiteral("s1"));
    QCOMPARE(m_bubble->findChild<QLabel *>()->text(), QStringLiteral("Mic is disabled, click:"));
    m_bubble->show(QPoint(10, 20));
    QCOMPARE(m_bubble->pos(), QPoint(17, 27));
}

void tst_MicMutePopupView::nearTheLeftEdgeItTurnsForGood()
{
    m_anchor->move(0, 200);
    m_bubble->show(m_anchor, QStringLiteral("s1"));
    const QPoint anchor = m_anchor->mapToGlobal(QPoint(0, 0));
    QVERIFY(m_bubble->arrowOnLeft());
    QCOMPARE(m_bubble->pos(), QPoint(anchor.x() + 23, anchor.y() - 50));

    m_anchor->move(500, 200);
    m_bubble->show(m_anchor, QStringLiteral("s1"));
    QVERIFY(m_bubble->arrowOnLeft());
}

void tst_MicMutePopupView::liftingTheBanAndHiding()
{
    QStringList lifted;
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_unmuteActor,
            this,
            [&lifted](QString &actorId) { lifted.append(actorId); });
    m_bubble->show(m_anchor, QStringLiteral("s1"));
    QTest::mouseClick(m_bubble->findChild<QPushButton *>(QStringLiteral("cancelMuteButton")),
                      Qt::LeftButton);
    QVERIFY(m_bubble->isHidden());
    QCOMPARE(lifted, QStringList{"s1"});

    m_bubble->show(m_anchor, QStringLiteral("s2"));
    QTest::mouseClick(m_bubble->findChild<QPushButton *>(QStringLiteral("closeButton")),
                      Qt::LeftButton);
    QVERIFY(m_bubble->isHidden());
    QCOMPARE(lifted, QStringList{"s1"});

    m_bubble->setShowInterval(50);
    m_bubble->show(m_anchor, QStringLiteral("s2"));
    QVERIFY(m_bubble->isVisible());
    QTRY_VERIFY(m_bubble->isHidden());
    disconnect(NotificationCenter::instance(), nullptr, this, nullptr);
}

void tst_MicMutePopupView::waveFollowsTheLevelWhileShown()
{
    WavePanel panel;
    const QLabel *label = panel.findChild<QLabel *>();
    // Not shown: levels are ignored.
    panel.updateVolumeLevel(40);
    QVERIFY(!panel.waving());

    panel.show();
    panel.updateVolumeLevel(40);
    QVERIFY(panel.waving());
    QVERIFY(label->movie());
    QCOMPARE(label->styleSheet(), QStringLiteral("image:url('');"));

    panel.updateVolumeLevel(0);
    QVERIFY(!panel.waving());
    QVERIFY(!label->movie());
    QCOMPARE(label->styleSheet(), QStringLiteral("image: url(':/icon/images/icon_mic_slience');"));
}

void tst_MicMutePopupView::indicationClosesSilently()
{
    QPointer<MicIndicationView> view = new MicIndicationView;
    QSignalSpy closed(view.data(), &MicIndicationView::signal_close);
    view->show();
    view->onMicVolumeChanged(60);
    QVERIFY(view->wavePanel()->waving());
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("speakHintLabel"))->text(),
             QStringLiteral("Please Speak"));

    QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("closeButton")),
                      Qt::LeftButton);

    QVERIFY(view->isHidden());
    QVERIFY(!view->wavePanel()->waving());
    QCOMPARE(closed.count(), 1);
    delete view.data();
}

QTEST_MAIN(tst_MicMutePopupView)
#include "tst_micmutepopupview.moc"
