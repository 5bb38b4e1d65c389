#include "logcapture.h"
#include "webpagesupport.h"

#include "modules/cef-web-adapter/cef_dice_web_adapter.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

/*
 * The die page's bridge outside a page: which numbers reach the page's roll
 * function and when, and what the page's clicks ask for.
 */
class tst_CefDiceWebAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void numbersReachThePage_data();
    void numbersReachThePage();
    void clicks_data();
    void clicks();

private:
    std::unique_ptr<RecordingView> m_view;
    CefDiceWebAdapter *m_adapter = nullptr;
};

void tst_CefDiceWebAdapter::init()
{
    m_view = std::make_unique<RecordingView>();
    m_adapter = new CefDiceWebAdapter(m_view.get(), QStringLiteral("webAdapter"));
}

void tst_CefDiceWebAdapter::cleanup()
{
    m_view.reset();
}

void tst_CefDiceWebAdapter::numbersReachThePage_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QString>("callback");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QStringList>("scripts");

    QTest::newRow("only the latest waiting number")
            << QList<int>{3, 4} << "random" << QList<int>{} << QStringList{"random(4)"};
    QTest::newRow("numbers once ready go straight") << QList<int>{} << "random" << QList<int>{1, 6}
                                                    << QStringList{"random(1)", "random(6)"};
    QTest::newRow("no die has 0 or 7")
            << QList<int>{7} << "random" << QList<int>{0, 7, 5} << QStringList{"random(5)"};
    QTest::newRow("a played number does not come back")
            << QList<int>{2} << "random" << QList<int>{} << QStringList{"random(2)"};
    QTest::newRow("a callback that is no function name is refused")
            << QList<int>{2} << "alert(1);random" << QList<int>{3} << QStringList{};
}

void tst_CefDiceWebAdapter::numbersReachThePage()
{
    QFETCH(QList<int>, before);
    QFETCH(QString, callback);
    QFETCH(QList<int>, after);
    QFETCH(QStringList, scripts);

    for (int number : before)
        m_adapter->setDiceNumber(number);
    QVERIFY(m_view->scripts.isEmpty());
    m_adapter->setCallback(callback);
    for (int number : after)
        m_adapter->setDiceNumber(number);
    // The page naming its function again replays nothing.
    m_adapter->setCallback(callback);
    QCOMPARE(m_view->scripts, scripts);
}

void tst_CefDiceWebAdapter::clicks_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QVariantList>("restarts");

    QTest::newRow("at rest: a new number") << "animationstop" << QVariantList{true};
    QTest::newRow("rolling: the same number") << "animationrunning" << QVariantList{false};
    QTest::newRow("case counts") << "AnimationStop" << QVariantList{};
    QTest::newRow("anything else") << "" << QVariantList{};
}

void tst_CefDiceWebAdapter::clicks()
{
    QFETCH(QString, state);
    QFETCH(QVariantList, restarts);

    QSignalSpy clicked(m_adapter, &CefDiceWebAdapter::signal_userClick);
    LogCapture log;
    m_adapter->userClick(state);
    QVariantList emitted;
    for (const QList<QVariant> &args : qAsConst(clicked))
        emitted << args.value(0);
    QCOMPARE(emitted, restarts);
    QCOMPARE(log.contains("CefDiceWebAdapter::userClick state is wrong:"), restarts.isEmpty());
}

QTEST_MAIN(tst_CefDiceWebAdapter)
#include "tst_cefdicewebadapter.moc"
