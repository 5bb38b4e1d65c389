// Whiteboard engines kept in step through the class server's room service:
// engine instances of the real library, entered with the server's tokens,
// a teacher drawing with the pointer on a real widget and the others
// seeing it.
#include "classserverrun.h"
#include "roomlink.h"
#include "scribbleengine.h"
#include "strokewire.h"
#include "testenvironment.h"
#include "testtiming.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLibrary>
#include <QPixmap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <memory>
#include <utility>

namespace {

const char kTeacher[] = "1001";
const char kStudent[] = "2001";
const char kOutsider[] = "2002";
const char kClass[] = "3001";
// A class of the same teacher where no one draws, and the students who crowd
// into the first one.
const char kQuietClass[] = "3002";
const int kCrowd = 10;
// A whole class entering at once, each member with as many links as it may
// have.
const int kFlock = 34;
const int kLinksPerMember = 4;
const QString kDoc = QStringLiteral("whiteboard");
const QColor kRed(0xd2, 0x00, 0x00);
const int kSeenWithinMs = 1000;

ScribbleDllInit g_init = nullptr;
ScribbleDllCreateInstance g_create = nullptr;

// What one engine room told its user.
class RoomEvents : public Scribble::IRoomNotifyCallBack, public Scribble::IRoomOperateCallBack
{
public:
    bool QueryInterface(int, void **) override { return false; }
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    void onEnterSuccess(Scribble::Permission own, const QMap<int, Scribble::Permission> &) override
    {
        entered = 1;
        permission = own;
    }
    void onEnterFailed(int code, const QString &) override { entered = -code; }
    void onLeaveSuccess() override {}
    void onLeaveFailed(int, const QString &) override {}
    void onAuthorizeSuccess(int userId) override { granted << userId; }
    void onAuthorizeFailed(int userId, int code, const QString &) override
    {
        refused << qMakePair(userId, code);
    }
    void onDestoryRoom(const QString &) override {}
    void onDestoryRoomFail(int, const QString &) override {}
    void onPopTipsDialog(const QString &) override {}
    void onPullStaticStrokesBegin() override { pull << "begin"; }
    void onPullStaticStrokesEnd() override { pull << "end"; }
    void onRedoStateChanged(bool) override {}
    void onUndoStateChanged(bool) override {}

    void notifyShowArea(const QString &, int) override {}
    void notifyCreateArea(const QString &docId) override { createdAreas << docId; }
    void notifyDestoryArea(const QString &) override {}
    void notifyEnterRoom(int userId) override { arrivals << userId; }
    void notifyExitRoom(int) override {}
    void notifyAuthorize(Scribble::Permission own) override { permission = own; }
    void NotifyRoomErrorInfo(const QString &text) override { errors << text; }
    void notifyDisconnection() override {}
    void notifyConnection() override {}
    void notifyClick(Scribble::ClickType) override {}
    void onMessageSend(const QByteArray &) override {}
    void onMessageReceived(const QByteArray &) override {}
    void sendReportData(const QString &) override {}

    int entered = 0;
    int permission = -1;
    QStringList pull;
    QStringList createdAreas;
    QList<int> arrivals;
    QStringList errors;
    QList<int> granted;
    QList<QPair<int, int>> refused;
};

template<class Interface>
struct Released
{
    void operator()(Interface *object) const
    {
        object->Close();
        object->Release();
    }
};
template<class Interface>
using Held = std::unique_ptr<Interface, Released<Interface>>;

// One member's engine: its room and the area of the whiteboard document,
// drawn into a widget of 400 by 300 (or the size given) filled by the draw
// area.
struct Member
{
    RoomEvents events;
    Held<Scribble::IRoom> room;
    Held<Scribble::IArea> area;
    QWidget host;

    // The room only: the answer comes later.
    bool askToEnter(const QString &userId, const QString &token)
    {
        void *made = nullptr;
        if (!g_create(Scribble::Interface_Room, &made))
            return false;
        room.reset(static_cast<Scribble::IRoom *>(made));
        room->Init(userId == kTeacher ? 1 : 2, &events, &events, 0, 0, 1);
        room->setAccessToken(token);
        room->EnterRoom(userId.toInt(), kClass, 1, userId);
        return true;
    }

    bool enter(const QString &userId, const QString &token, const QSize &board = QSize(400, 300))
    {
        if (!askToEnter(userId, token))
            return false;
        void *made = nullptr;
        if (!g_create(Scribble::Interface_Area, &made))
            return false;
        area.reset(static_cast<Scribble::IArea *>(made));
        host.resize(board);
        area->Init(nullptr, kDoc, room.get(), &host);
        area->setDrawArea(0, 0, board.width(), board.height());
        area->ShowPage(1);
        host.show();
        // Entered once the strokes drawn before are in.
        return QTest::qWaitFor([this] { return events.entered < 0 || events.pull.contains("end"); },
                               TestTiming::scaledMs(10000))
               && events.entered == 1;
    }

    QColor pixel(const QPoint &at)
    {
        QPixmap picture;
        if (!area->capture(&picture))
            return {};
        return picture.toImage().pixelColor(at);
    }

    // What the member's board shows there, as its widgets paint it.
    QColor shown(const QPoint &at) { return host.grab().toImage().pixelColor(at); }

    QWidget *canvas() const { return host.findChild<QWidget *>(); }
};

// A member's connection to the room service as a peer that may not behave:
// lines written and read by hand.
struct RawLink
{
    QTcpSocket socket;
    QByteArray got;

    bool open(quint16 port)
    {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return socket.waitForConnected(5000);
    }
    bool enter(const QString &token)
    {
        askToEnter(token);
        return waitFor("\"op\":\"pullEnd\"");
    }
    void askToEnter(const QString &token, const char *room = kClass)
    {
        socket.write("{\"op\":\"enter\",\"room\":\"" + QByteArray(room) + "\",\"token\":\""
                     + token.toUtf8() + "\"}\n");
    }
    bool waitFor(const QByteArray &text, int withinMs = TestTiming::scaledMs(10000))
    {
        return QTest::qWaitFor(
                [&] {
                    got += socket.readAll();
                    return got.contains(text);
                },
                withinMs);
    }
    // Everything before is handled once the service refuses this.
    bool settle()
    {
        got.clear();
        socket.write("{\"op\":\"authorize\",\"user\":0,\"permission\":1}\n");
        return waitFor("authorizeFailed", TestTiming::scaledMs(30000));
    }
};

// The server's threads of whiteboard rooms.
int roomThreadsOf(qint64 pid)
{
    int found = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks + "/" + task + "/comm");
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "scribble-room")
            ++found;
    }
    return found;
}

QString bigStrokeId(int index)
{
    return QStringLiteral("big-%1").arg(index);
}

// Strokes of that many points each, with a text of `textLength` characters
// if any, on the whiteboard's first page, sent in lines of `perLine`
// strokes, numbered from `from`: the bytes written.
qint64 drawStrokes(
        QTcpSocket &socket, int count, int points, int perLine, int textLength = 0, int from = 0)
{
    qint64 written = 0;
    for (int first = from; first < from + count; first += perLine) {
        StrokeWire::Message message(QStringLiteral("stroke"));
        message.doc = kDoc;
        message.page = 1;
        for (int i = first; i < qMin(from + count, first + perLine); ++i) {
            StrokeWire::Stroke stroke;
            stroke.id = bigStrokeId(i);
            stroke.colour = 0xffd20000;
            stroke.width = 8;
            for (int p = 0; p < points; ++p)
                stroke.points << 1000 + p % 8000 << 2000 + (p * 7) % 5000;
            if (textLength > 0) {
                stroke.kind = Scribble::PenType_Text;
                stroke.fontSize = 24;
                stroke.text = QString(textLength, QLatin1Char('t'));
            }
            message.strokes.append(stroke);
        }
        const QByteArray line = StrokeWire::encode(message);
        written += socket.write(line);
    }
    return written;
}

// Removes `count` of the strokes drawStrokes drew, from the `from`th on.
void eraseStrokes(QTcpSocket &socket, int count, int from = 0)
{
    const int perLine = 1000;
    for (int first = from; first < from + count; first += perLine) {
        StrokeWire::Message message(QStringLiteral("remove"));
        message.doc = kDoc;
        message.page = 1;
        for (int i = first; i < qMin(from + count, first + perLine); ++i)
            message.ids << bigStrokeId(i);
        socket.write(StrokeWire::encode(message));
    }
}

} // namespace

class tst_ScribbleSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void teacherStrokeReachesStudent();
    void strokeKeepsItsPlaceOnABoardOfAnotherSize_data();
    void strokeKeepsItsPlaceOnABoardOfAnotherSize();
    void lateMemberPullsWhatWasDrawn();
    void undoRedoAndClearReachOthers();
    void studentStrokesStayLocal();
    void grantedStudentDraws();
    void onlyTheTeacherGrants();
    void entryChecked_data();
    void entryChecked();
    void pagesWrittenAndLoaded();
    void malformedLinesAreAnswered();
    void lateMemberGetsALongHistory();
    void memberThatDoesNotReadIsCutOff();
    void membersWhoDoNotReadShareOneHistory();
    void aBusyRoomDoesNotHoldUpAnother();
    void whatARoomQueuesIsBounded();
    void aClassTakingALongHistoryTogetherStays();
    void aRoomEndsWithItsLastLink();
    void membersKeepTheirNewestLinks();
    void waitingConnectionsGiveWay();
    void historyCutShortIsTold();
    void memberBusyAsItEntersStillEnters();
    void linkDroppedEveryTimeEndsTheEntry();

private:
    QString token(const char *login);
    // Draws a line with the pointer on the member's canvas.
    void drawLine(Member &member, const QPoint &from, const QPoint &to);
    // The same with drawing on and a red pen of 8 pixels.
    void drawRedLine(Member &member, const QPoint &from, const QPoint &to);

    ClassServerRun m_server;
    QLibrary m_library;
    QHash<QString, QString> m_tokens;
    // Strokes drawStrokes drew in the current test.
    int m_bigStrokes = 0;
};

void tst_ScribbleSync::initTestCase()
{
    const auto user = &ClassServerRun::seedUser;
    QJsonArray users{user(kTeacher, "teacher", "teacher"),
                     user(kStudent, "student", "student"),
                     user(kOutsider, "outsider", "student")};
    QJsonArray students{kStudent};
    QList<QByteArray> logins{"teacher", "student", "outsider"};
    for (int i = 0; i < kCrowd + kFlock; ++i) {
        logins.append(i < kCrowd ? "crowd" + QByteArray::number(i)
                                 : "flock" + QByteArray::number(i - kCrowd));
        const QByteArray id = QByteArray::number(2100 + i);
        users.append(user(id.constData(), logins.last().constData(), "student"));
        students.append(QString::fromLatin1(id));
    }
    const QJsonObject seed{{"users", users},
                           {"classes",
                            QJsonArray{QJsonObject{{"id", kClass},
                                                   {"title", "Whiteboard"},
                                                   {"teacher", kTeacher},
                                                   {"students", students},
                                                   {"startsInMinutes", 0},
                                                   {"minutes", 60}},
                                       QJsonObject{{"id", kQuietClass},
                                                   {"title", "Quiet"},
                                                   {"teacher", kTeacher},
                                                   {"startsInMinutes", 0},
                                                   {"minutes", 60}}}}};
    QVERIFY(m_server.start(seed));
    for (const QByteArray &login : qAsConst(logins)) {
        m_tokens.insert(login, m_server.logIn(login.constData()));
        QVERIFY(!m_tokens.value(login).isEmpty());
    }
    m_library.setFileName(QCoreApplication::applicationDirPath()
                          + "/../Frameworks/libscribble.1.dylib");
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    g_init = reinterpret_cast<ScribbleDllInit>(m_library.resolve("DllInit"));
    g_create = reinterpret_cast<ScribbleDllCreateInstance>(m_library.resolve("DllCreateInstance"));
    QVERIFY(g_init && g_create);
    const std::u32string address = U"127.0.0.1";
    const std::u32string bucket = U"";
    QVERIFY(g_init(address.c_str(), bucket.c_str(), m_server.scribblePort(), 9311));
    // Refused: texts over the engine's buffers.
    const std::u32string longAddress(50, U'a');
    QVERIFY(!g_init(longAddress.c_str(), bucket.c_str(), m_server.scribblePort(), 9311));
}

void tst_ScribbleSync::init()
{
    // Every test starts from a clean board.
    Member teacher;
    QVERIFY(teacher.enter(kTeacher, token("teacher")));
    teacher.area->setCmdType(Scribble::CmdType_Clear);
    Member check;
    QVERIFY(check.enter(kStudent, token("student")));
    QTRY_VERIFY(!check.area->haveStoke());
}

void tst_ScribbleSync::cleanup()
{
    // Big strokes go again, or every next test's members would load them
    // all. The link that removes them does not wait for them to come.
    const int drawn = std::exchange(m_bigStrokes, 0);
    if (drawn == 0)
        return;
    RawLink teacher;
    QVERIFY(teacher.open(m_server.scribblePort()));
    teacher.askToEnter(token("teacher"));
    eraseStrokes(teacher.socket, drawn);
    QVERIFY(teacher.settle());
}

QString tst_ScribbleSync::token(const char *login)
{
    return m_tokens.value(login);
}

void tst_ScribbleSync::drawLine(Member &member, const QPoint &from, const QPoint &to)
{
    QWidget *canvas = member.canvas();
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

void tst_ScribbleSync::drawRedLine(Member &member, const QPoint &from, const QPoint &to)
{
    member.room->EnableDraw(true);
    member.room->setPenType(Scribble::PenType_Pen);
    member.room->setPenColor(kRed);
    member.room->setPenWidth(8);
    drawLine(member, from, to);
}

void tst_ScribbleSync::teacherStrokeReachesStudent()
{
    Member teacher;
    Member student;
    QVERIFY(teacher.enter(kTeacher, token("teacher")));
    QVERIFY(student.enter(kStudent, token("student")));
    QCOMPARE(teacher.events.permission, int(Scribble::Permission_Draw));
    QCOMPARE(student.events.permission, int(Scribble::Permission_None));
    QTRY_VERIFY(teacher.events.arrivals.contains(QString(kStudent).toInt()));

    // Pointer input only while drawing is on.
    drawLine(teacher, {20, 20}, {380, 280});
    QVERIFY(!teacher.area->haveStoke());
    drawRedLine(teacher, {20, 20}, {380, 280});
    QVERIFY(teacher.area->haveStoke());
    QCOMPARE(teacher.pixel({200, 150}), kRed);
    QTRY_COMPARE_WITH_TIMEOUT(student.pixel({200, 150}), kRed, kSeenWithinMs);
    QCOMPARE(student.pixel({380, 20}).alpha(), 0);
}

void tst_ScribbleSync::strokeKeepsItsPlaceOnABoardOfAnotherSize_data()
{
    QTest::addColumn<QSize>("board");
    QTest::newRow("larger") << QSize(800, 600);
    QTest::newRow("smaller") << QSize(300, 225);
}

// The teacher's board is 400 by 300; a student's of another size shows the
// stroke at the same place of the page, scaled with the board.
void tst_ScribbleSync::strokeKeepsItsPlaceOnABoardOfAnotherSize()
{
    QFETCH(QSize, board);
    Member teacher;
    Member student;
    QVERIFY(teacher.enter(kTeacher, token("teacher")));
    QVERIFY(student.enter(kStudent, token("student"), board));
    drawRedLine(teacher, {20, 75}, {380, 75});
    const double scale = board.width() / 400.0;
    const auto scaled = [scale](int x, int y) {
        return QPoint(qRound(x * scale), qRound(y * scale));
    };
    QTRY_COMPARE_WITH_TIMEOUT(student.shown(scaled(200, 75)), kRed, kSeenWithinMs);
    QCOMPARE(student.pixel(scaled(200, 75)), kRed);
    // Nothing where the teacher's board had it unscaled, nor past the
    // stroke's scaled end.
    QVERIFY(student.shown({200, 75}) != kRed);
    QVERIFY(student.shown(scaled(390, 75)) != kRed);
}

void tst_ScribbleSync::lateMemberPullsWhatWasDrawn()
{
    Member teacher;
    QVERIFY(teacher.enter(kTeacher, token("teacher")));
    teacher.room->EnableDraw(true);
    teacher.room->setPenType(Scribble::PenType_Rectangle);
    teacher.room->setPenColor(kRed);
    drawLine(teacher, {50, 50}, {150, 150});
    teacher.area->ShowPage(2);
    drawLine(teacher, {10, 10}, {40, 40});

    Member late;
    QVERIFY(late.enter(kStudent, token("student")));
    QTRY_COMPARE(late.events.pull, (QStringList{"begin", "end"}));
    QTRY_COMPARE(late.pixel({50, 100}), kRed);
    QVERIFY(late.pixel({100, 100}).alpha() == 0);
    late.area->ShowPage(2);
    QVERIFY(late.area->haveStoke());
    // A document nobody here shows yet is announced.
    teacher.area->Close();
    void *made = nullptr;
    QVERIFY(g_create(Scribble::Interface_Area, &made));
    Held<Scribble::IArea> other(static_cast<Scribble::IArea *>(made));
    other->Init(nullptr, QStringLiteral("doc-2"), teacher.room.get(), &teacher.host);
    other->setDrawArea(0, 0, 400, 300);
    other->ShowPage(1);
    drawLine(teacher, {10, 10}, {90, 90});
    QTRY_COMPARE(late.events.createdAreas, QStringList{"doc-2"});
}

void tst_ScribbleSync::undoRedoAndClearReachOthers()
{
    Member teacher;
    Member student;
    QVERIFY(teacher.enter(kTeacher, token("teacher")));
    QVERIFY(student.enter(kStudent, token("student")));
    drawRedLine(teacher, {20, 150}, {380, 150});
    QTRY_VERIFY(student.area->haveStoke());
    QVERIFY(teacher.area->getCmdState(Scribble::CmdType_Undo));
    QVERIFY(!teacher.area->getCmdState(Scribble::CmdType_Redo));

    teacher.area->setCmdType(Scribble::CmdType_Undo);
    QVERIFY(!teacher.area->haveStoke());
    QTRY_VERIFY(!student.area->haveStoke());
    QVERIFY(teacher.area->getCmdState(Scribble::CmdType_Redo));
    teacher.area->setCmdType(Scribble::CmdType_Redo);
    QTRY_VERIFY(student.area->haveStoke());

    teacher.area->setCmdType(Scribble::CmdType_Clear);
    QTRY_VERIFY(!student.area->haveStoke());
    teacher.area->setCmdType(Scribble::CmdType_Undo);
    QTRY_COMPARE(student.pixel({200, 150}), kRed);
}

void tst_ScribbleSync::studentStrokesStayLocal()
{
    Member teacher;
    Member student;
    QVERIFY(teacher.enter(kTeacher, token("teacher")));
    QVERIFY(student.enter(kStudent, token("student")));
    student.room->EnableDraw(true);
    drawLine(student, {20, 20}, {380, 280});
    QVERIFY(student.area->haveStoke());
    QTRY_COMPARE(student.events.errors, QStringList{"no drawing permission"});
    // Neither relayed nor kept: a member entering now finds a clean page.
    Member observer;
    QVERIFY(observer.enter(kTeacher, token("teacher")));
    QVERIFY(!observer.area->haveStoke());
    QVERIFY(!teacher.area->haveStoke());
}

void tst_ScribbleSync::grantedStudentDraws()
{
    const int student = QString(kStudent).toInt();
    Member teacher;
    Member pupil;
    QVERIFY(teacher.enter(kTeacher, token("teacher")));
    QVERIFY(pupil.enter(kStudent, token("student")));
    teacher.room->authorize(student, Scribble::Permission_Draw);
    QTRY_COMPARE(teacher.events.granted, QList<int>{student});
    QTRY_COMPARE(pupil.events.permission, int(Scribble::Permission_Draw));

    drawRedLine(pupil, {20, 150}, {380, 150});
    QTRY_COMPARE_WITH_TIMEOUT(teacher.pixel({200, 150}), kRed, kSeenWithinMs);
    QVERIFY(pupil.events.errors.isEmpty());
    // Kept, and kept across the student's entering again.
    Member again;
    QVERIFY(again.enter(kStudent, token("student")));
    QCOMPARE(again.events.permission, int(Scribble::Permission_Draw));
    QTRY_COMPARE(again.pixel({200, 150}), kRed);

    teacher.room->authorize(student, Scribble::Permission_None);
    QTRY_COMPARE(pupil.events.permission, int(Scribble::Permission_None));
    QTRY_COMPARE(again.events.permission, int(Scribble::Permission_None));
    drawRedLine(pupil, {20, 50}, {380, 50});
    QTRY_COMPARE(pupil.events.errors, QStringList{"no drawing permission"});
    QCOMPARE(teacher.pixel({200, 50}).alpha(), 0);
}

void tst_ScribbleSync::onlyTheTeacherGrants()
{
    const int student = QString(kStudent).toInt();
    Member teacher;
    Member pupil;
    QVERIFY(teacher.enter(kTeacher, token("teacher")));
    QVERIFY(pupil.enter(kStudent, token("student")));
    pupil.room->authorize(student, Scribble::Permission_Draw);
    QTRY_COMPARE(pupil.events.refused, (QList<QPair<int, int>>{{student, 3}}));
    QCOMPARE(pupil.events.permission, int(Scribble::Permission_None));
    drawRedLine(pupil, {20, 150}, {380, 150});
    QTRY_COMPARE(pupil.events.errors, QStringList{"no drawing permission"});
    QCOMPARE(teacher.pixel({200, 150}).alpha(), 0);
    // Nobody but members: the teacher's grant of itself changes nothing.
    teacher.room->authorize(QString(kTeacher).toInt(), Scribble::Permission_None);
    QTRY_COMPARE(teacher.events.refused, (QList<QPair<int, int>>{{QString(kTeacher).toInt(), 4}}));
    drawRedLine(teacher, {20, 150}, {380, 150});
    QTRY_COMPARE_WITH_TIMEOUT(pupil.pixel({200, 150}), kRed, kSeenWithinMs);
}

void tst_ScribbleSync::entryChecked_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("login");

    QTest::newRow("no token") << kStudent << "";
    QTest::newRow("a token of no one") << kStudent << "forged";
    QTest::newRow("not of this class") << kOutsider << "outsider";
}

void tst_ScribbleSync::entryChecked()
{
    QFETCH(QString, userId);
    QFETCH(QString, login);
    Member member;
    const QString given
            = login == "forged" ? QStringLiteral("0123456789abcdef") : token(qPrintable(login));
    QVERIFY(!member.enter(userId, given));
    QCOMPARE(member.events.entered, -int(Scribble::Error_Refused));
}

void tst_ScribbleSync::pagesWrittenAndLoaded()
{
    Member teacher;
    Member student;
    QVERIFY(teacher.enter(kTeacher, token("teacher")));
    QVERIFY(student.enter(kStudent, token("student")));
    drawRedLine(teacher, {20, 150}, {380, 150});

    QByteArray page;
    {
        QDataStream out(&page, QIODevice::WriteOnly);
        teacher.area->serializePage(out, 1);
    }
    teacher.area->setCmdType(Scribble::CmdType_Clear);
    QTRY_VERIFY(!student.area->haveStoke());
    {
        QDataStream in(page);
        QVERIFY(teacher.area->unserializePage(in, 1, true));
    }
    QCOMPARE(teacher.pixel({200, 150}), kRed);
    QTRY_COMPARE(student.pixel({200, 150}), kRed);

    for (const QByteArray &bad : {QByteArray("not a page"), page.left(page.size() / 2)}) {
        QDataStream in(bad);
        QVERIFY(!student.area->unserializePage(in, 1, false));
    }
    QVERIFY(student.area->haveStoke());
}

void tst_ScribbleSync::malformedLinesAreAnswered()
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_server.scribblePort());
    QVERIFY(socket.waitForConnected(10000));
    socket.write("{not json\n{\"op\":\"stroke\",\"doc\":\"d\"}\n");
    QByteArray answers;
    QTRY_COMPARE((answers += socket.readAll()).count('\n'), 2);
    QVERIFY(answers.contains("malformed message"));
    QVERIFY(answers.contains("not in a room"));
    // The link stays for a proper entry.
    socket.write("{\"op\":\"enter\",\"room\":\"3001\",\"token\":\"" + token("student").toUtf8()
                 + "\"}\n");
    QTRY_VERIFY((answers += socket.readAll()).contains("\"op\":\"entered\""));
    // The service accepts and serves on its own thread.
    QCOMPARE(m_server.threadWarnings(), QStringList());
}

void tst_ScribbleSync::lateMemberGetsALongHistory()
{
    // 175 strokes of some 25 KB: the page's history is several times a
    // line's limit.
    const int count = 175;
    RawLink teacher;
    QVERIFY(teacher.open(m_server.scribblePort()));
    QVERIFY(teacher.enter(token("teacher")));
    m_bigStrokes = count;
    // Handled line by line: a loaded or sanitized server takes its time for
    // each, and a wait for all at once would bound the sum.
    const int perLine = 25;
    for (int first = 0; first < count; first += perLine) {
        drawStrokes(teacher.socket, perLine, 2500, perLine, 0, first);
        QVERIFY(teacher.settle());
    }

    ScribbleKit::RoomLink late;
    int strokes = 0;
    QStringList ops;
    QString closed;
    connect(&late, &ScribbleKit::RoomLink::opened, this, [&] {
        StrokeWire::Message enter(QStringLiteral("enter"));
        enter.room = kClass;
        enter.token = token("student");
        late.send(StrokeWire::encode(enter));
    });
    connect(&late,
            &ScribbleKit::RoomLink::received,
            this,
            [&](const StrokeWire::Message &message, const QByteArray &line) {
                QVERIFY(line.size() < StrokeWire::kMaxLineBytes);
                if (message.op != QLatin1String("stroke"))
                    ops << message.op;
                else if (message.doc == kDoc && message.page == 1)
                    strokes += message.strokes.size();
            });
    connect(&late, &ScribbleKit::RoomLink::closed, this, [&](const QString &reason) {
        closed = reason;
    });
    late.open(QStringLiteral("127.0.0.1"), m_server.scribblePort());
    // Waited for as long as the history keeps coming: a loaded or sanitized
    // server takes its time, and only a history that stops coming fails.
    const auto ended = [&] {
        return ops.contains("pullEnd") || !closed.isEmpty();
    };
    int before = strokes;
    while (QTest::qWaitFor([&] { return ended() || strokes != before; },
                           TestTiming::scaledMs(20000))
           && !ended())
        before = strokes;
    QVERIFY(ended());
    QCOMPARE(closed, QString());
    QCOMPARE(strokes, count);
    QCOMPARE(ops, (QStringList{"entered", "pullBegin", "pullEnd"}));
}

void tst_ScribbleSync::memberThatDoesNotReadIsCutOff()
{
    RawLink teacher;
    QVERIFY(teacher.open(m_server.scribblePort()));
    QVERIFY(teacher.enter(token("teacher")));
    RawLink idle;
    idle.socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    idle.socket.setReadBufferSize(4096);
    QVERIFY(idle.open(m_server.scribblePort()));
    QVERIFY(idle.enter(token("student")));
    // Some 24 MB drawn while the student reads nothing: texts, which the
    // service reads far faster than as many bytes of points.
    m_bigStrokes = 6000;
    const qint64 drawn = drawStrokes(teacher.socket, m_bigStrokes, 1, 200, 4000);
    QVERIFY(teacher.settle());

    idle.socket.setReadBufferSize(0);
    qint64 read = 0;
    QVERIFY(QTest::qWaitFor(
            [&] {
                read += idle.socket.readAll().size();
                return idle.socket.state() == QAbstractSocket::UnconnectedState;
            },
            TestTiming::scaledMs(20000)));
    QVERIFY2(read < drawn / 2, qPrintable(QString::number(read)));
    // The teacher stays.
    QVERIFY(teacher.settle());
}

// Ten students with four links each that enter a room of some 6 MB of
// strokes and read nothing, round after round: each link once held a copy
// of the history of its own until it read it, and the memory stayed.
void tst_ScribbleSync::membersWhoDoNotReadShareOneHistory()
{
#if defined(CLASSDESK_TEST_ADDRESS_SANITIZER) || defined(CLASSDESK_TEST_THREAD_SANITIZER)
    QSKIP("a sanitizer's allocator keeps what is freed: resident memory tells nothing here");
#endif
    RawLink teacher;
    QVERIFY(teacher.open(m_server.scribblePort()));
    QVERIFY(teacher.enter(token("teacher")));
    m_bigStrokes = 1000;
    drawStrokes(teacher.socket, m_bigStrokes, 600, 50);
    QVERIFY(teacher.settle());
    const qint64 pid = m_server.processId();
    const qint64 idleKiB = TestEnvironment::residentKiB(pid);
    QList<qint64> peaksKiB;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<RawLink>> links;
        for (int i = 0; i < kCrowd * 4; ++i) {
            links.push_back(std::make_unique<RawLink>());
            RawLink &link = *links.back();
            link.socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
            link.socket.setReadBufferSize(4096);
            QVERIFY(link.open(m_server.scribblePort()));
            link.askToEnter(token(QByteArray("crowd" + QByteArray::number(i / 4)).constData()));
            // It takes the first bytes only.
            QVERIFY(link.waitFor("\"op\":\"entered\""));
        }
        // An entry into a class of its own is not held up by them.
        RawLink quiet;
        QVERIFY(quiet.open(m_server.scribblePort()));
        QElapsedTimer entry;
        entry.start();
        quiet.askToEnter(token("teacher"), kQuietClass);
        QVERIFY(quiet.waitFor("\"op\":\"pullEnd\""));
        qInfo("round %d: an entry into an empty class took %lld ms", round, entry.elapsed());
        QVERIFY(teacher.settle());
        peaksKiB.append(TestEnvironment::residentKiB(pid));
    }
    QVERIFY(teacher.settle());
    const qint64 afterKiB = TestEnvironment::residentKiB(pid);
    qInfo("server resident %lld KiB before, %lld/%lld/%lld KiB in the rounds, %lld KiB after",
          idleKiB,
          peaksKiB.at(0),
          peaksKiB.at(1),
          peaksKiB.at(2),
          afterKiB);
    QVERIFY2(peaksKiB.at(0) - idleKiB < 64 * 1024, "each link held a history of its own");
    // Nothing grows round after round.
    QVERIFY(peaksKiB.at(2) - peaksKiB.at(0) < 16 * 1024);
}

// Entries into a room of some 3 MB of strokes, each of which has the room
// read its history again (a stroke removed after it): an entry into another
// class meanwhile does not wait for them.
void tst_ScribbleSync::aBusyRoomDoesNotHoldUpAnother()
{
    RawLink teacher;
    QVERIFY(teacher.open(m_server.scribblePort()));
    QVERIFY(teacher.enter(token("teacher")));
    m_bigStrokes = 500;
    drawStrokes(teacher.socket, m_bigStrokes, 600, 50);
    QVERIFY(teacher.settle());

    // As many as a member's links, so that the histories they take at
    // once stay under the member's bound.
    const int entries = 4;
    std::vector<std::unique_ptr<RawLink>> links;
    for (int i = 0; i < entries; ++i) {
        links.push_back(std::make_unique<RawLink>());
        QVERIFY(links.back()->open(m_server.scribblePort()));
    }
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < entries; ++i) {
        links.at(i)->askToEnter(token("teacher"));
        eraseStrokes(links.at(i)->socket, 1, i);
    }
    RawLink &last = *links.back();
    last.socket.write("{\"op\":\"authorize\",\"user\":0,\"permission\":1}\n");
    RawLink quiet;
    QVERIFY(quiet.open(m_server.scribblePort()));
    quiet.askToEnter(token("teacher"), kQuietClass);
    // Every link reads all the while: one that did not would be cut off as
    // a member that does not read.
    const auto seen = [&](RawLink &waited, const QByteArray &text) {
        for (const auto &link : links)
            link->got += link->socket.readAll();
        quiet.got += quiet.socket.readAll();
        return waited.got.contains(text);
    };
    QVERIFY(QTest::qWaitFor([&] { return seen(quiet, "\"op\":\"pullEnd\""); },
                            TestTiming::scaledMs(10000)));
    const qint64 quietMs = clock.elapsed();
    QVERIFY(QTest::qWaitFor([&] { return seen(last, "authorizeFailed"); },
                            TestTiming::scaledMs(60000)));
    const qint64 busyMs = clock.elapsed();
    qInfo("%d entries into a room of %d strokes took %lld ms; an entry into an empty class "
          "meanwhile %lld ms",
          entries,
          m_bigStrokes,
          busyMs,
          quietMs);
    QVERIFY2(quietMs * 2 < busyMs, "the empty class's entry waited for the busy room");
    QCOMPARE(m_server.threadWarnings(), QStringList());
}

// Every member of the class holds a link that takes nothing of a long
// history, and the teacher draws some 3.1 MiB more: each member stays under
// its own bound, the room together does not, and the links that hold most
// go until it is.
void tst_ScribbleSync::whatARoomQueuesIsBounded()
{
    RawLink teacher;
    QVERIFY(teacher.open(m_server.scribblePort()));
    QVERIFY(teacher.enter(token("teacher")));
    // A history far longer than what the sockets take (some 12 MB): the
    // links are still taking it as the teacher draws, and hold all that is
    // drawn meanwhile. Texts, which the service reads far faster than as
    // many bytes of points.
    m_bigStrokes = 3000;
    drawStrokes(teacher.socket, m_bigStrokes, 1, 200, 4000);
    QVERIFY(teacher.settle());
    const qint64 pid = m_server.processId();
    const qint64 idleKiB = TestEnvironment::residentKiB(pid);
    QList<QByteArray> members{"student"};
    for (int i = 0; i < kCrowd; ++i)
        members << "crowd" + QByteArray::number(i);
    std::vector<std::unique_ptr<RawLink>> links;
    for (const QByteArray &member : qAsConst(members)) {
        links.push_back(std::make_unique<RawLink>());
        RawLink &link = *links.back();
        link.socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        link.socket.setReadBufferSize(4096);
        QVERIFY(link.open(m_server.scribblePort()));
        link.askToEnter(token(member.constData()));
        QVERIFY(link.waitFor("\"op\":\"entered\""));
    }
    drawStrokes(teacher.socket, 800, 1, 50, 4000);
    QVERIFY(teacher.settle());
    const qint64 holdingKiB = TestEnvironment::residentKiB(pid);
    // Read from now on, which is how a link finds that it was cut off.
    const auto cutOff = [&links] {
        return int(std::count_if(links.cbegin(), links.cend(), [](const auto &link) {
            link->socket.setReadBufferSize(0);
            link->socket.readAll();
            return link->socket.state() == QAbstractSocket::UnconnectedState;
        }));
    };
    QTRY_VERIFY(cutOff() > 0);
    qInfo("%d of %d members' links cut off; server resident %lld KiB before, %lld KiB holding",
          cutOff(),
          int(links.size()),
          idleKiB,
          holdingKiB);
    // Only as many as bring the room under its bound.
    QVERIFY2(cutOff() <= 4, qPrintable(QString::number(cutOff())));
#if !defined(CLASSDESK_TEST_ADDRESS_SANITIZER) && !defined(CLASSDESK_TEST_THREAD_SANITIZER)
    QVERIFY2(holdingKiB - idleKiB < 48 * 1024, qPrintable(QString::number(holdingKiB - idleKiB)));
#endif
    QVERIFY(teacher.settle());
}

// Every link of a whole class enters a long history at once and takes it
// only as the test reads it: each link's socket then holds the history on
// its way, more than the room's bound together, and none is cut off for it,
// since every member takes what it is sent.
void tst_ScribbleSync::aClassTakingALongHistoryTogetherStays()
{
    RawLink teacher;
    QVERIFY(teacher.open(m_server.scribblePort()));
    QVERIFY(teacher.enter(token("teacher")));
    // Some 4 MB: longer than a link's socket takes of it at once.
    m_bigStrokes = 1000;
    drawStrokes(teacher.socket, m_bigStrokes, 1, 200, 4000);
    QVERIFY(teacher.settle());
    std::vector<std::unique_ptr<RawLink>> links;
    for (int i = 0; i < kFlock * kLinksPerMember; ++i) {
        links.push_back(std::make_unique<RawLink>());
        RawLink &link = *links.back();
        link.socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        link.socket.setReadBufferSize(4096);
        QVERIFY(link.open(m_server.scribblePort()));
        const QByteArray member = "flock" + QByteArray::number(i / kLinksPerMember);
        link.askToEnter(token(member.constData()));
        QVERIFY(link.waitFor("\"op\":\"entered\""));
    }
    // What the room relays has it look at what every link holds.
    drawStrokes(teacher.socket, 1, 1, 1, 0, m_bigStrokes);
    ++m_bigStrokes;
    QVERIFY(teacher.settle());
    // Each link now takes all of it: only the end is kept.
    for (const auto &link : links)
        link->socket.setReadBufferSize(0);
    std::vector<bool> tookAll(links.size(), false);
    int cutOff = 0;
    QVERIFY(QTest::qWaitFor(
            [&] {
                cutOff = 0;
                for (size_t i = 0; i < links.size(); ++i) {
                    RawLink &link = *links.at(i);
                    link.got = link.got.right(64) + link.socket.readAll();
                    tookAll.at(i) = tookAll.at(i) || link.got.contains("\"op\":\"pullEnd\"");
                    if (!tookAll.at(i) && link.socket.state() == QAbstractSocket::UnconnectedState)
                        ++cutOff;
                }
                return cutOff + std::count(tookAll.cbegin(), tookAll.cend(), true)
                       == int(links.size());
            },
            TestTiming::scaledMs(60000)));
    QCOMPARE(cutOff, 0);
    QVERIFY(teacher.settle());
}

// Links that enter and are gone at once: once all are gone, no room is
// left, and no thread of one.
void tst_ScribbleSync::aRoomEndsWithItsLastLink()
{
    const qint64 pid = m_server.processId();
    QTRY_COMPARE(roomThreadsOf(pid), 0);
    RawLink member;
    QVERIFY(member.open(m_server.scribblePort()));
    QVERIFY(member.enter(token("teacher")));
    QCOMPARE(roomThreadsOf(pid), 1);
    for (int i = 0; i < 40; ++i) {
        QTcpSocket vanishing;
        vanishing.connectToHost(QStringLiteral("127.0.0.1"), m_server.scribblePort());
        QVERIFY(vanishing.waitForConnected(5000));
        const QByteArray crowd = "crowd" + QByteArray::number(i % kCrowd);
        vanishing.write("{\"op\":\"enter\",\"room\":\"" + QByteArray(kClass) + "\",\"token\":\""
                        + token(crowd.constData()).toUtf8() + "\"}\n");
        vanishing.waitForBytesWritten(5000);
        vanishing.abort();
    }
    QVERIFY(member.settle());
    member.socket.abort();
    QTRY_COMPARE_WITH_TIMEOUT(roomThreadsOf(pid), 0, TestTiming::scaledMs(10000));
}

void tst_ScribbleSync::membersKeepTheirNewestLinks()
{
    std::vector<std::unique_ptr<RawLink>> links;
    for (int i = 0; i < 6; ++i) {
        links.push_back(std::make_unique<RawLink>());
        QVERIFY(links.back()->open(m_server.scribblePort()));
        QVERIFY(links.back()->enter(token("student")));
    }
    for (int i = 0; i < 2; ++i) {
        QTRY_COMPARE(links.at(i)->socket.state(), QAbstractSocket::UnconnectedState);
    }
    for (int i = 2; i < 6; ++i) {
        QVERIFY(links.at(i)->settle());
    }
}

void tst_ScribbleSync::waitingConnectionsGiveWay()
{
    const int reportsBefore = m_server.output().count("connections refused or cut off");
    // More connections without a token than the service has slots.
    std::vector<std::unique_ptr<QTcpSocket>> waiting;
    for (int i = 0; i < 520; ++i) {
        waiting.push_back(std::make_unique<QTcpSocket>());
        waiting.back()->connectToHost(QStringLiteral("127.0.0.1"), m_server.scribblePort());
        QVERIFY2(waiting.back()->waitForConnected(5000),
                 qPrintable(QString::number(i) + waiting.back()->errorString()));
    }
    RawLink member;
    QVERIFY(member.open(m_server.scribblePort()));
    QVERIFY(member.enter(token("student")));
    // None of them stays long, and the log has a line for them all, not one
    // each.
    QVERIFY(QTest::qWaitFor(
            [&] {
                return std::all_of(waiting.cbegin(), waiting.cend(), [](const auto &socket) {
                    socket->readAll();
                    return socket->state() == QAbstractSocket::UnconnectedState;
                });
            },
            6000));
    QVERIFY(member.settle());
    QVERIFY(m_server.output().count("connections refused or cut off") - reportsBefore <= 3);
}

void tst_ScribbleSync::historyCutShortIsTold()
{
    // A service that breaks the link half-way through the history.
    QTcpServer service;
    QVERIFY(service.listen(QHostAddress::LocalHost));
    connect(&service, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *link = service.nextPendingConnection();
        connect(link, &QTcpSocket::readyRead, link, [link] {
            link->write("{\"op\":\"entered\",\"permission\":0}\n{\"op\":\"pullBegin\"}\n");
            link->disconnectFromHost();
        });
    });
    const std::u32string address = U"127.0.0.1";
    const std::u32string bucket = U"";
    QVERIFY(g_init(address.c_str(), bucket.c_str(), service.serverPort(), 9311));
    Member member;
    QVERIFY(member.askToEnter(kStudent, token("student")));
    const bool told = QTest::qWaitFor(
            [&] {
                return member.events.errors.contains(
                        "the strokes drawn before could not be loaded");
            },
            5000);
    QVERIFY(g_init(address.c_str(), bucket.c_str(), m_server.scribblePort(), 9311));
    QVERIFY(told);
}

void tst_ScribbleSync::memberBusyAsItEntersStillEnters()
{
    // Held up for longer than the service gives a new connection to enter,
    // as a member setting up its class may be: the link is cut off by the
    // time the entry goes, and made again.
    const unsigned long kLongerThanTheServiceWaitsMs = 5000;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^link to the room service: "));
    Member member;
    QVERIFY(member.askToEnter(kStudent, token("student")));
    QThread::msleep(kLongerThanTheServiceWaitsMs);
    QVERIFY(QTest::qWaitFor([&] { return member.events.entered != 0; },
                            TestTiming::scaledMs(10000)));
    QCOMPARE(member.events.entered, 1);
}

void tst_ScribbleSync::linkDroppedEveryTimeEndsTheEntry()
{
    // A service that takes links and drops them before it answers.
    QTcpServer service;
    QVERIFY(service.listen(QHostAddress::LocalHost));
    int links = 0;
    connect(&service, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *link = service.nextPendingConnection();
        ++links;
        connect(link, &QTcpSocket::readyRead, link, &QTcpSocket::abort);
    });
    const std::u32string address = U"127.0.0.1";
    const std::u32string bucket = U"";
    QVERIFY(g_init(address.c_str(), bucket.c_str(), service.serverPort(), 9311));
    Member member;
    QVERIFY(member.askToEnter(kStudent, token("student")));
    const bool answered = QTest::qWaitFor([&] { return member.events.entered != 0; },
                                          TestTiming::scaledMs(10000));
    QVERIFY(g_init(address.c_str(), bucket.c_str(), m_server.scribblePort(), 9311));
    QVERIFY(answered);
    QCOMPARE(member.events.entered, -int(Scribble::Error_Unreachable));
    QVERIFY2(links > 1, qPrintable(QString::number(links)));
}

QTEST_MAIN(tst_ScribbleSync)
#include "tst_scribblesync.moc"
