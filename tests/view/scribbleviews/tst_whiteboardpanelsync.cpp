// Two whiteboard panels, a teacher's and a student's, each on its own room
// of the real drawing engine entered at the local class server's room
// service: what the teacher draws with the pointer in the panel shows on the
// student's panel, and so do the choices, undo, redo and clearing made on
// the teacher's tool bar.
#include "classserverrun.h"

#include "clientcontext.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/user.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "testenvironment.h"
#include "view/scribbleviews/scribblebutton.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/scribblepopframe.h"
#include "view/scribbleviews/slavewhiteboardpanel.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QJsonArray>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const char kTeacher[] = "1001";
const char kStudent[] = "2001";
const char kClass[] = "3001";
const QString kDoc = QStringLiteral("whiteboard");
const QColor kRed(0xd2, 0x00, 0x00);
const QColor kBlue(0x00, 0xaf, 0xe9);
constexpr int kEnterWithinMs = 10000;
constexpr int kSeenWithinMs = 2000;

// One member's room and panel, in a window of its own.
struct Member
{
    QSharedPointer<ScribbleRoom> room = QSharedPointer<ScribbleRoom>::create();
    std::unique_ptr<User> user;
    QWidget window;
    WhiteBoardPanel *panel = nullptr;

    QPixmap drawing() const
    {
        QPixmap picture;
        ScribbleContext *context = room->getContextByDocId(kDoc);
        if (context)
            context->capture(&picture);
        return picture;
    }
    QColor seenAt(const QPoint &point) const { return drawing().toImage().pixelColor(point); }

    // A stroke with the pointer.
    void draw(const QPoint &from, const QPoint &to)
    {
        QFrame *host = room->getContextByDocId(kDoc)->hostFrame();
        auto *canvas = host->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(canvas);
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step) {
            QMouseEvent move(QEvent::MouseMove,
                             from + (to - from) * step / 10,
                             Qt::NoButton,
                             Qt::LeftButton,
                             {});
            QCoreApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    }
};

void click(QWidget *widget)
{
    QVERIFY(widget && widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton);
}

} // namespace

class tst_WhiteBoardPanelSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void teacherStrokeReachesStudentPanel();
    void toolBarChoicesReachTheStudent();
    void grantedStudentDrawsForTheClass();

private:
    // Enters the member's room as that user, the panel asked for the
    // whiteboard before.
    bool enter(Member &member, const char *id, const char *login, bool teacher);

    ClassServerRun m_server;
    std::unique_ptr<ClientContext> m_context;
};

void tst_WhiteBoardPanelSync::initTestCase()
{
    const auto user = &ClassServerRun::seedUser;
    const QJsonObject seed{{"users",
                            QJsonArray{user(kTeacher, "teacher", "teacher"),
                                       user(kStudent, "student", "student")}},
                           {"classes",
                            QJsonArray{QJsonObject{{"id", kClass},
                                                   {"title", "Whiteboard"},
                                                   {"teacher", kTeacher},
                                                   {"students", QJsonArray{kStudent}},
                                                   {"startsInMinutes", 0},
                                                   {"minutes", 60}}}}};
    QVERIFY(m_server.start(seed));
    TestEnvironment::writeResource(
            QStringLiteral("profile.ini"),
            R"({"default":{"ui":{"scribble":{"buttons":["doc","pen","smartEraser","undo","redo"]}}}})");
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("scribbleServerUrl"), QStringLiteral("127.0.0.1"));
    m_context->setParameter(QStringLiteral("scribbleport"),
                            QString::number(m_server.scribblePort()));
    m_context->currentClass = new ClassEntry(
            QStringLiteral(R"({"id":"%1","teacher_id":"%2"})").arg(kClass, kTeacher));
    m_context->currentClass->status = 2;
}

void tst_WhiteBoardPanelSync::cleanupTestCase()
{
    m_context->clearCurentClass();
    m_context.reset();
}

bool tst_WhiteBoardPanelSync::enter(Member &member, const char *id, const char *login, bool teacher)
{
    const QString token = m_server.logIn(login);
    member.user = std::make_unique<User>(
            id, login, QString(), teacher ? "teacher" : "student", token, QString(), QString());
    member.window.resize(400, 300);
    member.panel = teacher ? new WhiteBoardPanel(&member.window)
                           : new SlaveWhiteboardPanel(&member.window);
    member.panel->setGeometry(0, 0, 400, 300);
    member.window.show();
    member.panel->setScribbleRoom(member.room);
    member.panel->flipToSlideMode();
    member.panel->resize(400, 300, QRect(0, 0, 400, 300));
    if (teacher)
        member.panel->setCurrentDoc(kDoc, 1);
    else
        member.panel->setCurrentDocOnRecvMsg(kDoc, 1);

    // The room reads the signed-in user's token as it enters.
    m_context->currentUser = member.user.get();
    if (!member.room->initialize())
        return false;
    QSignalSpy entered(member.room.data(), &ScribbleRoom::EnterRoomResult);
    member.room->EnterRoom(teacher ? Scribble::seatRole_Teacher : Scribble::seatRole_Student,
                           kClass,
                           id,
                           Scribble::roomType_Other);
    return entered.wait(kEnterWithinMs) && entered.first().first().toInt() == 0
           && member.panel->getCurrentDisplayDocId() == kDoc;
}

void tst_WhiteBoardPanelSync::teacherStrokeReachesStudentPanel()
{
    Member teacher;
    Member student;
    QVERIFY(enter(teacher, kTeacher, "teacher", true));
    QVERIFY(enter(student, kStudent, "student", false));

    teacher.room->EnableDraw(true);
    teacher.room->setPenType(Scribble::PenType_Pen);
    teacher.room->SetPenColor(kRed);
    teacher.room->setPenWidth(8);
    teacher.panel->setScribbleMode(true);
    QCOMPARE(teacher.room->getContextByDocId(kDoc)->hostFrame()->parentWidget(), teacher.panel);
    teacher.draw(QPoint(20, 20), QPoint(380, 280));

    QCOMPARE(teacher.drawing().toImage().pixelColor(200, 150), kRed);
    QTRY_COMPARE_WITH_TIMEOUT(
            student.drawing().toImage().pixelColor(200, 150), kRed, kSeenWithinMs);
    QCOMPARE(student.drawing().toImage().pixelColor(380, 20).alpha(), 0);
}

void tst_WhiteBoardPanelSync::toolBarChoicesReachTheStudent()
{
    Member teacher;
    Member student;
    QVERIFY(enter(teacher, kTeacher, "teacher", true));
    QVERIFY(enter(student, kStudent, "student", false));
    m_context->currentUser = teacher.user.get();
    auto *tools = new ScribbleFrame(&teacher.window);
    tools->setup();
    tools->setScribbleRoom(teacher.room.data());
    tools->setEnabled(true);
    // As the class board does: a drawing tool lets the whiteboard take the mouse.
    connect(tools, &ScribbleFrame::signal_switchScribbleMode, this, [&teacher](bool drawing) {
        teacher.room->EnableDraw(drawing);
        teacher.panel->setScribbleMode(drawing);
    });
    tools->show();
    tools->scribbleContextIdChanged(kDoc);
    const auto tool = [tools](const char *name) {
        return tools->getScribbleButton(QLatin1String(name));
    };
    QVERIFY(!tool("undoButton")->isEnabled());

    click(tool("penButton"));
    auto *pen = tools->findChild<ScribblePopFrame *>();
    QVERIFY(pen && pen->isVisible());
    click(pen->findChild<QPushButton *>(QStringLiteral("popBlueButton")));
    click(pen->findChild<QPushButton *>(QStringLiteral("popRudeButton_4")));
    QCOMPARE(teacher.room->getPenColor(), kBlue);
    QCOMPARE(teacher.room->getPenWidth(), 12);
    // Clear of the earlier test's stroke, which the room keeps.
    teacher.draw(QPoint(20, 60), QPoint(380, 60));
    const QPoint middle(200, 60);
    QCOMPARE(teacher.seenAt(middle), kBlue);
    QTRY_COMPARE_WITH_TIMEOUT(student.seenAt(middle), kBlue, kSeenWithinMs);
    QVERIFY(tool("undoButton")->isEnabled());

    click(tool("undoButton"));
    QCOMPARE(teacher.seenAt(middle).alpha(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(student.seenAt(middle).alpha(), 0, kSeenWithinMs);
    QVERIFY(tool("redoButton")->isEnabled());
    click(tool("redoButton"));
    QTRY_COMPARE_WITH_TIMEOUT(student.seenAt(middle), kBlue, kSeenWithinMs);

    // The teacher's eraser pop-up clears the page for everybody.
    click(tool("smartEraserButton"));
    QCOMPARE(teacher.room->getPenType(), int(Scribble::PenType_SmartEraser));
    ScribblePopFrame *eraser = nullptr;
    const QList<ScribblePopFrame *> pops = tools->findChildren<ScribblePopFrame *>();
    for (ScribblePopFrame *pop : pops) {
        if (pop->popType() == ScribblePopSmartErase)
            eraser = pop;
    }
    QVERIFY(eraser);
    click(eraser->findChild<QPushButton *>(QStringLiteral("clearButton")));
    QCOMPARE(teacher.seenAt(middle).alpha(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(student.seenAt(middle).alpha(), 0, kSeenWithinMs);
    // The last tool was redo, which a clear does not choose again.
    QCOMPARE(teacher.room->getPenType(), int(Scribble::PenType_SmartEraser));
}

void tst_WhiteBoardPanelSync::grantedStudentDrawsForTheClass()
{
    Member teacher;
    Member student;
    // Given before the teacher's room is entered: told on entry.
    teacher.room->authorizeUser(kStudent, true);
    QVERIFY(enter(teacher, kTeacher, "teacher", true));
    QVERIFY(enter(student, kStudent, "student", false));
    student.room->EnableDraw(true);
    student.room->setPenType(Scribble::PenType_Pen);
    student.room->SetPenColor(kBlue);
    student.room->setPenWidth(8);
    student.panel->setScribbleMode(true);
    student.draw(QPoint(20, 100), QPoint(380, 100));
    const QPoint middle(200, 100);
    QCOMPARE(student.seenAt(middle), kBlue);
    QTRY_COMPARE_WITH_TIMEOUT(teacher.seenAt(middle), kBlue, kSeenWithinMs);

    teacher.room->authorizeUser(kStudent, false);
    teacher.room->getContextByDocId(kDoc)->setCmdType(Scribble::CmdType_Clear);
    QTRY_COMPARE_WITH_TIMEOUT(student.seenAt(middle).alpha(), 0, kSeenWithinMs);
    LogCapture log;
    student.draw(QPoint(20, 100), QPoint(380, 100));
    QCOMPARE(student.seenAt(middle), kBlue);
    // The service's refusal has come back, so nothing was relayed.
    QTRY_VERIFY(log.contains("ScribbleRoom::onNotifyRoomErrorInfo:no drawing permission"));
    QCOMPARE(teacher.seenAt(middle).alpha(), 0);
}

QTEST_MAIN(tst_WhiteBoardPanelSync)
#include "tst_whiteboardpanelsync.moc"
