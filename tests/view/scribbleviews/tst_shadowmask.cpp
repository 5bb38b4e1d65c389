#include "uisupport.h"
#include "view/common/uisettings.h"
#include "view/scribbleviews/shadowmask.h"

#include <QLabel>
#include <QtTest>

#include <memory>

class tst_ShadowMask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheRefreshNotice();
    void hidesItselfAfterItsTime();
    void showingAgainRestartsTheTime();
    void hideWithoutTimerOnlyHides();

private:
    std::unique_ptr<QWidget> m_window;
    ShadowMask *m_mask = nullptr;
};

void tst_ShadowMask::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_ShadowMask::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->show();
    m_mask = new ShadowMask(m_window.get());
}

void tst_ShadowMask::cleanup()
{
    m_window.reset();
    m_mask = nullptr;
}

void tst_ShadowMask::showsTheRefreshNotice()
{
    auto *label = m_mask->findChild<QLabel *>();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Courseware refreshing, please wait"));
    QVERIFY(m_mask->isWindow());
    QVERIFY(qAbs(m_mask->windowOpacity() - 0.6) < 0.005);
}

void tst_ShadowMask::hidesItselfAfterItsTime()
{
    m_mask->showShadowMask(20);
    QVERIFY(m_mask->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!m_mask->isVisible(), 10000);
}

void tst_ShadowMask::showingAgainRestartsTheTime()
{
    m_mask->showShadowMask(20);
    m_mask->showShadowMask(600000);
    // A later timer: the first interval, had it stayed, would expire first.
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy passed(&later, &QTimer::timeout);
    later.start(200);
    QVERIFY(passed.wait(10000));
    QVERIFY(m_mask->isVisible());

    m_mask->showShadowMask(20);
    QTRY_VERIFY_WITH_TIMEOUT(!m_mask->isVisible(), 10000);
}

void tst_ShadowMask::hideWithoutTimerOnlyHides()
{
    m_mask->show();
    m_mask->hideShadowMask();
    QVERIFY(!m_mask->isVisible());
    m_mask->showShadowMask(600000);
    m_mask->hideShadowMask();
    QVERIFY(!m_mask->isVisible());
}

QTEST_MAIN(tst_ShadowMask)
#include "tst_shadowmask.moc"
