#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "recordedmedia.h"
#include "soundserver.h"
#include "testenvironment.h"
#include "windowmanager.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>
#include <QtTest>

#include <cmath>

using namespace classstory;

namespace {

const char *const kTeacher = ClassServerRun::kDemoTeacher;
// Each client's microphone plays a tone of its own, so that what comes out
// of the other's speaker is known to have crossed the class.
const int kTeacherToneHz = 440;
const int kStudentToneHz = 1000;
// The student's second microphone, which he switches to in the class.
const int kSecondMicrophoneHz = 660;
// The recording's sound, as RecordedMedia hands it: 16-bit mono samples.
const int kRate = 48000;

// A class the teacher's client records.
const char kRecordedClass[] = "3109";
// A TRTC class with ZEGO as its backup line.
const char kTwoLineClass[] = "3110";
// Classes of the settings' story (on TRTC, then the default engine) and of
// the engines' (on TRTC, the maker engine, the default engine): each story
// starts its classes, which run on until the server stops.
const char kSettingsClasses[][5] = {"3112", "3113"};
const char kEngineClasses[][5] = {"3114", "3115", "3116"};

// A class of the teacher and the student of the demonstration on an engine.
QJsonObject engineClass(const QString &id,
                        const QString &service,
                        const QString &scenario = QStringLiteral("1vsN"))
{
    return {{"id", id},
            {"title", QStringLiteral("Class %1").arg(id)},
            {"scenario", scenario},
            {"streamService", service},
            {"teacher", kTeacher},
            {"students", QJsonArray{kStudent}}};
}

QJsonObject enginesSeed()
{
    QJsonObject seed = ClassServerRun::demonstrationSeed();
    QJsonObject recorded = engineClass(kRecordedClass, "zego");
    recorded.insert("clientRecord", true);
    QJsonObject twoLines = engineClass(kTwoLineClass, "trtc");
    twoLines.insert("streamOptions", QJsonArray{"trtc", "zego"});
    seed.insert("classes",
                QJsonArray{recorded,
                           twoLines,
                           engineClass("3111", "zego", "largeClass"),
                           engineClass(kSettingsClasses[0], "trtc"),
                           engineClass(kSettingsClasses[1], "zego"),
                           engineClass(kEngineClasses[0], "trtc"),
                           engineClass(kEngineClasses[1], "qx"),
                           engineClass(kEngineClasses[2], "zego"),
                           engineClass("3117", "qx", "largeClass"),
                           engineClass("3118", "trtc", "largeClass"),
                           engineClass("3119", "zego", "largeClass")});
    return seed;
}

// How far two pictures are apart, as the mean difference of their channels
// on a coarse grid of both at one size: a recording's encoding and scaling
// move it a little, another picture by far.
int distance(const QImage &one, const QImage &other)
{
    const QSize grid(16, 12);
    const QImage a = one.scaled(grid, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = other.scaled(grid, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int sum = 0;
    for (int y = 0; y < grid.height(); ++y) {
        for (int x = 0; x < grid.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum += qAbs(p.red() - q.red()) + qAbs(p.green() - q.green())
                   + qAbs(p.blue() - q.blue());
        }
    }
    return sum / (3 * grid.width() * grid.height());
}

// How often the client's log names that engine as started.
int engineStarts(const ProgramRun &run, const QString &service)
{
    return run.clientLog().count(QStringLiteral("StreamContextManager::updateStreamContext: ")
                                 + service);
}

// Where a shown pop-up's entry is on the screen, inside the focused window
// (the pop-up) as the window manager placed it. The toolkit learns the place
// of a window just mapped late at times, and meanwhile gives its elements'
// places as if the window stood at the screen's corner: a click there would
// go to the room, which closes the pop-up.
QRect whereInFocusedPopup(const QProcess *client, const QString &text, const QRect &room)
{
    const QRect told = where(client, text, kShortBoundMs);
    const QRect popup = focusedWindowArea();
    if (!told.isValid() || !popup.isValid() || popup == room)
        return QRect();
    if (popup.contains(told))
        return told;
    const QRect placed = told.translated(popup.topLeft());
    return popup.contains(placed) ? placed : QRect();
}

// Moves the class to the line from the teacher's header bar and agrees to
// enter the room again. The line button carries no text: it stands 20 px
// after the network delay's text ("<n>ms", 45 px wide) and is 20 px wide.
// The line choice's entries are check boxes to the accessibility bus, so
// they are clicked as a user clicks, once the pop-up has the focus (it
// closes when it loses it).
bool chooseLine(const QProcess *teacher, const QString &line)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        QByteArray shown;
        if (!bringToFront(teacher) || !drive("texts", teacher, "[0-9]+ms", &shown))
            continue;
        const QRect room = focusedWindowArea();
        const QRect delay = where(teacher, QString::fromUtf8(shown).section('\n', 0, 0).trimmed());
        if (!delay.isValid() || !clickAt(QPoint(delay.x() + 45 + 20 + 10, delay.center().y())))
            continue;
        QRect choice;
        if (within([&] { return (choice = whereInFocusedPopup(teacher, line, room)).isValid(); },
                   kShortBoundMs)
            && clickAt(choice.center()) && press(teacher, "Ok", kShortBoundMs))
            return true;
    }
    return false;
}

// The name the clients' device lists give a tone source of the sound server.
QString toneSourceName(int toneHz)
{
    return QStringLiteral("Sine source at %1 Hz").arg(toneHz);
}

// Clicks the element of the text in the client's focused window, a dialog
// over its room, as the window manager placed it.
bool clickInFocusedWindow(const QProcess *client, const QRect &room, const QString &text)
{
    QRect place;
    return within([&] { return (place = whereInFocusedPopup(client, text, room)).isValid(); },
                  kShortBoundMs)
           && clickAt(place.center());
}

// Takes away the sound server's device of the module whose arguments hold
// the text, as a device is unplugged.
bool unplug(const SoundServer &sound, const QByteArray &arguments)
{
    const std::optional<QByteArray> modules = sound.pactl({"list", "short", "modules"});
    if (!modules)
        return false;
    for (const QByteArray &module : modules->split('\n')) {
        if (module.contains(arguments))
            return bool(sound.pactl(
                    {"unload-module", QString::fromLatin1(module.split('\t').first())}));
    }
    return false;
}

// The client's menu shown just under the button; null while there is none.
QRect menuUnder(const QProcess *client, const QRect &button)
{
    for (const QRect &area : shownWindowAreas(client)) {
        if (qAbs(area.left() - button.left()) < 12 && area.top() >= button.bottom() - 2
            && area.top() < button.bottom() + 12)
            return area;
    }
    return QRect();
}

// Opens the client's settings from its header bar and chooses the microphone
// of that name on their sound page, as a user does: the list is a button
// whose menu holds an entry per microphone, in rows of one height, the
// sound server's microphones in the order it was given them. The settings
// close again.
bool chooseMicrophone(const QProcess *client,
                      const QString &current,
                      const QString &wanted,
                      int entry,
                      int entries)
{
    if (!bringToFront(client))
        return false;
    const QRect room = focusedWindowArea();
    if (!clickOn(client, "Check devices"))
        return false;
    QRect list;
    QRect menu;
    const bool chosen
            = clickInFocusedWindow(client, room, "Audio")
              && within(
                      [&] { return (list = whereInFocusedPopup(client, current, room)).isValid(); },
                      kShortBoundMs)
              && clickAt(list.center())
              && within([&] { return (menu = menuUnder(client, list)).isValid(); }, kShortBoundMs)
              && clickAt(QPoint(menu.center().x(),
                                menu.top() + (2 * entry + 1) * menu.height() / (2 * entries)))
              && find(client, wanted, kShortBoundMs);
    if (!chosen) {
        qInfo() << "the microphone list was at" << list << "its menu at" << menu;
        grabScreen(QGuiApplication::primaryScreen()->geometry())
                .save(TestEnvironment::root() + "/microphone-list.png");
    }
    return pressKeys({"Escape"}) && chosen;
}

} // namespace

/*
 * The teacher and the student in a class on each of the engines other than
 * the default one: each sees the other's picture in a seat, and each one's
 * speaker, on a sound server of its own, plays the other's microphone.
 */
class tst_StoryEngines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void engineCarriesPicturesAndSound_data();
    void engineCarriesPicturesAndSound();
    void recordedClassHoldsTheWindowAndTheMicrophone();
    void largeClassStudentSeesAndHearsTheTeacher_data();
    void largeClassStudentSeesAndHearsTheTeacher();
    void backupLineAndBackCarryPicturesAndSound();
    void ownSeatKeepsItsPictureInTheSettings_data();
    void ownSeatKeepsItsPictureInTheSettings();

private:
    // The teacher and the student in a class, each client with a sound
    // server of its own whose microphone plays the client's tone. The
    // report comes after the runs: it reads their logs as it ends.
    struct ClassWithTones
    {
        SoundServer teacherSound;
        SoundServer studentSound;
        std::unique_ptr<ProgramRun> teacherRun;
        std::unique_ptr<ProgramRun> studentRun;
        std::unique_ptr<FailureReport> report;
        QProcess *teacher = nullptr;
        QProcess *student = nullptr;
    };
    void enterWithTones(ClassWithTones &room, const QString &classId, bool withStudent = true);
    void studentEnters(ClassWithTones &room, const QString &classId);
    // The teacher starts the class with the student in it.
    static bool startTheClassWithTheStudent(const ClassWithTones &room);
    // Each sees the other's picture in a seat and hears the other's tone.
    static void seeAndHearEachOther(const ClassWithTones &room);
    // Both clients end as the window manager closing them would end them.
    static void bothLeave(const ClassWithTones &room);

    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
};

void tst_StoryEngines::initTestCase()
{
    QVERIFY(startStage(m_windowManager, m_server, &m_program, enginesSeed()));
    QJsonObject base = ProgramRun::installation("web", m_server.baseUrl(), false);
    base.insert("language", "en");
    ProgramRun::writeAppIni(m_server.clientAppIni(base));
}

void tst_StoryEngines::cleanupTestCase()
{
    m_server.stop();
    m_windowManager.stop();
}

void tst_StoryEngines::enterWithTones(ClassWithTones &room,
                                      const QString &classId,
                                      bool withStudent)
{
    QVERIFY2(startSoundWithTone(room.teacherSound, kTeacherToneHz),
             qPrintable(room.teacherSound.errorString()));
    QVERIFY2(startSoundWithTone(room.studentSound, kStudentToneHz),
             qPrintable(room.studentSound.errorString()));
    room.teacherRun = clientOnDisplay(m_program, kTeacherPicture);
    room.studentRun = clientOnDisplay(m_program, kStudentPicture);
    room.teacherRun->setEnvironment("PULSE_SERVER", room.teacherSound.address());
    room.studentRun->setEnvironment("PULSE_SERVER", room.studentSound.address());
    room.report = std::make_unique<FailureReport>(m_server);
    room.report->addClient("the teacher", *room.teacherRun);
    room.report->addClient("the student", *room.studentRun);
    room.teacher
            = enterTheRoom(m_server, *room.teacherRun, m_server.logIn("teacher", "pw-t"), classId);
    QVERIFY(room.teacher);
    if (withStudent)
        studentEnters(room, classId);
}

void tst_StoryEngines::studentEnters(ClassWithTones &room, const QString &classId)
{
    room.student
            = startClient(m_server, *room.studentRun, m_server.logIn("student", "pw-s"), classId);
    QVERIFY(room.student);
}

void tst_StoryEngines::engineCarriesPicturesAndSound_data()
{
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("service");
    // The student's switch of microphone: chosen in the settings, or the
    // microphone in use unplugged (the room offers no settings on the maker
    // engine).
    QTest::addColumn<bool>("inTheSettings");
    QTest::newRow("TRTC") << kEngineClasses[0] << "trtc" << true;
    QTest::newRow("maker engine") << kEngineClasses[1] << "qx" << false;
    QTest::newRow("default engine") << kEngineClasses[2] << "zego" << true;
}

// Both clients start the class's engine, and each sees the other's picture
// and hears the other's tone. Then the student switches to his second
// microphone: his engine sends his stream anew, and the teacher's client
// plays it again: her speaker plays the new microphone's tone and his seat
// shows his picture again.
void tst_StoryEngines::engineCarriesPicturesAndSound()
{
    QFETCH(QString, classId);
    QFETCH(QString, service);
    QFETCH(bool, inTheSettings);
    ClassWithTones room;
    enterWithTones(room, classId);
    if (QTest::currentTestFailed())
        return;
    const QString engine = QStringLiteral("StreamContextManager::updateStreamContext: ") + service;
    QVERIFY(within([&] { return room.teacherRun->clientLog().contains(engine); }));
    QVERIFY(within([&] { return room.studentRun->clientLog().contains(engine); }));
    QVERIFY(room.studentSound.pactl({"load-module",
                                     "module-sine-source",
                                     "source_name=second-microphone",
                                     QStringLiteral("frequency=%1").arg(kSecondMicrophoneHz)}));
    QVERIFY(startTheClassWithTheStudent(room));
    seeAndHearEachOther(room);
    if (QTest::currentTestFailed())
        return;

    if (inTheSettings) {
        // The second of the two microphones in the list.
        QVERIFY(chooseMicrophone(room.student,
                                 toneSourceName(kStudentToneHz),
                                 toneSourceName(kSecondMicrophoneHz),
                                 1,
                                 2));
    } else {
        QVERIFY(unplug(room.studentSound, "source_name=microphone "));
    }
    QString heard;
    QVERIFY2(
            speakerPlays(room.teacherSound, "teacher", kSecondMicrophoneHz, kTeacherToneHz, &heard),
            qPrintable(heard));
    QColor shown;
    QVERIFY2(seatShows(room.teacher, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));
    bothLeave(room);
}

bool tst_StoryEngines::startTheClassWithTheStudent(const ClassWithTones &room)
{
    return startTheClass(room.teacher, *room.teacherRun, {kStudent}, {room.studentRun.get()});
}

void tst_StoryEngines::seeAndHearEachOther(const ClassWithTones &room)
{
    QColor shown;
    QVERIFY2(seatShows(room.teacher, "Tom", kStudentPicture, &shown), qPrintable(shown.name()));
    QVERIFY2(seatShows(room.student, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    QString heard;
    QVERIFY2(speakerPlays(room.studentSound, "student", kTeacherToneHz, kStudentToneHz, &heard),
             qPrintable(heard));
    QVERIFY2(speakerPlays(room.teacherSound, "teacher", kStudentToneHz, kTeacherToneHz, &heard),
             qPrintable(heard));
}

void tst_StoryEngines::bothLeave(const ClassWithTones &room)
{
    QVERIFY(allEndNormally({room.teacher, room.student}));
}

// The teacher moves the class to the backup line and back from her header
// bar's line choice: the server takes each line of the class, both clients
// start the line's engine, and on each both see and hear each other.
void tst_StoryEngines::backupLineAndBackCarryPicturesAndSound()
{
    ClassWithTones room;
    enterWithTones(room, kTwoLineClass);
    if (QTest::currentTestFailed())
        return;
    const ProgramRun &teacherRun = *room.teacherRun;
    const ProgramRun &studentRun = *room.studentRun;
    QVERIFY(within([&] { return engineStarts(teacherRun, "trtc") == 1; }));
    QVERIFY(within([&] { return engineStarts(studentRun, "trtc") == 1; }));
    QVERIFY(startTheClassWithTheStudent(room));
    seeAndHearEachOther(room);
    if (QTest::currentTestFailed())
        return;

    const QList<QPair<QString, QString>> switches = {{"Backup-1", "zego"}, {"Main line", "trtc"}};
    for (const auto &lineAndService : switches) {
        const QString &line = lineAndService.first;
        const QString &service = lineAndService.second;
        const int teacherBefore = engineStarts(teacherRun, service);
        const int studentBefore = engineStarts(studentRun, service);
        QVERIFY2(chooseLine(room.teacher, line), qPrintable(line));
        QVERIFY2(within([&] { return engineStarts(teacherRun, service) > teacherBefore; }),
                 qPrintable(line));
        QVERIFY2(within([&] { return engineStarts(studentRun, service) > studentBefore; }),
                 qPrintable(line));
        seeAndHearEachOther(room);
        if (QTest::currentTestFailed())
            return;
    }
    bothLeave(room);
}

// The teacher's client records a class of that kind from its start: the
// file it leaves holds the teacher's window and the tone of the microphone
// the teacher's sound server has. Its runtime folder lies as deep as in a
// run folder of a clone, where the recorder link's names and the folder
// together are longer than a local socket's address may be.
void tst_StoryEngines::recordedClassHoldsTheWindowAndTheMicrophone()
{
    SoundServer sound;
    QVERIFY2(startSoundWithTone(sound, kTeacherToneHz), qPrintable(sound.errorString()));
    const QString runtime
            = TestEnvironment::root() + QStringLiteral("/a-clone/build/run/home-teacher/runtime");
    const auto teacherRun = clientOnDisplay(m_program, kTeacherPicture, runtime);
    teacherRun->setEnvironment("PULSE_SERVER", sound.address());
    FailureReport report(m_server);
    report.addClient("the teacher", *teacherRun);
    QProcess *teacher = enterTheRoom(
            m_server, *teacherRun, m_server.logIn("teacher", "pw-t"), kRecordedClass);
    QVERIFY(teacher);
    QVERIFY(press(teacher, "Start"));
    QVERIFY(press(teacher, "Start class"));

    // The recorder writes the class to the data folder's records.
    const QDir records(teacherRun->dataDir() + "/records");
    QString file;
    QVERIFY(within([&] {
        const QFileInfoList files = records.entryInfoList({"*.webm"}, QDir::Files);
        if (!files.isEmpty() && files.first().size() > 20000)
            file = files.first().filePath();
        return !file.isEmpty();
    }));
    QVERIFY(bringToFront(teacher));
    const QRect window = focusedWindowArea();
    QVERIFY(window.isValid());
    const QImage shown
            = QGuiApplication::primaryScreen()
                      ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
                      .toImage();
    // The class goes on until the file so far holds a second of the
    // microphone's tone: on two loaded cores its sound reached the recorder
    // seconds after the file began, and a class ended two seconds after the
    // file's first pictures left a recording of silence.
    const auto holdsTheTone = [](const QByteArray &recorded) {
        const double tone = RecordedMedia::toneLevel(recorded, kTeacherToneHz);
        return recorded.size() > 2 * kRate
               && tone > 100 * RecordedMedia::toneLevel(recorded, kStudentToneHz);
    };
    QVERIFY(within([&] {
        return holdsTheTone(RecordedMedia::recordedSound(
                file, TestEnvironment::root() + "/recorded-so-far.raw"));
    }));
    // The client going finishes the file.
    teacher->terminate();
    QVERIFY(ProgramRun::finished(teacher));
    QCOMPARE(teacher->exitStatus(), QProcess::NormalExit);

    const QImage picture
            = RecordedMedia::firstPicture(file, TestEnvironment::root() + "/recorded.png");
    QVERIFY(!picture.isNull());
    shown.save(TestEnvironment::root() + "/teacher-window.png");
    QVERIFY2(distance(picture, shown) < 25, qPrintable(QString::number(distance(picture, shown))));
    const QByteArray recorded
            = RecordedMedia::recordedSound(file, TestEnvironment::root() + "/recorded.raw");
    QVERIFY2(holdsTheTone(recorded),
             qPrintable(QStringLiteral("%1 samples, tone %2 against %3")
                                .arg(recorded.size() / 2)
                                .arg(RecordedMedia::toneLevel(recorded, kTeacherToneHz))
                                .arg(RecordedMedia::toneLevel(recorded, kStudentToneHz))));
}

void tst_StoryEngines::largeClassStudentSeesAndHearsTheTeacher_data()
{
    QTest::addColumn<QString>("classId");
    QTest::addColumn<bool>("studentEntersLater");
    QTest::newRow("default engine") << "3111" << false;
    QTest::newRow("maker engine") << "3117" << false;
    QTest::newRow("TRTC") << "3118" << false;
    // A class of its own: one the earlier row started has no start button.
    QTest::newRow("student who enters after the mix started") << "3119" << true;
}

// A large class's teacher enters, starts the class and does nothing more:
// the mix she announced at her entry carries her camera and her microphone,
// and the student's board shows her picture, far larger than a seat, and
// his speaker plays her tone, also when he enters once the mix is made.
void tst_StoryEngines::largeClassStudentSeesAndHearsTheTeacher()
{
    QFETCH(QString, classId);
    QFETCH(bool, studentEntersLater);
    ClassWithTones room;
    enterWithTones(room, classId, !studentEntersLater);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(within([&] {
        return room.teacherRun->clientLog().contains(
                studentEntersLater
                        ? QStringLiteral("TeacherClassBoard::mixStreams:primaryStreamItem")
                        : QStringLiteral("ClassBoard::userJoined: %1 student").arg(kStudent));
    }));
    QVERIFY(press(room.teacher, "Start"));
    QVERIFY(press(room.teacher, "Ok"));
    if (studentEntersLater) {
        QVERIFY(within(
                [&] { return room.teacherRun->clientLog().contains("ClassBoard::classStarted"); }));
        studentEnters(room, classId);
        if (QTest::currentTestFailed())
            return;
    } else {
        QVERIFY(within(
                [&] { return room.studentRun->clientLog().contains("ClassBoard::classStarted"); }));
    }

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int large = screen.width() * screen.height() / 20;
    QVERIFY(within([&] {
        return bringToFront(room.student) && pixelsNear(screen, kTeacherPicture) > large;
    }));
    QString heard;
    QVERIFY2(speakerPlays(room.studentSound, "student", kTeacherToneHz, kStudentToneHz, &heard),
             qPrintable(heard));
    bothLeave(room);
}

void tst_StoryEngines::ownSeatKeepsItsPictureInTheSettings_data()
{
    QTest::addColumn<QString>("classId");
    QTest::newRow("TRTC") << kSettingsClasses[0];
    QTest::newRow("default engine") << kSettingsClasses[1];
}

// The teacher opens her settings in the class, which show her camera on
// their first page: her own seat goes on showing her picture beside it.
void tst_StoryEngines::ownSeatKeepsItsPictureInTheSettings()
{
    QFETCH(QString, classId);
    ClassWithTones room;
    enterWithTones(room, classId);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(startTheClassWithTheStudent(room));
    QColor shown;
    QVERIFY2(seatShows(room.teacher, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    // Where her seat is, told before the settings cover the room.
    const QRect seat = where(room.teacher, "Ms Lin");
    QVERIFY(seat.isValid());

    QVERIFY(bringToFront(room.teacher));
    const QRect window = focusedWindowArea();
    QVERIFY(clickOn(room.teacher, "Check devices"));
    QRect settings;
    QVERIFY(within([&] {
        settings = focusedWindowArea();
        return settings.isValid() && settings != window;
    }));
    // The settings' camera preview is some 300 by 170 pixels.
    const int preview = 300 * 170 / 2;
    int inSettings = 0;
    QVERIFY2(within([&] { return (inSettings = pixelsNear(settings, kTeacherPicture)) > preview; }),
             qPrintable(QString::number(inSettings)));
    int inSeat = 0;
    const bool seatKept = within(
            [&] {
                return (inSeat = pixelsNear(seat, kTeacherPicture))
                       > seat.width() * seat.height() / 2;
            },
            kShortBoundMs);
    if (!seatKept)
        grabScreen(QGuiApplication::primaryScreen()->geometry())
                .save(TestEnvironment::root() + "/seat-in-settings.png");
    QVERIFY(pressKeys({"Escape"}));
    QVERIFY2(seatKept, qPrintable(QStringLiteral("%1 of the seat's pixels").arg(inSeat)));
    QVERIFY2(seatShows(room.teacher, "Ms Lin", kTeacherPicture, &shown), qPrintable(shown.name()));
    bothLeave(room);
}

QTEST_MAIN(tst_StoryEngines)
#include "tst_classstoryengines.moc"
