#include "clientcontext.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "view/common/uisettings.h"
#include "view/startclassview/startclasscenterview.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const int kWaiting = 1;
const int kOngoing = 2;

// Records the view's geometry each time it moves or changes size.
class GeometryLog : public QObject
{
public:
    QRect last;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            last = static_cast<QWidget *>(watched)->geometry();
        return false;
    }
};

} // namespace

/*
 * The teacher's big start button: where it sits, what a click asks for, how
 * it answers the results of starting the class, and its farewell flight.
 */
class tst_StartClassCenterView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void setupBuildsHiddenButton();
    void centresOverBuddy_data();
    void centresOverBuddy();
    void click_data();
    void click();
    void startResults_data();
    void startResults();
    void startedStopsListening();
    void gatherModeSeeThrough();
    void animationEndsOnTargetAndDeletes();
    void resetDuringAnimationLeavesDeletionToOwner();

private:
    void setClassStatus(int status) { m_context->currentClass->status = status; }
    void announce(int result)
    {
        Q_EMIT NotificationCenter::instance()->signal_toggleClassResult(m_context->currentClass,
                                                                        result);
    }
    QPushButton *button() const
    {
        return m_view->findChild<QPushButton *>(QStringLiteral("StartClassCenterViewBtn"));
    }

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<QWidget> m_buddy;
    QPointer<StartClassCenterView> m_view;
};

void tst_StartClassCenterView::initTestCase()
{
    QVERIFY(UISettings::soleInstance()->loadStrings(":/json/scripts/string-en.json", "en"));
    UISettings::soleInstance()->setLanguage("en");
}

void tst_StartClassCenterView::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","teacher_id":"1001"})"));
    setClassStatus(kWaiting);
    m_buddy = std::make_unique<QWidget>();
    m_buddy->setGeometry(100, 80, 600, 400);
    m_buddy->show();
    m_view = new StartClassCenterView(m_buddy.get(), nullptr);
    m_view->setup();
}

void tst_StartClassCenterView::cleanup()
{
    delete m_view;
    m_buddy.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

void tst_StartClassCenterView::setupBuildsHiddenButton()
{
    QVERIFY(!m_view->isVisible());
    QCOMPARE(m_view->objectName(), QStringLiteral("StartClassCenterView"));
    QCOMPARE(m_view->size(), QSize(170, 84));
    QVERIFY(m_view->isTrackVisible());
    QVERIFY(button());
    QCOMPARE(button()->focusPolicy(), Qt::NoFocus);
    // The pill fills the view but for the glow's margin below it.
    m_view->show();
    QCOMPARE(button()->geometry(), QRect(0, 0, 170, 54));
    m_view->hide();
    const QList<QLabel *> labels = button()->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 2);
    // The bell keeps its picture's size, so the picture must be there.
    QCOMPARE(labels.at(0)->size(), QSize(18, 22));
    QCOMPARE(labels.at(1)->text(), QStringLiteral("Start"));
}

void tst_StartClassCenterView::centresOverBuddy_data()
{
    QTest::addColumn<QSize>("buddySize");
    QTest::addColumn<QPoint>("offset");

    QTest::newRow("larger buddy") << QSize(600, 400) << QPoint(215, 158);
    // Negative offsets truncate toward zero: the view sticks out both sides.
    QTest::newRow("smaller buddy") << QSize(101, 51) << QPoint(-34, -16);
}

void tst_StartClassCenterView::centresOverBuddy()
{
    QFETCH(QSize, buddySize);
    QFETCH(QPoint, offset);
    m_buddy->resize(buddySize);

    m_view->showStartClassBtn();

    QVERIFY(m_view->isVisible());
    QCOMPARE(m_view->geometry(), QRect(m_buddy->mapToGlobal(offset), QSize(170, 84)));

    m_buddy->move(300, 200);
    m_view->adjustDisplayPos();
    QCOMPARE(m_view->pos(), m_buddy->mapToGlobal(offset));
}

void tst_StartClassCenterView::click_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("asked");

    QTest::newRow("waiting class") << kWaiting << true;
    QTest::newRow("running class") << kOngoing << false;
}

void tst_StartClassCenterView::click()
{
    QFETCH(int, status);
    QFETCH(bool, asked);
    QSignalSpy clicked(NotificationCenter::instance(),
                       &NotificationCenter::signal_CenterClassBtnClicked);
    m_view->showStartClassBtn();
    setClassStatus(status);

    QTest::mouseClick(button(), Qt::LeftButton);

    QCOMPARE(clicked.size(), asked ? 1 : 0);
    QVERIFY(!button()->isEnabled() || !asked);
    QCOMPARE(m_view->isVisible(), asked);
    if (asked)
        return;
    // Reset for good: a later result brings nothing back.
    setClassStatus(kWaiting);
    announce(4);
    QVERIFY(!m_view->isVisible());
}

void tst_StartClassCenterView::startResults_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("shown");

    QTest::newRow("cannot start now") << 3 << kWaiting << true;
    QTest::newRow("teacher cancelled") << 4 << kWaiting << true;
    QTest::newRow("request failed") << 5 << kWaiting << true;
    QTest::newRow("too early") << 6 << kWaiting << true;
    QTest::newRow("other result while waiting") << 2 << kWaiting << true;
    QTest::newRow("other result once running") << 2 << kOngoing << false;
    QTest::newRow("cancelled once running") << 4 << kOngoing << false;
}

void tst_StartClassCenterView::startResults()
{
    QFETCH(int, result);
    QFETCH(int, status);
    QFETCH(bool, shown);
    m_view->showStartClassBtn();
    QTest::mouseClick(button(), Qt::LeftButton);
    QVERIFY(!button()->isEnabled());
    m_buddy->move(250, 150);
    setClassStatus(status);

    announce(result);

    QCOMPARE(m_view->isVisible(), shown);
    if (!shown)
        return;
    QVERIFY(button()->isEnabled());
    QCOMPARE(m_view->pos(), m_buddy->mapToGlobal(QPoint(215, 158)));
}

void tst_StartClassCenterView::startedStopsListening()
{
    m_view->showStartClassBtn();
    QTest::mouseClick(button(), Qt::LeftButton);

    announce(1);
    QVERIFY(!button()->isEnabled());
    announce(4);
    QVERIFY(!button()->isEnabled());

    // A result without a class entry changes nothing either.
    StartClassCenterView other(m_buddy.get(), nullptr);
    other.setup();
    other.showStartClassBtn();
    Q_EMIT NotificationCenter::instance()->signal_toggleClassResult(nullptr, 2);
    setClassStatus(kOngoing);
    Q_EMIT NotificationCenter::instance()->signal_toggleClassResult(nullptr, 2);
    QVERIFY(other.isVisible());
}

void tst_StartClassCenterView::gatherModeSeeThrough()
{
    m_view->tempHideBtn();
    QCOMPARE(m_view->windowOpacity(), 1.0);

    m_view->showStartClassBtn();
    m_view->tempHideBtn();
    QVERIFY(m_view->isVisible());
    QVERIFY(m_view->windowOpacity() > 0.0 && m_view->windowOpacity() < 0.02);
    m_view->recoverBtnFromTempHide();
    QCOMPARE(m_view->windowOpacity(), 1.0);
}

void tst_StartClassCenterView::animationEndsOnTargetAndDeletes()
{
    m_view->showStartClassBtn();
    GeometryLog geometry;
    m_view->installEventFilter(&geometry);
    const QPoint target(720, 12);

    m_view->showAnimation(target);

    QVERIFY(m_view->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!m_view, 10000);
    QCOMPARE(geometry.last, QRect(target, QSize(60, 52)));
}

void tst_StartClassCenterView::resetDuringAnimationLeavesDeletionToOwner()
{
    m_view->showStartClassBtn();
    const QRect end(QPoint(720, 12), QSize(60, 52));
    m_view->showAnimation(end.topLeft());

    m_view->reset();
    QVERIFY(!m_view->isVisible());

    // The last step of the animation ends it at once.
    QTRY_COMPARE_WITH_TIMEOUT(m_view->geometry(), end, 10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_view);
    QVERIFY(!m_view->isVisible());
}

QTEST_MAIN(tst_StartClassCenterView)
#include "tst_startclasscenterview.moc"
