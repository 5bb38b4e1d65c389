#include "browserpages.h"
#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "testenvironment.h"
#include "windowmanager.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

using namespace classstory;

namespace {

const char kClass[] = "3001";
// The raised hand's picture on a seat.
const QColor kHandColour(255, 177, 42);
// A floating seat's picture: most of a seat of a few hundred pixels a side.
const int kFloatingSeatPixels = 10000;
// Simulated students beside the two real ones, as the demonstration's run
// starts them: each logs in by its phone and joins the class the teacher's
// client saved beside the program.
const int kSimulatedStudents = 2;

QString simulatedPhone(int index)
{
    return QStringLiteral("139000000%1").arg(index, 2, 10, QLatin1Char('0'));
}

QString simulatedId(int index)
{
    return QString::number(2100 + index);
}

// The small class of Tom, Amy and the simulated students.
QJsonObject smallClassSeed()
{
    QJsonObject seed = classSeed({{"scenario", "smallClass"}}, {"Amy"});
    QJsonArray users = seed.value("users").toArray();
    QJsonArray classes = seed.value("classes").toArray();
    QJsonObject cls = classes.first().toObject();
    QJsonArray students = cls.value("students").toArray();
    for (int index = 1; index <= kSimulatedStudents; ++index) {
        users.append(QJsonObject{{"id", simulatedId(index)},
                                 {"login", simulatedPhone(index)},
                                 {"password", "demo-" + simulatedPhone(index).right(6)},
                                 {"name", QStringLiteral("Sim %1").arg(index)},
                                 {"role", "student"}});
        students.append(simulatedId(index));
    }
    cls.insert("students", students);
    seed.insert("users", users);
    seed.insert("classes", QJsonArray{cls});
    return seed;
}

// What the demonstration mode reads beside the program: the simulated
// students' log-in prefix in app.ini and their phones.
void writeDemonstrationFiles(const QString &programFolder)
{
    QFile appIni(ProgramRun::installedResources() + "/app.ini");
    QJsonObject values;
    if (appIni.open(QIODevice::ReadOnly))
        values = QJsonDocument::fromJson(appIni.readAll()).object();
    appIni.close();
    values.insert("demoPasswordPrefix", "demo-");
    ProgramRun::writeAppIni(values);
    QStringList phones;
    for (int index = 1; index <= kSimulatedStudents; ++index)
        phones.append(simulatedPhone(index));
    TestEnvironment::writeFile(programFolder + "/studentphones.txt",
                               phones.join('\n').toUtf8() + '\n');
}

// The class record the teacher's client keeps beside the program when it
// enters from the start page; entered by its link here, the test keeps the
// link's record.
void keepClassForSimulatedStudents(const QString &programFolder, const QString &link)
{
    const QByteArray record = QByteArray::fromBase64(
            QUrlQuery(QUrl(link)).queryItemValue("class", QUrl::FullyDecoded).toLatin1());
    TestEnvironment::writeFile(programFolder + "/classentry.txt", record);
}

// The client's windows on the screen (mapped, not minimised).
QByteArray windowsShown(const QProcess *client)
{
    return WindowManager::xdotool(
                   {"search", "--onlyvisible", "--pid", QString::number(client->processId())})
            .value_or(QByteArray())
            .trimmed();
}

// Random Call's page in a client's browser, and the text of its pick.
const char kRollCallPage[] = "/pages/rollcall";
const char kPickedText[] = "document.getElementById('picked').textContent";

// What the Random Call pages of the client at port show as picked.
QStringList pickedOn(quint16 port)
{
    QStringList picked;
    for (const QJsonValue &value : browserpages::evaluate(port, kRollCallPage, kPickedText))
        picked.append(value.toString());
    return picked;
}

// The teacher's pick clicked with the pointer where the page lays its
// button out: the page's place on the screen is its background's in the
// smallest of the teacher's windows that holds the page.
bool clickThePick(const QProcess *teacher, quint16 port)
{
    const QList<QJsonValue> laidOut
            = browserpages::evaluate(port, kRollCallPage, R"JS((function () {
                var pick = Array.prototype.find.call(document.querySelectorAll('button'),
                    function (button) { return button.textContent === 'Pick a student'; });
                if (!pick) return null;
                var place = pick.getBoundingClientRect();
                return [place.x + place.width / 2, place.y + place.height / 2,
                        window.innerWidth, window.innerHeight];
            })())JS");
    const QJsonArray layout = laidOut.value(0).toArray();
    if (layout.size() != 4 || !bringToFront(teacher))
        return false;
    const QSize page(layout.at(2).toInt(), layout.at(3).toInt());
    QRect window;
    for (const QRect &area : windowAreas(teacher)) {
        const bool holdsThePage = area.width() >= page.width() && area.height() >= page.height();
        if (holdsThePage
            && (window.isNull() || area.width() * area.height() < window.width() * window.height()))
            window = area;
    }
    const QRect background = areaOf(grabScreen(window), QColor(245, 247, 250));
    if (background.width() < page.width() / 2)
        return false;
    const QPoint centre(qRound(layout.at(0).toDouble()), qRound(layout.at(1).toDouble()));
    return clickAt(window.topLeft() + background.topLeft() + centre);
}

} // namespace

/*
 * The demonstration's small class of sixteen seats with the teacher, two
 * real students and simulated students, each a client of its own on the
 * class server under one X display with a window manager: the teacher's
 * pointer over a student's seat shows its control bar; a reward from it
 * reaches the student, the seat's count and the server's; the teacher
 * floats the seat onto the board and brings it back, by a double click and
 * by "All step down", and the students' boards follow; the layout switches
 * between six and sixteen seats; a raised hand shows on the student's seat;
 * a student's first click wins the quick-answer race; Random Call's pick
 * reaches the student it picks.
 */
class tst_ClassStorySmallClass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void teacherRunsTheSmallClass();

private:
    // Starts the simulated students one after another, each once the one
    // before has read which it is: they share the program's folder.
    bool startSimulatedStudents(std::vector<std::unique_ptr<ProgramRun>> &runs,
                                QList<QProcess *> &clients,
                                FailureReport &report);

    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
};

void tst_ClassStorySmallClass::initTestCase()
{
    QVERIFY(startStage(m_windowManager, m_server, &m_program, smallClassSeed()));
    writeAppIni(m_server);
    writeDemonstrationFiles(QFileInfo(m_program).path());
    const QString simulatedProgram = QFileInfo(m_program).path() + "/Orvane_Student";
    QFile::remove(simulatedProgram);
    QVERIFY(QFile::link(m_program, simulatedProgram));
}

void tst_ClassStorySmallClass::cleanupTestCase()
{
    m_server.stop();
    m_windowManager.stop();
}

bool tst_ClassStorySmallClass::startSimulatedStudents(
        std::vector<std::unique_ptr<ProgramRun>> &runs,
        QList<QProcess *> &clients,
        FailureReport &report)
{
    const QString folder = QFileInfo(m_program).path();
    for (int index = 1; index <= kSimulatedStudents; ++index) {
        // Its range is itself alone: it starts no next one of its own.
        TestEnvironment::writeFile(
                folder + "/studentsuse.txt",
                QStringLiteral(R"({"range": "%1-%1", "interval": "1"})").arg(index).toUtf8());
        runs.push_back(ProgramRun::inFreshHome(folder + "/Orvane_Student"));
        ProgramRun &run = *runs.back();
        run.setApplicationName("Orvane_Student");
        onDisplay(run);
        report.addClient(QStringLiteral("simulated student %1").arg(index), run);
        QProcess *client = run.start({QString::number(index)});
        if (!client)
            return false;
        clients.append(client);
        if (!within([&] { return run.clientLog().contains("Demo:simulateStudentPhone:"); }))
            return false;
    }
    return true;
}

void tst_ClassStorySmallClass::teacherRunsTheSmallClass()
{
    const auto teacherRun = clientOnDisplay(m_program, kTeacherPicture);
    const auto tomRun = clientOnDisplay(m_program, kStudentPicture);
    const auto amyRun = clientOnDisplay(m_program, kSecondStudentPicture);
    // Random Call's pages, read without slowing their clients.
    const quint16 teacherPages = browserpages::openToInspection(*teacherRun);
    const quint16 tomPages = browserpages::openToInspection(*tomRun);
    const quint16 amyPages = browserpages::openToInspection(*amyRun);
    QVERIFY(teacherPages && tomPages && amyPages);
    // Before the report, which reads their logs when it ends.
    std::vector<std::unique_ptr<ProgramRun>> simulatedRuns;
    FailureReport report(m_server);
    report.addClient("the teacher", *teacherRun);
    report.addClient("Tom", *tomRun);
    report.addClient("Amy", *amyRun);
    const QString teacherToken = m_server.logIn("teacher", "pw-t");
    keepClassForSimulatedStudents(QFileInfo(m_program).path(), m_server.launchLink(teacherToken));
    QProcess *teacher = enterTheRoom(m_server, *teacherRun, teacherToken);
    QVERIFY(teacher);
    QProcess *tom = startClient(m_server, *tomRun, m_server.logIn("student", "pw-s"));
    QProcess *amy = startClient(m_server, *amyRun, m_server.logIn("student2"));
    QVERIFY(tom && amy);
    QList<QProcess *> simulated;
    QVERIFY(startSimulatedStudents(simulatedRuns, simulated, report));
    QStringList everyone{kStudent, kSecondStudent};
    for (int index = 1; index <= kSimulatedStudents; ++index)
        everyone.append(simulatedId(index));
    QVERIFY(startTheClass(teacher, *teacherRun, everyone, {tomRun.get(), amyRun.get()}));
    // The simulated students keep off the real ones' screen: minimised,
    // with no device test of their own, once their boards asked for one.
    QVERIFY(within([&] { return !windowsShown(teacher).isEmpty(); }));
    for (int index = 0; index < kSimulatedStudents; ++index) {
        const ProgramRun &run = *simulatedRuns.at(size_t(index));
        QVERIFY(within([&] { return run.clientLog().contains("ClassBoard::testDevices:"); }));
        QVERIFY2(windowsShown(simulated.at(index)).isEmpty(),
                 qPrintable(tail(run.clientLog(), 3000)));
    }

    QColor shown;
    QVERIFY2(seatShows(teacher, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(teacher, "Amy", kSecondStudentPicture, &shown), qPrintable(shown.name()));
    // Each student's strip holds the teacher's seat with her picture.
    for (const QProcess *student : {tom, amy}) {
        QVERIFY2(seatShows(student, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    }
    const QRect tomSeat = where(teacher, "Tom");
    QVERIFY(tomSeat.isValid());

    // The teacher's pointer over Tom's seat shows its control bar; its
    // reward reaches Tom, the seat's count and the server's.
    QVERIFY(bringToFront(teacher));
    QVERIFY(pointAt(tomSeat.center()));
    QVERIFY(find(teacher, "Reward", kShortBoundMs));
    QVERIFY(press(teacher, "Reward"));
    const auto countShown = [](const QProcess *client, const QString &seat) {
        return within([&] { return textsWithin(client, where(client, seat)).contains("1"); },
                      kShortBoundMs);
    };
    QVERIFY(countShown(teacher, "Tom"));
    QVERIFY(countShown(tom, "Tom"));
    const QJsonArray counted = m_server.get(QStringLiteral("/quon/lesson/%1/new/award?target_id=%2")
                                                    .arg(kClass, kStudent),
                                            teacherToken)
                                       .body.value("data")
                                       .toObject()
                                       .value("count")
                                       .toArray();
    QCOMPARE(counted.size(), 1);
    QCOMPARE(counted.first().toObject().value("count").toInt(), 1);

    // The teacher floats Tom's seat onto the board: his picture shows on
    // the board, below the seats, on the teacher's screen and on Amy's.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto onBoard = [&](const QProcess *client, const QRect &seat) {
        const QRect board(
                0, seat.bottom() + 20, screen.width(), screen.bottom() - seat.bottom() - 20);
        return bringToFront(client) && pixelsNear(board, kStudentPicture) > kFloatingSeatPixels;
    };
    const QRect amysSeat = where(amy, "Amy");
    const QPoint board = screen.center();
    // Under a heavy load the window manager may raise the teacher's window
    // only after the drag went by (nothing of it reached the teacher's
    // client): the teacher drags once more, as a user would.
    const auto floated = [&] {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (bringToFront(teacher) && dragFromTo(tomSeat.center(), board)
                && within([&] { return onBoard(teacher, tomSeat); }))
                return within([&] { return onBoard(amy, amysSeat); });
        }
        return false;
    };
    const auto backOnTheStrip = [&] {
        return within([&] { return !onBoard(teacher, tomSeat); })
               && within([&] { return !onBoard(amy, amysSeat); });
    };
    QVERIFY(floated());
    // Back by a double click on it (the pointer comes to it: a click where
    // it already is waits for a move).
    QVERIFY(bringToFront(teacher));
    QVERIFY(pointAt(board + QPoint(0, 200)));
    QVERIFY(clickAt(where(teacher, "Tom").center(), 2));
    QVERIFY(backOnTheStrip());
    // And by "All step down".
    QVERIFY(floated());
    QVERIFY(press(teacher, "All step down"));
    QVERIFY(backOnTheStrip());

    // The layout switches from the six-seat row, where the class starts,
    // to the grid, whose seats are smaller, and back; the layout button
    // names the layout on screen.
    const auto tomsPicture = [&] {
        return bringToFront(teacher) ? pixelsNear(screen, kStudentPicture) : 0;
    };
    const int inTheRow = tomsPicture();
    QVERIFY(press(teacher, "6 Students"));
    QVERIFY(find(teacher, "16 Students"));
    QVERIFY(within([&] { return tomsPicture() < inTheRow * 2 / 3; }));
    QVERIFY(press(teacher, "16 Students"));
    QVERIFY(find(teacher, "6 Students"));
    QVERIFY(within([&] { return qAbs(tomsPicture() - inTheRow) < inTheRow / 5; }));
    QVERIFY(within([&] { return where(teacher, "Tom") == tomSeat; }));

    // Tom raises a hand: it shows on his seat on the teacher's side.
    // (The reward's star beside the count is near the hand's colour.)
    QVERIFY(bringToFront(teacher));
    const int beforeTheHand = pixelsNear(tomSeat, kHandColour);
    QVERIFY(press(tom, "Raise hand"));
    QVERIFY(bringToFront(teacher));
    QVERIFY(within([&] { return pixelsNear(tomSeat, kHandColour) > beforeTheHand + 100; },
                   kShortBoundMs));

    // The quick-answer race: Tom's first click with the pointer on his
    // "Answer", once it shows, wins it.
    QVERIFY(openTool(teacher, "Responder"));
    QVERIFY(press(teacher, "Start"));
    QVERIFY(clickOn(tom, "Answer"));
    QVERIFY(find(teacher, "Tom answered successfully"));

    // Random Call: its window shows on the teacher's screen, and its pick
    // reaches the students: the one picked is told so, the other reads the
    // name. A pick of a simulated student (who only watches) is picked again.
    QVERIFY(openTool(teacher, "Random Call"));
    const auto toldOfThePick = [&] {
        const QString name = pickedOn(teacherPages).value(0);
        const QStringList tomReads = pickedOn(tomPages);
        const QStringList amyReads = pickedOn(amyPages);
        return (name == "Tom" && tomReads == QStringList{"You are picked!"}
                && amyReads == QStringList{"Tom"})
               || (name == "Amy" && amyReads == QStringList{"You are picked!"}
                   && tomReads == QStringList{"Amy"});
    };
    QVERIFY(within([&] {
        if (!clickThePick(teacher, teacherPages))
            return false;
        if (within(toldOfThePick, kShortBoundMs))
            return true;
        qInfo() << "the pick as the pages read it: the teacher's" << pickedOn(teacherPages)
                << "Tom's" << pickedOn(tomPages) << "Amy's" << pickedOn(amyPages);
        return false;
    }));

    QVERIFY(allEndNormally(QList<QProcess *>{teacher, tom, amy} + simulated));
}

QTEST_MAIN(tst_ClassStorySmallClass)
#include "tst_classstorysmallclass.moc"
