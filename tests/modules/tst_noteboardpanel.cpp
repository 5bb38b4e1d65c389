// The note board's panels: their geometry, the students following the
// teacher's scroll, the teacher's position announcements, and the note's
// writing drawn over the real drawing engine (loaded from this test's
// Frameworks folder), saved to the real class-state store and drawn again.
#include "loopbackimsession.h"
#include "uisupport.h"
#include "userstatestore.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "modules/note_board/studentnoteboardpanel.h"
#include "modules/note_board/teachernoteboardpanel.h"
#include "notificationcenter.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

constexpr int kIntervalMs = 40;
constexpr int kWaitMs = 15000;
const QString kNote = QStringLiteral("note_c1_T1_01");

} // namespace

class tst_NoteBoardPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sizing_data();
    void sizing();
    void movableAreaIsTheOffsetInside();
    void studentFollowsTheScaledOffset_data();
    void studentFollowsTheScaledOffset();
    void teacherAnnouncesTheLatestOffsetPerTick();
    void plainPanelKeepsANoteUntilTheRoomIsEntered();
    void noteAskedForBeforeTheRoomIsEntered_data();
    void noteAskedForBeforeTheRoomIsEntered();
    void closeButtonTakesItsClickThroughThePanelsWindow();
    void noteIsDrawnOnTheCanvas();
    void teachersWritingIsSavedAndDrawnAgain();

private:
    std::unique_ptr<ScribbleRoom> enteredRoom();
    // Draws a line across the note's canvas with the mouse.
    void drawLine(ScribbleContext *context);
    // Until every tick due by now has run.
    void waitTicks(int ticks);

    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<ClientContext> m_context;
};

void tst_NoteBoardPanel::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(UserStateStore::start());
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("T1"));
    ImSession::imSession = m_session.get();
    TeacherNoteBoardPanel::setPositionIntervalMs(kIntervalMs);
}

void tst_NoteBoardPanel::cleanupTestCase()
{
    ImSession::imSession = nullptr;
    m_session.reset();
    UserStateStore::stop();
}

void tst_NoteBoardPanel::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    // No room service answers here: entry is the engine's callback below.
    m_context->setParameter(QStringLiteral("scribbleport"), QStringLiteral("1"));
    m_context->currentClass
            = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1","teacher_id":"T1"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->status = 2;
    serializationCenter *store = getSerializationCenter();
    store->setIsTeacher(true);
    store->setClassId(QStringLiteral("0"), m_context->currentClass->getClassId());
}

void tst_NoteBoardPanel::cleanup()
{
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

std::unique_ptr<ScribbleRoom> tst_NoteBoardPanel::enteredRoom()
{
    auto room = std::make_unique<ScribbleRoom>();
    if (!room->initialize())
        return nullptr;
    room->EnterRoom(Scribble::seatRole_Teacher,
                    QStringLiteral("c1"),
                    QStringLiteral("1001"),
                    Scribble::roomType_Other);
    room->onEnterSuccess();
    return room;
}

void tst_NoteBoardPanel::drawLine(ScribbleContext *context)
{
    context->room()->EnableDraw(true);
    context->room()->setPenType(Scribble::PenType_Pen);
    context->room()->setPenWidth(8);
    QWidget *canvas = context->hostFrame()->findChild<QWidget *>();
    QVERIFY(canvas);
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(20, 150));
    for (int step = 1; step <= 10; ++step) {
        QMouseEvent move(
                QEvent::MouseMove, QPoint(20 + 30 * step, 150), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(320, 150));
    QVERIFY(context->haveStoke());
}

void tst_NoteBoardPanel::waitTicks(int ticks)
{
    bool due = false;
    QTimer::singleShot(ticks * kIntervalMs, this, [&due] { due = true; });
    QTRY_VERIFY_WITH_TIMEOUT(due, kWaitMs);
}

void tst_NoteBoardPanel::sizing_data()
{
    QTest::addColumn<QSize>("canvasAsked");
    QTest::addColumn<QSize>("canvas");

    // Twenty times the 555 px below the header and its separator.
    QTest::newRow("no canvas") << QSize(0, 0) << QSize(400, 11100);
    QTest::newRow("canvas width only") << QSize(300, 0) << QSize(400, 11100);
    QTest::newRow("canvas given") << QSize(300, 900) << QSize(300, 900);
}

void tst_NoteBoardPanel::sizing()
{
    QFETCH(QSize, canvasAsked);
    QFETCH(QSize, canvas);
    NoteBoardPanel panel(nullptr);
    QCOMPARE(panel.getHeaderFrameHeight(), 45);
    panel.resetDrawBoard(600, 400, canvasAsked.width(), canvasAsked.height());
    QCOMPARE(panel.size(), QSize(400, 600));
    QCOMPARE(QSize(panel.getCanvasWidth(), panel.getCanvasHeight()), canvas);
}

void tst_NoteBoardPanel::movableAreaIsTheOffsetInside()
{
    QWidget parent;
    NoteBoardPanel panel(&parent);
    panel.move(120, 80);
    panel.setNoteBoardMovableArea(100, 50, 800, 600);
    QCOMPARE(panel.getNoteBoardMovableArea(), QRect(QPoint(20, 30), QPoint(819, 629)));
    QCOMPARE(panel.getNoteBoardRect().topLeft(), QPoint(120, 80));
}

void tst_NoteBoardPanel::studentFollowsTheScaledOffset_data()
{
    QTest::addColumn<float>("ratio");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("slider");

    QTest::newRow("half, truncated") << 0.5f << 301 << 150;
    QTest::newRow("as sent") << 1.0f << 301 << 301;
    QTest::newRow("a third") << 0.3333f << 1000 << 333;
}

void tst_NoteBoardPanel::studentFollowsTheScaledOffset()
{
    QFETCH(float, ratio);
    QFETCH(int, offset);
    QFETCH(int, slider);
    StudentNoteBoardPanel panel(nullptr);
    panel.resetDrawBoard(600, 400, 0, 0);
    panel.show();
    QScrollBar *bar = panel.findChild<QScrollArea *>()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 1000);
    QVERIFY(!bar->isEnabled());
    panel.setScrollRatio(ratio);
    panel.setScrollOffset(7, offset);
    QCOMPARE(bar->value(), slider);
}

void tst_NoteBoardPanel::teacherAnnouncesTheLatestOffsetPerTick()
{
    auto panel = std::make_unique<TeacherNoteBoardPanel>(nullptr);
    panel->resetDrawBoard(600, 400, 0, 0);
    panel->show();
    QScrollBar *bar = panel->findChild<QScrollArea *>()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 1000);
    QSignalSpy announced(panel.get(), &NoteBoardPanel::signal_syncNoteBordPos);
    QList<int> offsets;
    connect(panel.get(), &NoteBoardPanel::signal_syncNoteBordPos, this, [&] {
        offsets << panel->getScrollVOffset();
    });
    // Three moves within one tick: one announcement, of the last.
    panel->setScrollOffset(0, 100);
    panel->setScrollOffset(0, 200);
    panel->setScrollOffset(0, 300);
    QVERIFY(announced.wait(kWaitMs));
    QCOMPARE(offsets, QList<int>{300});
    QCOMPARE(announced.constFirst().constFirst().toString(), QString());
    waitTicks(4);
    QCOMPARE(announced.count(), 1);
    panel->setScrollOffset(0, 0);
    QVERIFY(announced.wait(kWaitMs));
    QCOMPARE(offsets, (QList<int>{300, 0}));

    // The last offset announced is the program's: a new panel at 0 is quiet.
    panel.reset();
    TeacherNoteBoardPanel second(nullptr);
    QSignalSpy secondAnnounced(&second, &NoteBoardPanel::signal_syncNoteBordPos);
    waitTicks(4);
    QCOMPARE(secondAnnounced.count(), 0);
}

void tst_NoteBoardPanel::plainPanelKeepsANoteUntilTheRoomIsEntered()
{
    QSharedPointer<ScribbleRoom> shared(new ScribbleRoom);
    NoteBoardPanel panel(nullptr);
    panel.setScribbleRoom(shared);
    panel.setScribbleRoom(nullptr);
    panel.setCurrentDoc(kNote, 1);
    QCOMPARE(panel.getPendingNoteId(), kNote);
    QCOMPARE(panel.getCurrentNoteId(), QString());
    // A failed entry keeps it pending.
    QVERIFY(shared->initialize());
    Q_EMIT shared->EnterRoomResult(3);
    QCOMPARE(panel.getCurrentNoteId(), QString());
    shared->onEnterSuccess();
    QCOMPARE(panel.getCurrentNoteId(), kNote);
    QCOMPARE(panel.getPendingNoteId(), QString());
    panel.reset();
    QCOMPARE(panel.getCurrentNoteId(), QString());
    QVERIFY(!panel.getScribbleContext());
}

void tst_NoteBoardPanel::noteAskedForBeforeTheRoomIsEntered_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("opened"); // once the room is entered

    QTest::newRow("plain panel waits") << "plain" << kNote << kNote;
    QTest::newRow("teacher ignores it") << "teacher" << QString() << QString();
    QTest::newRow("student ignores it") << "student" << QString() << QString();
}

// A room whose engine is loaded but whose entry has not been answered is not
// ready for a note.
void tst_NoteBoardPanel::noteAskedForBeforeTheRoomIsEntered()
{
    QFETCH(QString, role);
    QFETCH(QString, pending);
    QFETCH(QString, opened);
    QSharedPointer<ScribbleRoom> room(new ScribbleRoom);
    QVERIFY(room->initialize());
    room->EnterRoom(Scribble::seatRole_Teacher,
                    QStringLiteral("c1"),
                    QStringLiteral("1001"),
                    Scribble::roomType_Other);
    std::unique_ptr<NoteBoardPanel> panel;
    if (role == QLatin1String("teacher"))
        panel = std::make_unique<TeacherNoteBoardPanel>(nullptr);
    else if (role == QLatin1String("student"))
        panel = std::make_unique<StudentNoteBoardPanel>(nullptr);
    else
        panel = std::make_unique<NoteBoardPanel>(nullptr);
    panel->resetDrawBoard(600, 400, 0, 0);
    panel->setScribbleRoom(room);

    panel->setCurrentDoc(kNote, 1);
    QCOMPARE(panel->getCurrentNoteId(), QString());
    QCOMPARE(panel->getPendingNoteId(), pending);
    room->onEnterSuccess();
    QCOMPARE(panel->getCurrentNoteId(), opened);
}

// The panel is a window of its own that lets mouse events through; its close
// button still closes the note board when the user clicks it.
void tst_NoteBoardPanel::closeButtonTakesItsClickThroughThePanelsWindow()
{
    QWidget host;
    host.resize(800, 700);
    auto *panel = new TeacherNoteBoardPanel(&host);
    panel->resetDrawBoard(600, 400, 0, 0);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(panel->testAttribute(Qt::WA_NativeWindow));
    QVERIFY(panel->windowHandle());
    QVERIFY(panel->internalWinId() != host.internalWinId());

    QSignalSpy closing(NotificationCenter::instance(),
                       &NotificationCenter::signal_changeNoteBoardMode);
    const auto *close = panel->findChild<QPushButton *>(QStringLiteral("closeButton"));
    QVERIFY(close);
    QTest::mouseClick(
            panel->windowHandle(), Qt::LeftButton, {}, close->mapTo(panel, close->rect().center()));
    QTRY_COMPARE(closing.count(), 1);
    QCOMPARE(closing.first().at(0).toBool(), false);
}

void tst_NoteBoardPanel::noteIsDrawnOnTheCanvas()
{
    QSharedPointer<ScribbleRoom> room(enteredRoom().release());
    QVERIFY(room);
    StudentNoteBoardPanel panel(nullptr);
    panel.resetDrawBoard(600, 400, 0, 0);
    panel.setScribbleRoom(room);
    panel.show();
    panel.setCurrentDoc(kNote, 1);
    ScribbleContext *note = panel.getScribbleContext();
    QVERIFY(note);
    QFrame *canvas = panel.findChild<QFrame *>(QStringLiteral("drawBoard"));
    QCOMPARE(note->hostFrame()->parentWidget(), canvas);
    QVERIFY(note->hostFrame()->isVisibleTo(&panel));

    // Another note takes the canvas; the first one's drawing leaves it.
    panel.setCurrentDoc(QStringLiteral("note_c1_T1_02"), 1);
    QVERIFY(!note->hostFrame()->isVisibleTo(&panel));
    QVERIFY(panel.getScribbleContext()->hostFrame()->isVisibleTo(&panel));
}

void tst_NoteBoardPanel::teachersWritingIsSavedAndDrawnAgain()
{
    QSharedPointer<ScribbleRoom> room(enteredRoom().release());
    QVERIFY(room);
    {
        TeacherNoteBoardPanel panel(nullptr);
        panel.resetDrawBoard(600, 400, 0, 0);
        panel.setScribbleRoom(room);
        panel.show();
        panel.setCurrentDoc(kNote, 1);
        QVERIFY(panel.getScribbleContext());
        drawLine(panel.getScribbleContext());
        panel.serializeNote();
    }
    // The next run: a fresh room, the note opened again.
    room->reset();
    QVERIFY(!room->getContextByDocId(kNote));
    TeacherNoteBoardPanel panel(nullptr);
    panel.resetDrawBoard(600, 400, 0, 0);
    panel.setScribbleRoom(room);
    panel.show();
    panel.setCurrentDoc(kNote, 1);
    ScribbleContext *note = panel.getScribbleContext();
    QVERIFY(note);
    QTRY_VERIFY_WITH_TIMEOUT(note->haveStoke(), kWaitMs);
}

QTEST_MAIN(tst_NoteBoardPanel)
#include "tst_noteboardpanel.moc"
