#include "testengine.h"
#include "uisupport.h"

#include "view/popup/volumepopupview.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <memory>

/*
 * The volume pop-ups: a value set by the host is not reported back, the
 * machine's volume is taken when the engine handles it, and where each form
 * opens.
 */
class tst_VolumePopupView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void onlyTheUsersValueIsReported();
    void startsFromTheSystemVolume_data();
    void startsFromTheSystemVolume();
    void placement_data();
    void placement();
    void hidingTellsAndDeactivationCloses();

private:
    template<typename Popup>
    Popup *makePopup()
    {
        auto *popup = new Popup(m_window.get());
        popup->setup();
        m_popup = popup;
        return popup;
    }
    QSlider *slider() const { return m_popup->findChild<QSlider *>(); }

    std::unique_ptr<QWidget> m_window;
    QWidget *m_anchor = nullptr;
    QPointer<VolumePopupView> m_popup;
    std::unique_ptr<TestEngine> m_engine;
    int m_systemVolume = 70;
};

void tst_VolumePopupView::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    StreamContext::SystemOutput output;
    output.volume = [this] {
        return m_systemVolume;
    };
    output.setVolume = [](int) {
    };
    output.isMuted = [] {
        return false;
    };
    output.setMuted = [](bool) {
    };
    StreamContext::setSystemOutput(output);
}

void tst_VolumePopupView::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(0, 0, 800, 600);
    m_anchor = new QWidget(m_window.get());
    m_anchor->setGeometry(400, 300, 30, 30);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_VolumePopupView::cleanup()
{
    delete m_popup.data();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    m_window.reset();
}

void tst_VolumePopupView::onlyTheUsersValueIsReported()
{
    auto *popup = makePopup<LuVolumePopupView>();
    QSignalSpy reported(popup, &VolumePopupView::signal_volumeChanged);

    popup->setInitValue(40);
    QCOMPARE(slider()->value(), 40);
    slider()->setValue(55);

    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.first().first().toInt(), 55);
}

void tst_VolumePopupView::startsFromTheSystemVolume_data()
{
    QTest::addColumn<bool>("engine");
    QTest::addColumn<bool>("handlesSystemVolume");
    QTest::addColumn<int>("systemVolume");
    QTest::addColumn<int>("shown");
    QTest::newRow("no engine") << false << false << 70 << 30;
    QTest::newRow("an engine of its own volume") << true << false << 70 << 30;
    QTest::newRow("an engine of the system volume") << true << true << 70 << 70;
    QTest::newRow("a silent machine") << true << true << 0 << 0;
}

void tst_VolumePopupView::startsFromTheSystemVolume()
{
    QFETCH(bool, engine);
    QFETCH(bool, handlesSystemVolume);
    QFETCH(int, systemVolume);
    QFETCH(int, shown);
    if (engine) {
        m_engine = std::make_unique<TestEngine>();
        m_engine->handlesSystemVolume = handlesSystemVolume;
        StreamContext::streamContext = m_engine.get();
    }
    m_systemVolume = systemVolume;
    auto *popup = makePopup<LuVolumePopupView>();
    QSignalSpy reported(popup, &VolumePopupView::signal_volumeChanged);
    popup->setInitValue(30);

    popup->show(m_anchor);

    QCOMPARE(popup->value(), shown);
    QCOMPARE(reported.count(), 0);
}

void tst_VolumePopupView::placement_data()
{
    QTest::addColumn<bool>("headerBarLook");
    QTest::addColumn<int>("anchorY");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("top"); // relative to the anchor's top
    QTest::newRow("header bar: 17 px below") << true << 300 << QSize(134, 31) << 30 + 17;
    QTest::newRow("plain: above the anchor") << false << 300 << QSize(34, 103) << -103;
    QTest::newRow("plain: no room above, below") << false << 50 << QSize(34, 103) << 30;
}

void tst_VolumePopupView::placement()
{
    QFETCH(bool, headerBarLook);
    QFETCH(int, anchorY);
    QFETCH(QSize, size);
    QFETCH(int, top);
    m_anchor->move(400, anchorY);
    VolumePopupView *popup
            = headerBarLook ? makePopup<LuVolumePopupView>() : makePopup<VolumePopupView>();
    QCOMPARE(popup->size(), size);
    popup->show(nullptr);
    QVERIFY(!popup->isVisible());

    popup->show(m_anchor);

    const QPoint anchor = m_anchor->mapToGlobal(QPoint(0, 0));
    QCOMPARE(popup->geometry().topLeft(),
             QPoint(anchor.x() - ((size.width() - 30) >> 1), anchor.y() + top));
}

void tst_VolumePopupView::hidingTellsAndDeactivationCloses()
{
    auto *popup = makePopup<LuVolumePopupView>();
    QSignalSpy hidden(popup, &VolumePopupView::signal_hide);
    popup->show(m_anchor);

    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(popup, &deactivate);

    QCOMPARE(hidden.count(), 1);
    QTRY_VERIFY(!m_popup);
}

QTEST_MAIN(tst_VolumePopupView)
#include "tst_volumepopupview.moc"
