#include "clientcontext.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "view/autoLayoutView/autolayoutview.h"
#include "view/common/uisettings.h"
#include "view/previewframe/floatpreviewautoadjustmgr.h"

#include <QAbstractEventDispatcher>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const char kModeKey[] = "c1autoAjust";
const int kHideMs = 5000;

} // namespace

/*
 * The teacher's switch between free and adaptive placement of the floating
 * seats: the mode it starts in, what a click announces and stores, and when
 * it shows and hides.
 */
class tst_AutoLayoutView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void storedChoiceDecidesTheMode_data();
    void storedChoiceDecidesTheMode();
    void clicksAnnounceAndStoreAChange();
    void showsInClassesWithFloatingSeatsOnly_data();
    void showsInClassesWithFloatingSeatsOnly();
    void dragKeepsTheSwitchShown();
    void hidesUnlessThePointerStays();

private:
    AutoLayoutView *makeView();
    QPushButton *button(const char *textKey) const;
    bool selected(const char *textKey) const;
    QList<int> hideTimers() const;

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<QWidget> m_window;
    AutoLayoutView *m_view = nullptr;
};

void tst_AutoLayoutView::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_AutoLayoutView::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->appMode = AppMode1vsN;
    m_window = std::make_unique<QWidget>();
}

void tst_AutoLayoutView::cleanup()
{
    m_window.reset();
    m_view = nullptr;
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

AutoLayoutView *tst_AutoLayoutView::makeView()
{
    m_view = new AutoLayoutView(m_window.get());
    m_view->setup();
    return m_view;
}

QPushButton *tst_AutoLayoutView::button(const char *textKey) const
{
    const QString text = UISettings::soleInstance()->getString(QLatin1String(textKey));
    for (QPushButton *candidate : m_view->findChildren<QPushButton *>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

bool tst_AutoLayoutView::selected(const char *textKey) const
{
    return button(textKey)->styleSheet().startsWith(
            QLatin1String("QPushButton{border:none;border-radius:18px;background:#5fa2ee;"));
}

QList<int> tst_AutoLayoutView::hideTimers() const
{
    QList<int> intervals;
    for (const auto &timer : QAbstractEventDispatcher::instance()->registeredTimers(m_view))
        intervals << timer.interval;
    return intervals;
}

void tst_AutoLayoutView::storedChoiceDecidesTheMode_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("adaptive");
    QTest::newRow("first visit") << QString() << false;
    QTest::newRow("adaptive") << "LayoutAdjust" << true;
    QTest::newRow("free") << "LayoutFree" << false;
    QTest::newRow("unknown") << "Layout" << false;
}

void tst_AutoLayoutView::storedChoiceDecidesTheMode()
{
    QFETCH(QString, stored);
    QFETCH(bool, adaptive);
    m_context->localData.insert(QLatin1String(kModeKey), stored);
    QSignalSpy changes(NotificationCenter::instance(),
                       &NotificationCenter::signal_AutoAdjustLayoutStatuChange);

    makeView();

    QCOMPARE(m_view->getIsAutoAdjustOn(), adaptive);
    QCOMPARE(FloatPreviewAutoAdjustMgr::instance()->isAutoAdjustOn(), adaptive);
    QCOMPARE(selected("layoutauto"), adaptive);
    QCOMPARE(selected("layoutfree"), !adaptive);
    QCOMPARE(m_view->size(), QSize(250, 42));
    QVERIFY(m_view->isHidden());
    QCOMPARE(changes.size(), 0);
}

void tst_AutoLayoutView::clicksAnnounceAndStoreAChange()
{
    // The arrangement switches only with a board to arrange the seats on.
    QWidget board;
    board.resize(800, 450);
    FloatPreviewAutoAdjustMgr::setSliderFrameOverride(&board);
    makeView();
    QSignalSpy changes(NotificationCenter::instance(),
                       &NotificationCenter::signal_AutoAdjustLayoutStatuChange);

    button("layoutauto")->click();
    button("layoutauto")->click(); // selected already: no change to announce
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toBool(), true);
    QCOMPARE(m_context->getLocalData(QLatin1String(kModeKey)), QStringLiteral("LayoutAdjust"));
    QVERIFY(selected("layoutauto"));
    QVERIFY(FloatPreviewAutoAdjustMgr::instance()->isAutoAdjustOn());

    button("layoutfree")->click();
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.last().first().toBool(), false);
    QCOMPARE(m_context->getLocalData(QLatin1String(kModeKey)), QStringLiteral("LayoutFree"));
    QVERIFY(selected("layoutfree"));
    QVERIFY(!m_view->getIsAutoAdjustOn());
    QVERIFY(!FloatPreviewAutoAdjustMgr::instance()->isAutoAdjustOn());
    FloatPreviewAutoAdjustMgr::setSliderFrameOverride(nullptr);
}

void tst_AutoLayoutView::showsInClassesWithFloatingSeatsOnly_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("shown");
    QTest::newRow("one to one") << int(AppMode1vs1) << false;
    QTest::newRow("one to N") << int(AppMode1vsN) << true;
    QTest::newRow("large class") << int(AppModeLargeClass) << false;
    QTest::newRow("small class") << int(AppModeSmallClass) << true;
}

void tst_AutoLayoutView::showsInClassesWithFloatingSeatsOnly()
{
    QFETCH(int, appMode);
    QFETCH(bool, shown);
    m_context->appMode = appMode;
    makeView();

    m_view->showView();

    QCOMPARE(m_view->wantsVisible(), shown);
    // Shown, it hides itself after a while.
    QCOMPARE(hideTimers(), shown ? QList<int>{kHideMs} : QList<int>{});
}

void tst_AutoLayoutView::dragKeepsTheSwitchShown()
{
    makeView();
    NotificationCenter *hub = NotificationCenter::instance();

    Q_EMIT hub->signal_FloatPreviewDragStatus(true);
    QVERIFY(m_view->wantsVisible());
    QVERIFY(hideTimers().isEmpty());
    m_view->showView(); // a seat placed while dragging: still no hiding
    QVERIFY(hideTimers().isEmpty());

    Q_EMIT hub->signal_FloatPreviewDragStatus(false);
    QCOMPARE(hideTimers(), QList<int>{kHideMs});
    QVERIFY(m_view->wantsVisible());
}

void tst_AutoLayoutView::hidesUnlessThePointerStays()
{
    makeView();
    m_view->showView();
    QVERIFY(m_view->wantsVisible());

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(m_view, &enter);
    QVERIFY(hideTimers().isEmpty());

    m_view->setTimeScale(0.01);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_view, &leave);
    QCOMPARE(hideTimers(), QList<int>{kHideMs / 100});
    QTRY_VERIFY(!m_view->wantsVisible());
    QVERIFY(hideTimers().isEmpty());
}

QTEST_MAIN(tst_AutoLayoutView)
#include "tst_autolayoutview.moc"
