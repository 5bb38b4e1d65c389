#include "clientcontext.h"
#include "controller/handsuphandler.h"
#include "model/usermanager.h"
#include "model/userstate.h"

#include <QtTest>

#include <memory>

namespace {

// The large-class tool frame's keep time, shortened by the test scale.
const int kKeepTimeMs = 60000;
const double kKeepTimeScale = 0.005; // 300 ms

QList<bool> valuesOf(const QSignalSpy &spy)
{
    QList<bool> values;
    for (const QList<QVariant> &arguments : spy)
        values.append(arguments[0].toBool());
    return values;
}

} // namespace

class tst_HandsUpHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void withoutKeepTimeReleaseLowersAtOnce();
    void keepTimeHoldsTheHandThroughReleases();
    void pressRestartsTheKeepTime();
    void resetLowersQuietly();
    void setHandupAndRepeatedPress();
    void worksWithoutOwnUser();

private:
    static bool ownHandUp() { return UserManager::soleInstance->getSelfState()->isHandup(); }

    std::unique_ptr<ClientContext> m_context;
};

void tst_HandsUpHandler::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentUser = UserManager::soleInstance->addSelf(R"({"id":"me","type":"student"})");
    HandsUpHandler::setKeepTimeScale(kKeepTimeScale);
}

void tst_HandsUpHandler::cleanup()
{
    HandsUpHandler::setKeepTimeScale(1.0);
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_HandsUpHandler::withoutKeepTimeReleaseLowersAtOnce()
{
    HandsUpHandler hand(0);
    QSignalSpy raised(&hand, &HandsUpHandler::signal_handsUp);

    hand.release(); // not raised: nothing
    hand.press();
    QVERIFY(hand.isRaised());
    QVERIFY(ownHandUp());
    hand.release();

    QVERIFY(!hand.isRaised());
    QVERIFY(!ownHandUp());
    QCOMPARE(valuesOf(raised), (QList<bool>{true, false}));
}

void tst_HandsUpHandler::keepTimeHoldsTheHandThroughReleases()
{
    HandsUpHandler hand(kKeepTimeMs);
    QSignalSpy raised(&hand, &HandsUpHandler::signal_handsUp);

    hand.press();
    hand.release();
    hand.release();
    QVERIFY(hand.isRaised());
    QVERIFY(ownHandUp());
    QCOMPARE(valuesOf(raised), QList<bool>{true});

    QTRY_VERIFY_WITH_TIMEOUT(!hand.isRaised(), 30000);
    QVERIFY(!ownHandUp());
    QCOMPARE(valuesOf(raised), (QList<bool>{true, false}));
    // Once down, a release has nothing left to lower.
    hand.release();
    QCOMPARE(raised.size(), 2);
}

void tst_HandsUpHandler::pressRestartsTheKeepTime()
{
    const int keepMs = int(kKeepTimeMs * kKeepTimeScale);
    HandsUpHandler hand(kKeepTimeMs);
    QSignalSpy raised(&hand, &HandsUpHandler::signal_handsUp);

    hand.press();
    QTest::qWait(keepMs / 2);
    QElapsedTimer sinceSecondPress;
    sinceSecondPress.start();
    hand.press();
    hand.release();
    QTRY_VERIFY_WITH_TIMEOUT(!hand.isRaised(), 30000);

    // A keep time counted from the first press would have ended about half a
    // keep time after the second; a late timer only makes this longer.
    QVERIFY2(sinceSecondPress.elapsed() >= keepMs * 9 / 10,
             qPrintable(QString::number(sinceSecondPress.elapsed())));
    QCOMPARE(valuesOf(raised), (QList<bool>{true, true, false}));
}

void tst_HandsUpHandler::resetLowersQuietly()
{
    HandsUpHandler hand(kKeepTimeMs);
    hand.press();
    QSignalSpy raised(&hand, &HandsUpHandler::signal_handsUp);

    hand.reset();
    QVERIFY(!hand.isRaised());
    QVERIFY(!ownHandUp());
    // The keep time is stopped too: nothing comes down later.
    QTest::qWait(int(kKeepTimeMs * kKeepTimeScale) * 2);
    QVERIFY(raised.isEmpty());
}

void tst_HandsUpHandler::setHandupAndRepeatedPress()
{
    HandsUpHandler hand(0);
    QSignalSpy raised(&hand, &HandsUpHandler::signal_handsUp);

    hand.onPressed(); // down: nothing to repeat
    hand.setHandup(true);
    QVERIFY(ownHandUp());
    hand.onPressed();
    hand.setHandup(false);
    hand.onPressed();

    QVERIFY(!ownHandUp());
    QCOMPARE(valuesOf(raised), (QList<bool>{true, true, false}));
}

void tst_HandsUpHandler::worksWithoutOwnUser()
{
    UserManager::soleInstance->reset();
    HandsUpHandler hand(0);
    hand.press();
    QVERIFY(hand.isRaised());
    hand.release();
    QVERIFY(!hand.isRaised());
}

QTEST_GUILESS_MAIN(tst_HandsUpHandler)
#include "tst_handsuphandler.moc"
