#pragma once

#include "classserverrun.h"
#include "programrun.h"
#include "testtiming.h"

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QtTest>

#include <memory>

class SoundServer;
class WindowManager;

/*
 * What the class stories share: real clients of the class server on the
 * test's X display, driven over the accessibility bus (uidriver.py, named by
 * CLASSDESK_UIDRIVER) as a user drives them, and looked at on the screen.
 */
namespace classstory {

class FailureReport;

// The process of a client whose windows a helper looks at or drives: a run's
// own, or one a script started, known by its id.
struct ClientProcess
{
    ClientProcess(const QProcess *process)
        : pid(process->processId())
    {}
    explicit ClientProcess(qint64 id)
        : pid(id)
    {}
    qint64 pid = 0;
};

// A look that is repeated until its bound: each look short.
constexpr int kShortBoundMs = 10000;
// What a story waits for a client to do or show, unless it says: a client
// builds its class room several times slower in a sanitized build (a
// student's strip makes all its 49 seats, a large-group class's 200, before
// the client enters the room).
constexpr int kClientBoundMs = TestTiming::scaledMs(ProgramRun::kRunBoundMs);

// The demonstration seed's first two students (Tom and Amy).
constexpr const char *kStudent = ClassServerRun::kDemoStudent;
constexpr const char *kSecondStudent = "2002";
// The demonstration's assistant (Mr Chen, log-in "assistant", password
// "pw-assistant"), whom withAssistant adds to a seed.
constexpr const char *kAssistant = "1501";
// The generated pictures the stories give the teacher's and the students'
// clients (the machine has no camera): each one colour, apart from the
// others and from the room's, which the other clients' screens must show.
const QColor kTeacherPicture(0, 200, 0);
const QColor kStudentPicture(0, 0, 200);
const QColor kSecondStudentPicture(200, 0, 0);

// A picture after encoding, decoding and scaling: near enough to the colour
// sent, and so far from the seat's own dark covers.
bool showsPicture(const QColor &shown, const QColor &sent);

// Waits for the condition with the test's events running, up to the bound.
// Not a QTRY: one that fails waits twice its bound again to tell how long
// it would have needed, minutes with a client's bound, while the next
// functions wait their turn.
template<typename Condition>
bool within(Condition condition, int boundMs = kClientBoundMs)
{
    return QTest::qWaitFor(condition, boundMs);
}

// The last characters of a text, from the start of a line.
QString tail(const QString &text, int size);

// The demonstration's teacher (Ms Lin) and student (Tom), and a student of
// each further name (logins "student2", "student3", ..., passwords "pw-" and
// the login, ids 2002, 2003, ...), in the demonstration's class, of the kind
// given by its fields ("scenario" and the like).
QJsonObject classSeed(const QJsonObject &kind, const QStringList &moreStudents = {});

// The seed with the demonstration's assistant among its users and in each
// of its classes.
QJsonObject withAssistant(QJsonObject seed);

// The clients' app.ini naming the server as it runs now: the web log-in,
// the default engine, English.
void writeAppIni(const ClassServerRun &server);

// Starts a client through the launch link of the log-in's token, for its
// first class or the class of that id; null when there is no link. Its user
// passed today's device test, which joining would offer otherwise.
QProcess *startClient(const ClassServerRun &server,
                      ProgramRun &run,
                      const QString &token,
                      const QString &classId = {});

// Starts what a story's class runs on: the window manager on the test's
// display, the class server with the seed, and the client installed beside
// the test (its program into *program); false (logged) when one fails.
bool startStage(WindowManager &windowManager,
                ClassServerRun &server,
                QString *program,
                const QJsonObject &seed);

// The teacher's channel logged in to the class's room (a client log line).
extern const char kInRoom[];

// Starts the teacher's client as startClient does and waits until its
// channel is in the class's room; null when either fails.
QProcess *enterTheRoom(const ClassServerRun &server,
                       ProgramRun &teacherRun,
                       const QString &token,
                       const QString &classId = {});

// Starts the assistant's client (withAssistant's log-in) as startClient
// does and waits until its channel is in the class's room; null when either
// fails.
QProcess *enterAsAssistant(const ClassServerRun &server,
                           ProgramRun &assistantRun,
                           const QString &classId = {});

// Waits until the teacher's client heard each student (by id) join, then the
// teacher starts the class ("Start", then "Start class") and each student's
// client hears that it started; false at the first step that did not come
// within its bound (logged).
bool startTheClass(ClientProcess teacher,
                   const ProgramRun &teacherRun,
                   const QStringList &studentIds,
                   const QList<const ProgramRun *> &studentRuns);

// Ends the clients as the window manager closing them would, all at once:
// each one's shut-down goes on beside the others' rather than after them.
// False (logged) when one does not end, or ends otherwise than normally.
bool allEndNormally(const QList<QProcess *> &clients);

// A one-teacher, one-student story's opening: both clients' logs in the
// report, the teacher (the token's user) in the room, the demonstration's
// student ("student") started, and the class started with that student in
// it; false (logged) at the first step that fails. The processes are the
// runs' own.
bool teacherAndStudentInClass(ClassServerRun &server,
                              ProgramRun &teacherRun,
                              ProgramRun &studentRun,
                              FailureReport &report,
                              const QString &teacherToken,
                              QProcess **teacher,
                              QProcess **student);

// A run on the test's X display at the display's own size (pointer clicks go
// to screen pixels), with its windows on the accessibility bus.
void onDisplay(ProgramRun &run);
// A run of the program in a fresh home, on the display, sending the
// generated picture of that colour.
// Its local sockets go into the given runtime folder, one of its own when
// none is given.
std::unique_ptr<ProgramRun>
clientOnDisplay(const QString &program, const QColor &picture, const QString &socketDir = {});

// The run's class room fills that part of the screen instead of all of it:
// clients side by side, so that one's dialogs do not hide the other's.
void inPartOfScreen(ProgramRun &run, const QRect &part);

// Activates the client's largest shown window, its class room, as a user
// switching windows would; true when the window manager did.
bool bringToFront(ClientProcess client);

// Where the focused window stands on the screen, as the window manager
// placed it; null when no window has the focus.
QRect focusedWindowArea();
// Where each of the client's shown windows stands on the screen (menus and
// other pop-ups among them), as the window manager tells.
QList<QRect> shownWindowAreas(ClientProcess client);

// Runs the accessibility driver's command on a client's text; its output
// goes to output when given.
bool drive(const QString &command,
           ClientProcess client,
           const QString &text,
           QByteArray *output = nullptr,
           int boundMs = kClientBoundMs);
// Presses a client's button (by its text or tool tip); true when it was
// pressed within the bound.
bool press(ClientProcess client, const QString &text, int boundMs = kClientBoundMs);
// Finds a client's element showing a text (its name, tool tip or text);
// true when found within the bound.
bool find(ClientProcess client, const QString &text, int boundMs = kClientBoundMs);
// Where a client's element (by its text or tool tip) is on the screen; null
// when it is not found within the bound.
QRect where(ClientProcess client, const QString &text, int boundMs = kClientBoundMs);
// How many of a client's showing elements have a name, tool tip or text
// wholly matching the regular expression; 0 when none shows within the bound.
int countShown(ClientProcess client, const QString &pattern, int boundMs = kClientBoundMs);
// Clicks a client's element (by its text or tool tip) with the pointer, the
// client's room on top: for a button that opens a modal dialog, whose press
// over the bus is answered only once the dialog closes.
bool clickOn(ClientProcess client, const QString &text, int clicks = 1);
// Moves the pointer to the point and clicks there (twice for a double
// click); true when the window manager did.
bool clickAt(const QPoint &point, int clicks = 1);

// That part of the screen as it shows now; null when it is not wholly on it.
QImage grabScreen(const QRect &area);
// The colour in the middle of a client's seat (by the name on it) on the
// screen, with the client's room on top; invalid when the seat is not found
// or not wholly on the screen.
QColor seatCentre(ClientProcess client, const QString &name);
// Whether the seat comes to show the picture within the bound (each look
// takes seconds, longer than QTRY's steps count on); shown is the last
// colour seen, and the screen is kept when it does not.
bool seatShows(ClientProcess client, const QString &name, const QColor &picture, QColor *shown);

// A sound server of a client's own: a null sink "speakers" as its speaker
// and a sine source of the tone as its microphone, both the server's defaults.
bool startSoundWithTone(SoundServer &sound, int toneHz);
// What the sound server's speaker played over a second and a half: its
// monitor recorded as 16-bit mono samples at 48 kHz, kept (the last look) beside the
// test's other leavings under whose name.
QByteArray speakerSound(const SoundServer &sound, const QString &whose);
// The sound's level as the client's meters count it: decibels of its root
// mean square from -60 (silence) to 0 (full scale), on 0 to 100.
double soundLevel(const QByteArray &sound);
// Whether the speaker comes to play the other's tone within the bound, loud,
// rather than the echo of its own; what it played last goes to heard.
bool speakerPlays(
        const SoundServer &sound, const QString &whose, int toneHz, int echoHz, QString *heard);

/*
 * When the test function fails, prints what each side saw last: the
 * clients' logs, the broker subscriber's lines and the server's own output;
 * so that a failure tells which side missed what. Declared after what it
 * reports on, so that it reports first.
 */
class FailureReport
{
public:
    explicit FailureReport(ClassServerRun &server);
    ~FailureReport();
    FailureReport(const FailureReport &) = delete;
    FailureReport &operator=(const FailureReport &) = delete;

    void addClient(const QString &name, const ProgramRun &run) { m_clients.append({name, &run}); }
    // The subscriber that the test may start later.
    void addSubscriber(const std::unique_ptr<QProcess> &subscriber) { m_subscriber = &subscriber; }

private:
    ClassServerRun &m_server;
    QList<QPair<QString, const ProgramRun *>> m_clients;
    const std::unique_ptr<QProcess> *m_subscriber = nullptr;
};

/*
 * The small class's and the 1-to-N class's stories: the pointer over a
 * seat, a seat dragged onto the board, and what a seat shows.
 */

// Moves the pointer to the point, pressing nothing; true when the window
// manager did.
bool pointAt(const QPoint &point);
// Drags with the first button from one point to the other, in steps, as a
// hand would; true when the window manager did.
bool dragFromTo(const QPoint &from, const QPoint &to);
// How many pixels of the screen's area near the colour; 0 when the area is
// not wholly on the screen.
int pixelsNear(const QRect &area, const QColor &colour);
// The texts (names, tool tips and texts) of a client's showing elements that
// lie wholly inside the area of the screen.
QStringList textsWithin(ClientProcess client, const QRect &area);
// The run's web pages (the member list, the chat) show their content on the
// accessibility bus too: the web engine keeps it off unless told. Their
// buttons take a pointer's click (clickOn), not a press over the bus.
void webPagesOnTheBus(ProgramRun &run);
// Types the text, key by key, into the window that has the focus; true when
// the window manager did.
bool typeText(const QString &text);

} // namespace classstory

// The documents, exercises and faults stories' helpers.
#include <QJsonArray>
#include <QRectF>
#include <QStringList>

namespace classstory {

// Uploads a file of this machine as a client uploads a local file; the path
// the server serves it at ("/files/<name>"), empty when it was refused.
QString uploadFile(const ClassServerRun &server, const QString &token, const QString &path);

// A PDF of tall pages, each of one colour, so that one page fills a board's
// width and height; the path, empty when it was not written.
QString writePdf(const QString &path, const QList<QColor> &pages);
// The files uploaded as the teacher's client uploads a local file, listed as
// the class's documents for a seed (a "name" and "url" each, in that
// order); empty when one was refused.
QJsonArray uploadDocuments(const ClassServerRun &server, const QStringList &paths);
// Opens the document at that place of the class's list from the teacher's
// cloud box.
bool openFromCloudBox(ClientProcess teacher, int index);
// The demonstration's own seed, as scripts/run.sh gives it to the class
// server (programs/classserver/demo-class.json); empty when unreadable.
QJsonObject demonstrationClasses();
// The bounds of the pixels of the screen near the colour: a page of that
// colour on a board; null when there are none.
QRect areaOf(const QImage &screen, const QColor &colour);

// The name, tool tip or text of each of a client's showing elements that
// wholly matches the regular expression; empty when none shows within the
// bound.
QStringList shownTexts(ClientProcess client, const QString &pattern, int boundMs = kClientBoundMs);

// How many pixels of the image are near the colour, outside the rectangle.
int pixelsOf(const QImage &image, const QColor &colour, const QRect &outside = QRect());
// The screen as it shows now, a client's room on top; null when the window
// manager did not raise it.
QImage screenWith(ClientProcess client);
// Whether the screen, the client's room on top, comes to show at least that
// many pixels of the colour within the bound (or, with atMost, at most that
// many); the screen is kept under the name when it does not.
bool comesToShow(ClientProcess client,
                 const QColor &colour,
                 int pixels,
                 const QString &name,
                 bool atMost = false);

// The white page of a board in that part of the screen: the rows whose
// longest white run is a page's width, not a white dot or letter; null when
// none shows.
QRect whitePage(const QImage &screen, const QRect &part);
// Where the pen drew on the page, as parts of its width and height: the
// bounds of its dark pixels (or of those near the ink's colour, when given)
// within the page's inner part (windows of the room may lie over its edges);
// null when nothing is drawn.
QRectF drawnOnPage(const QImage &screen, const QRect &page, const QColor &ink = QColor());
// Draws a line with the pointer across the page, from the top left to the
// bottom right of the part given in parts of the page's width and height.
bool drawLine(const QRect &page, const QRectF &line);
// Whether the white page of the client's board in that part of the screen
// (all of it when null) comes to show the stroke in the ink where it was
// drawn (drawLine's part of the page); the screen is kept under the name when
// it does not.
bool showsStroke(ClientProcess client,
                 const QRect &part,
                 const QRectF &stroke,
                 const QColor &ink,
                 const QString &name);

} // namespace classstory

// The exercises story's helper.
namespace classstory {

// Types the value into a client's field (by its label) with the pointer
// in it and the keyboard, the client's room on top: a web page's fields
// take no text over the accessibility bus.
bool enterText(ClientProcess client, const QString &field, const QString &value);

} // namespace classstory

// The 1-to-N story's and the exercises story's helpers.
namespace classstory {

// Opens a tool of the teacher's tool case, by the item's name: the tool
// bar's "Tools" with the pointer, the client's room on top, then the item
// over the accessibility bus (raising the room again would close the case).
bool openTool(ClientProcess teacher, const QString &tool);
// Presses the keys (by their X names: "End", "Return"), one after the
// other, on the window that has the focus; true when the window manager
// did.
bool pressKeys(const QStringList &keys);

// Where the client's windows on the screen lie.
QList<QRect> windowAreas(ClientProcess client);

// The client's windows on the screen that do not lie inside the part, each
// as its name and rectangle; a window of one of the rectangles passed over
// (a layer that has to cover a shared screen) is not counted.
QStringList windowsOutside(ClientProcess client, const QRect &part, const QList<QRect> &passedOver);

} // namespace classstory
