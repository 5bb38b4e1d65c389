#include "logcapture.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "userstatestore.h"

#include "clientcontext.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "view/maskframe/snapmaskframe.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QSize kScreen(800, 600);
// Where the pointer rests when the mask has not moved it.
const QPoint kResting(3, 3);

// The selection as the mask reports it: from (left, top) to (right, bottom).
QRect selectionOf(const SnapMaskFrame &mask)
{
    return QRect(mask.selectionTopLeft(), mask.selectionBottomRight());
}

QRect span(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

/*
 * The region selection mask driven by real mouse and key events: new
 * selections, moves and resizes with their limits, where the size tip, the
 * action bar and the first-time tips go, and how a selection ends.
 */
class tst_SnapMaskFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newSelection_data();
    void newSelection();
    void reshape_data();
    void reshape();
    void narrowSelectionDoesNotMove();
    void cancel_data();
    void cancel();
    void sendAndSave();
    void sizeTipPlace_data();
    void sizeTipPlace();
    void actionBarPlace_data();
    void actionBarPlace();
    void tipsShowThreeTimesPerUser();

private:
    std::unique_ptr<SnapMaskFrame> newMask();
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held);
    void hover(QPoint p) { mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    // Points at from, presses the left button, drags to to and lets go.
    void drag(QPoint from, QPoint to);
    void restCursor() { QCursor::setPos(m_mask->mapToGlobal(kResting)); }
    QPoint cursor() const { return m_mask->mapFromGlobal(QCursor::pos()); }

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<SnapMaskFrame> m_mask;
};

void tst_SnapMaskFrame::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(UserStateStore::start());
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_user = std::make_unique<User>(QStringLiteral("u1"),
                                    QStringLiteral("Tess"),
                                    QString(),
                                    QStringLiteral("teacher"),
                                    QStringLiteral("token"),
                                    QString(),
                                    QString());
    m_context->currentUser = m_user.get();
    QVERIFY(UserStateStore::signIn(m_user->id));
}

void tst_SnapMaskFrame::cleanupTestCase()
{
    QVERIFY(UserStateStore::signOut());
    UserStateStore::stop();
    m_context.reset();
}

void tst_SnapMaskFrame::init()
{
    // The tips have been seen: they stay out of the way of other checks.
    StateLocalSaver::saveScreenshotTipsVisible(QStringLiteral("3"));
    m_mask = newMask();
    QVERIFY(QTest::qWaitForWindowExposed(m_mask.get()));
    restCursor();
}

void tst_SnapMaskFrame::cleanup()
{
    m_mask.reset();
}

std::unique_ptr<SnapMaskFrame> tst_SnapMaskFrame::newMask()
{
    auto mask = std::make_unique<SnapMaskFrame>(nullptr);
    mask->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    mask->setGeometry(QRect(QPoint(0, 0), kScreen));
    mask->setup();
    mask->showMask();
    return mask;
}

void tst_SnapMaskFrame::mouse(QEvent::Type type,
                              QPoint p,
                              Qt::MouseButton button,
                              Qt::MouseButtons held)
{
    QMouseEvent event(type, p, m_mask->mapToGlobal(p), button, held, Qt::NoModifier);
    QApplication::sendEvent(m_mask.get(), &event);
}

void tst_SnapMaskFrame::drag(QPoint from, QPoint to)
{
    // The handles are where the last paint put them.
    m_mask->repaint();
    hover(from);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void tst_SnapMaskFrame::newSelection_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QPoint>("cursor");

    QTest::newRow("down and right")
            << QPoint(100, 100) << QPoint(300, 200) << span(100, 100, 300, 200) << kResting;
    QTest::newRow("up and left") << QPoint(300, 200) << QPoint(100, 100) << span(100, 100, 300, 200)
                                 << kResting;
    // A slip of the hand: within 4 pixels along one axis selects nothing.
    QTest::newRow("4 px across") << QPoint(100, 100) << QPoint(104, 300) << span(0, 0, 0, 0)
                                 << kResting;
    QTest::newRow("4 px down") << QPoint(100, 100) << QPoint(300, 96) << span(0, 0, 0, 0)
                               << kResting;
    QTest::newRow("5 px") << QPoint(100, 100) << QPoint(105, 105) << span(100, 100, 105, 105)
                          << kResting;
    // The screen's far edges are reachable; beyond them the pointer is pulled back.
    QTest::newRow("past the screen")
            << QPoint(100, 100) << QPoint(900, 700) << span(100, 100, 800, 600) << QPoint(800, 600);
}

void tst_SnapMaskFrame::newSelection()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, selection);
    QFETCH(QPoint, cursor);

    drag(from, to);
    QCOMPARE(selectionOf(*m_mask), selection);
    QCOMPARE(this->cursor(), cursor);
    // The clear frame covers what is selected.
    auto *area = m_mask->findChild<QFrame *>(QStringLiteral("captureareaframe"));
    QCOMPARE(area->geometry(), QRect(selection.topLeft(), selection.bottomRight() - QPoint(1, 1)));
}

void tst_SnapMaskFrame::reshape_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QPoint>("cursor");

    // All from the selection (100, 100) - (300, 200).
    QTest::newRow("bottom-right corner")
            << QPoint(300, 200) << QPoint(350, 260) << span(100, 100, 350, 260) << kResting;
    QTest::newRow("corner past the opposite one flips")
            << QPoint(301, 201) << QPoint(50, 60) << span(50, 60, 100, 100) << kResting;
    QTest::newRow("top-left corner")
            << QPoint(99, 99) << QPoint(150, 120) << span(150, 120, 300, 200) << kResting;
    QTest::newRow("left edge") << QPoint(100, 150) << QPoint(150, 170) << span(150, 100, 300, 200)
                               << kResting;
    // An edge stops 5 pixels before the opposite one, and so does the pointer.
    QTest::newRow("left edge stops")
            << QPoint(100, 150) << QPoint(320, 170) << span(295, 100, 300, 200) << QPoint(295, 170);
    QTest::newRow("bottom edge stops")
            << QPoint(200, 201) << QPoint(210, 40) << span(100, 100, 300, 105) << QPoint(210, 106);
    QTest::newRow("top edge at the screen top")
            << QPoint(200, 100) << QPoint(200, -40) << span(100, 0, 300, 200) << QPoint(200, 0);
    QTest::newRow("move") << QPoint(200, 150) << QPoint(260, 170) << span(160, 120, 360, 220)
                          << kResting;
    // Against the screen edge the selection stops there, and so does the pointer.
    QTest::newRow("move against the right edge")
            << QPoint(200, 150) << QPoint(780, 160) << span(600, 110, 800, 210) << QPoint(700, 160);
}

void tst_SnapMaskFrame::reshape()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, selection);
    QFETCH(QPoint, cursor);

    drag(QPoint(100, 100), QPoint(300, 200));
    QCOMPARE(selectionOf(*m_mask), span(100, 100, 300, 200));
    drag(from, to);
    QCOMPARE(selectionOf(*m_mask), selection);
    QCOMPARE(this->cursor(), cursor);
    QCOMPARE(m_mask->findChild<QFrame *>(QStringLiteral("sharebtnframe"))
                     ->findChild<QLabel *>()
                     ->text(),
             QStringLiteral("%1*%2")
                     .arg(selection.right() - selection.left())
                     .arg(selection.bottom() - selection.top()));
}

void tst_SnapMaskFrame::narrowSelectionDoesNotMove()
{
    drag(QPoint(100, 100), QPoint(300, 300));
    // A corner has no minimum: 3 pixels wide.
    drag(QPoint(300, 300), QPoint(103, 300));
    QCOMPARE(selectionOf(*m_mask), span(100, 100, 103, 300));

    drag(QPoint(101, 150), QPoint(201, 180));
    QCOMPARE(m_mask->operateState(), int(MaskFrameBase::MoveSelection));
    QCOMPARE(selectionOf(*m_mask), span(100, 100, 103, 300));
}

void tst_SnapMaskFrame::cancel_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("maskGoes"); // the owner hides it after a button

    QTest::newRow("right button") << "right" << true;
    QTest::newRow("escape") << "escape" << true;
    QTest::newRow("cancel button") << "button" << false;
}

void tst_SnapMaskFrame::cancel()
{
    QFETCH(QString, how);
    QFETCH(bool, maskGoes);

    drag(QPoint(100, 100), QPoint(300, 200));
    QSignalSpy selected(m_mask.get(), &SnapMaskFrame::selectedSnap);
    QSignalSpy saved(m_mask.get(), &SnapMaskFrame::savepicture);
    if (how == "right") {
        mouse(QEvent::MouseButtonPress, QPoint(200, 150), Qt::RightButton, Qt::RightButton);
    } else if (how == "escape") {
        QTest::keyClick(m_mask.get(), Qt::Key_Escape);
    } else {
        auto *button = m_mask->findChild<QToolButton *>(QStringLiteral("snapcancelbtn"));
        QVERIFY(button->isVisible());
        button->click();
    }
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0), (QVariantList{QPoint(0, 0), QPoint(0, 0)}));
    QCOMPARE(saved.size(), 0);
    QCOMPARE(m_mask->isVisible(), !maskGoes);
    if (maskGoes) {
        QCOMPARE(selectionOf(*m_mask), span(0, 0, 0, 0));
        QVERIFY(!m_mask->findChild<QFrame *>(QStringLiteral("tstbtnframe"))->isVisible());
    }
}

void tst_SnapMaskFrame::sendAndSave()
{
    ReportRecorder reports;
    drag(QPoint(100, 100), QPoint(300, 200));
    QSignalSpy selected(m_mask.get(), &SnapMaskFrame::selectedSnap);
    QSignalSpy saved(m_mask.get(), &SnapMaskFrame::savepicture);

    m_mask->findChild<QToolButton *>(QStringLiteral("snapsendbtn"))->click();
    m_mask->findChild<QToolButton *>(QStringLiteral("snapsavebtn"))->click();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0), (QVariantList{QPoint(100, 100), QPoint(300, 200)}));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0), (QVariantList{QPoint(100, 100), QPoint(300, 200)}));

    QStringList buttons;
    for (const QVariantList &call : reports.arguments(QStringLiteral("ReportUserOptWithParas"))) {
        QCOMPARE(call.mid(0, 3), (QVariantList{"common", "51", "printscreen"}));
        QCOMPARE(call.mid(4), (QVariantList{"snapshot_frame_btn_click", 0}));
        const auto params = call.at(3).value<QMap<QString, QString>>();
        QCOMPARE(params.keys(), QStringList{"btn_name"});
        buttons << params.value(QStringLiteral("btn_name"));
    }
    QCOMPARE(buttons, (QStringList{"send_pic", "save_pic"}));
}

void tst_SnapMaskFrame::sizeTipPlace_data()
{
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QPoint>("place");

    QTest::newRow("above") << span(100, 100, 300, 200) << QPoint(100, 70);
    QTest::newRow("below, near the top") << span(100, 31, 300, 200) << QPoint(100, 200);
    QTest::newRow("inside, near top and bottom") << span(100, 31, 300, 572) << QPoint(105, 36);
}

void tst_SnapMaskFrame::sizeTipPlace()
{
    QFETCH(QRect, selection);
    QFETCH(QPoint, place);

    drag(selection.topLeft(), selection.bottomRight());
    auto *tip = m_mask->findChild<QFrame *>(QStringLiteral("sharebtnframe"));
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->geometry(), QRect(place, QSize(71, 27)));
}

void tst_SnapMaskFrame::actionBarPlace_data()
{
    QTest::addColumn<QString>("tipsSeen");
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QPoint>("bar");
    QTest::addColumn<int>("tipTop"); // -1: no tips

    QTest::newRow("below") << "3" << span(100, 100, 300, 200) << QPoint(180, 206) << -1;
    QTest::newRow("below, with tips") << "0" << span(100, 100, 300, 200) << QPoint(180, 206) << 252;
    QTest::newRow("above, near the bottom")
            << "3" << span(100, 300, 300, 560) << QPoint(180, 254) << -1;
    QTest::newRow("above with tips, as they need room below")
            << "2" << span(100, 300, 300, 480) << QPoint(180, 254) << 162;
    // No room above or below: inside, 6 pixels off the right border.
    QTest::newRow("inside") << "3" << span(100, 20, 300, 590) << QPoint(174, 544) << -1;
    QTest::newRow("inside, with tips") << "0" << span(100, 20, 300, 590) << QPoint(174, 544) << 452;
    QTest::newRow("at the left edge") << "3" << span(0, 100, 100, 200) << QPoint(0, 206) << -1;
}

void tst_SnapMaskFrame::actionBarPlace()
{
    QFETCH(QString, tipsSeen);
    QFETCH(QRect, selection);
    QFETCH(QPoint, bar);
    QFETCH(int, tipTop);

    StateLocalSaver::saveScreenshotTipsVisible(tipsSeen);
    m_mask = newMask();
    drag(selection.topLeft(), selection.bottomRight());
    auto *buttons = m_mask->findChild<QFrame *>(QStringLiteral("tstbtnframe"));
    auto *tips = m_mask->findChild<QFrame *>(QStringLiteral("btnTipFrame"));
    QVERIFY(buttons->isVisible());
    QCOMPARE(buttons->geometry(), QRect(bar, QSize(120, 40)));
    QCOMPARE(tips->isVisible(), tipTop >= 0);
    if (tipTop >= 0)
        QCOMPARE(tips->geometry().topLeft(), QPoint(bar.x(), tipTop));
}

void tst_SnapMaskFrame::tipsShowThreeTimesPerUser()
{
    StateLocalSaver::saveScreenshotTipsVisible(QStringLiteral("not a number"));
    m_mask = newMask();
    auto tipsShown = [this] {
        drag(QPoint(100, 100), QPoint(300, 200));
        const bool shown = m_mask->findChild<QFrame *>(QStringLiteral("btnTipFrame"))->isVisible();
        m_mask->reset();
        m_mask->showMask();
        return shown;
    };
    QVERIFY(tipsShown());
    QVERIFY(tipsShown());
    QVERIFY(tipsShown());
    QVERIFY(!tipsShown());
    QCOMPARE(StateLocalSaver::getScreenshotTipsVisible(), QStringLiteral("3"));

    // A later run of the program remembers it.
    m_mask = newMask();
    QVERIFY(!tipsShown());
}

QTEST_MAIN(tst_SnapMaskFrame)
#include "tst_snapmaskframe.moc"
