#include "classserverrun.h"
#include "classstory.h"
#include "programrun.h"
#include "testenvironment.h"
#include "testmedia.h"
#include "windowmanager.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QScreen>
#include <QtTest>

#include <algorithm>

using namespace classstory;

namespace {

const QColor kLateStudentPicture(150, 150, 0);
// The documents' colours: none of the seats' pictures, nor of the room.
const QColor kFirstPage(200, 40, 140);
const QColor kSecondPage(230, 180, 20);
const QColor kPicture(120, 60, 200);
const QColor kVideo(40, 150, 160);
// A page or a picture on a board of a screen's size is tens of thousands of
// pixels; a thumbnail or a page's edge a few thousand at most.
const int kShownPixels = 15000;
const int kHiddenPixels = 2000;
// A student's floating video player of its own size: the small video's
// picture in it is thousands of pixels.
const int kPlayerPixels = 5000;
// The audio and video documents play on through the whole of their story:
// from the teacher's play to her seek near the end the students' players
// are read some ten times, which on two loaded cores took a minute.
const int kToneSeconds = 120;
// The audio document's sample rate, as the demonstration's own tone has it.
const int kToneSampleRate = 22050;
const int kVideoSeconds = 120;
// The colours the class server draws the demonstration's documents in:
// the picture's ground, the PDF's and the web courseware's first page, the
// video's ground.
const QColor kDemoPicture(120, 60, 200);
const QColor kDemoFirstPdfPage(40, 120, 90);
const QColor kDemoFirstSlide(31, 122, 140);
const QColor kDemoVideo(40, 150, 160);
// The demonstration's 1-to-N class, whose documents the rows open.
const int kDemoClassIndex = 1;
// A stroke in the upper left part of the page, clear of the picture put in
// the page's middle, in the pen's first colour.
const QRectF kStroke(0.12, 0.15, 0.2, 0.15);
const QColor kInk(200, 0, 0);

QString writePicture(const QString &path, const QColor &colour)
{
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path) ? path : QString();
}

// The seconds the client's media player shows as played: the smaller of its
// two times (played and length); -1 when it shows none.
int shownSeconds(const QProcess *client)
{
    int seconds = -1;
    for (const QString &time : shownTexts(client, R"(\d\d:\d\d)", kShortBoundMs)) {
        const int value = time.left(2).toInt() * 60 + time.mid(3).toInt();
        seconds = seconds < 0 ? value : qMin(seconds, value);
    }
    return seconds;
}

// The room of the student who enters late: smaller than the others' rooms,
// which fill the screen, so that her board's page is of another size.
const QRect kLateStudentRoom(0, 0, 1280, 900);

// Whether the stroke shows on the page of the client's board (in the room's
// part of the screen), where it was drawn on the teacher's.
bool showsStroke(const QProcess *client, const QString &name, const QRect &room = QRect())
{
    return classstory::showsStroke(client, room, kStroke, kInk, name);
}

} // namespace

/*
 * A 1-to-N class with the teacher and two students, each a real client, on
 * the class server under one X display with a window manager; the class's
 * documents are files the teacher uploaded, listed in the cloud box. The
 * teacher draws on the whiteboard and puts a picture on it, which the
 * student sees and a student who enters late finds there; the teacher opens
 * a PDF, whose first page shows on the students' boards and whose page turn
 * they follow; an audio and a video document play on the students' side,
 * pausing and seeking with the teacher's, the video's picture on their
 * boards. Then the demonstration's own documents, as its seed lists them:
 * each kind opened from the cloud box shows on the student's side, and the
 * page bar's slide sorter and speaker notes open where the courseware
 * offers them.
 */
class tst_ClassStoryDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void teacherShowsDocumentsAndTheStudentsFollow();
    void demonstrationDocumentsShowOnTheStudentsSide_data();
    void demonstrationDocumentsShowOnTheStudentsSide();

private:
    // The server on the demonstration's documents, the teacher and a
    // student in its class, once for all rows; false (logged) when a step
    // failed.
    bool enterTheDemonstrationClass();
    // Opens the class's document of that name from the teacher's cloud box.
    bool openDocument(const QProcess *teacher, const QString &name);
    // The teacher plays the open audio or video document of that length,
    // pauses it, plays it again and seeks near its end; each student's
    // player follows, showing the video's picture when one is given.
    void playAlong(const QProcess *teacher,
                   const QList<const QProcess *> &students,
                   int lengthSeconds,
                   const QColor &picture = QColor());

    WindowManager m_windowManager;
    ClassServerRun m_server;
    QString m_program;
    // The names of the class's documents, in the cloud box's order.
    QStringList m_documents;
    std::unique_ptr<ProgramRun> m_teacherRun;
    std::unique_ptr<ProgramRun> m_studentRun;
    QProcess *m_teacher = nullptr;
    QProcess *m_student = nullptr;
};

void tst_ClassStoryDocuments::initTestCase()
{
    const QJsonObject kind{{"scenario", "1vsN"}};
    QVERIFY(startStage(m_windowManager, m_server, &m_program, classSeed(kind, {"Amy"})));
    const QString folder = TestEnvironment::freshDir("documents");
    const QStringList files{
            writePdf(folder + "/Pages.pdf", {kFirstPage, kSecondPage, kFirstPage}),
            writePicture(folder + "/Square.png", kPicture),
            TestMedia::writeToneMp3(folder + "/Tone.mp3", kToneSeconds * 1000, kToneSampleRate),
            TestMedia::writePlainH264(folder + "/Film.mp4", 320, 240, kVideoSeconds, kVideo.rgb())};
    // Uploaded as the teacher's client uploads a file, then listed in the
    // class's cloud box by the server's path.
    const QJsonArray documents = uploadDocuments(m_server, files);
    QVERIFY(!documents.isEmpty());
    for (const QJsonValue &document : documents)
        m_documents.append(document.toObject().value("name").toString());
    QJsonObject withDocuments = kind;
    withDocuments.insert("documents", documents);
    QVERIFY(m_server.restart(classSeed(withDocuments, {"Amy"})));
    writeAppIni(m_server);
}

void tst_ClassStoryDocuments::cleanupTestCase()
{
    for (QProcess *client : {m_teacher, m_student}) {
        if (client)
            client->terminate();
    }
    m_server.stop();
    m_windowManager.stop();
}

bool tst_ClassStoryDocuments::openDocument(const QProcess *teacher, const QString &name)
{
    const int index = m_documents.indexOf(name);
    return index >= 0 && openFromCloudBox(teacher, index);
}

void tst_ClassStoryDocuments::playAlong(const QProcess *teacher,
                                        const QList<const QProcess *> &students,
                                        int lengthSeconds,
                                        const QColor &picture)
{
    QVERIFY(press(teacher, "Play"));
    for (const QProcess *student : students)
        QVERIFY(within([&] { return shownSeconds(student) >= 3; }));
    for (int i = 0; picture.isValid() && i < students.size(); ++i) {
        QVERIFY(comesToShow(
                students.at(i), picture, kShownPixels, QStringLiteral("video-%1").arg(i)));
    }
    QVERIFY(press(teacher, "Pause"));
    int paused = -1;
    for (const QProcess *student : students) {
        QVERIFY(within([&] {
            const int before = shownSeconds(student);
            QTest::qWait(2500);
            paused = shownSeconds(student);
            return before >= 0 && paused == before;
        }));
    }
    QVERIFY(press(teacher, "Play"));
    // The seek: a click on the teacher's slider, between the play button
    // and the time, near its end.
    QVERIFY(bringToFront(teacher));
    const QRect playButton = where(teacher, "Pause");
    const QRect length = where(teacher,
                               QStringLiteral("%1:%2")
                                       .arg(lengthSeconds / 60, 2, 10, QLatin1Char('0'))
                                       .arg(lengthSeconds % 60, 2, 10, QLatin1Char('0')));
    QVERIFY(playButton.isValid() && length.isValid());
    const int sliderX = playButton.right() + (length.left() - playButton.right()) * 7 / 10;
    QVERIFY(clickAt(QPoint(sliderX, playButton.center().y())));
    QVERIFY(within([&] { return shownSeconds(teacher) >= paused + 8; }));
    for (const QProcess *student : students)
        QVERIFY(within([&] { return shownSeconds(student) >= paused + 8; }));
}

void tst_ClassStoryDocuments::teacherShowsDocumentsAndTheStudentsFollow()
{
    const auto teacherRun = clientOnDisplay(m_program, kTeacherPicture);
    const auto tomRun = clientOnDisplay(m_program, kStudentPicture);
    const auto amyRun = clientOnDisplay(m_program, kLateStudentPicture);
    const QRect &room = kLateStudentRoom;
    amyRun->setEnvironment("CLASSDESK_ROOM_GEOMETRY",
                           QStringLiteral("%1x%2+%3+%4")
                                   .arg(room.width())
                                   .arg(room.height())
                                   .arg(room.x())
                                   .arg(room.y()));
    FailureReport report(m_server);
    report.addClient("the teacher", *teacherRun);
    report.addClient("Tom", *tomRun);
    report.addClient("Amy", *amyRun);
    QProcess *teacher = enterTheRoom(m_server, *teacherRun, m_server.logIn("teacher", "pw-t"));
    QVERIFY(teacher);
    QProcess *tom = startClient(m_server, *tomRun, m_server.logIn("student", "pw-s"));
    QVERIFY(tom);
    QVERIFY(startTheClass(teacher, *teacherRun, {kStudent}, {tomRun.get()}));

    // The teacher draws on the whiteboard's page and puts a picture on it;
    // the student sees both.
    QRect page;
    QVERIFY(within([&] {
        const QImage screen = screenWith(teacher);
        page = screen.isNull() ? QRect() : whitePage(screen, screen.rect());
        return page.width() > 200;
    }));
    QVERIFY(drawLine(page, kStroke));
    QVERIFY(showsStroke(tom, "Tom"));
    QVERIFY(openDocument(teacher, "Square.png"));
    QVERIFY(comesToShow(tom, kPicture, kShownPixels, "picture-Tom"));

    // A student who enters now finds the page as it is.
    QProcess *amy = startClient(m_server, *amyRun, m_server.logIn("student2"));
    QVERIFY(amy);
    QVERIFY(within([&] {
        return teacherRun->clientLog().contains(
                QStringLiteral("ClassBoard::userJoined: %1 student").arg(kSecondStudent));
    }));
    // Her page is smaller than the teacher's: the stroke is where it is on
    // the teacher's page all the same, scaled with it.
    QVERIFY(showsStroke(amy, "Amy", kLateStudentRoom));
    QVERIFY(comesToShow(amy, kPicture, kShownPixels, "picture-Amy"));

    // The PDF: its first page on every board, then the page the teacher
    // turns to.
    QVERIFY(openDocument(teacher, "Pages.pdf"));
    for (const auto &student : {qMakePair(tom, QString("Tom")), qMakePair(amy, QString("Amy"))})
        QVERIFY(comesToShow(student.first, kFirstPage, kShownPixels, "pdf-" + student.second));
    QVERIFY(press(teacher, "Next"));
    for (const auto &student : {qMakePair(tom, QString("Tom")), qMakePair(amy, QString("Amy"))}) {
        QVERIFY(comesToShow(student.first, kSecondPage, kShownPixels, "turn-" + student.second));
        QVERIFY(comesToShow(
                student.first, kFirstPage, kHiddenPixels, "turned-" + student.second, true));
    }

    // The audio, then the video: each plays on the students' side as on the
    // teacher's, stops when the teacher pauses, and goes where the teacher
    // seeks; the video's picture shows on the students' boards.
    const QList<const QProcess *> students{tom, amy};
    QVERIFY(openDocument(teacher, "Tone.mp3"));
    playAlong(teacher, students, kToneSeconds);
    if (QTest::currentTestFailed())
        return;
    // The teacher closes the audio by its "Close" (the first on the bus; the
    // cloud box's comes after it); the students' players go with it.
    QVERIFY(clickOn(teacher, "Close"));
    for (const QProcess *student : students)
        QVERIFY(within([&] { return shownSeconds(student) < 0; }));
    QVERIFY(openDocument(teacher, "Film.mp4"));
    playAlong(teacher, students, kVideoSeconds, kVideo);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(allEndNormally({teacher, tom, amy}));
}

bool tst_ClassStoryDocuments::enterTheDemonstrationClass()
{
    if (m_teacher && m_student)
        return true;
    // The documents as the demonstration's seed lists them for the class;
    // the server makes their files.
    const QJsonArray documents = demonstrationClasses()
                                         .value("classes")
                                         .toArray()
                                         .at(kDemoClassIndex)
                                         .toObject()
                                         .value("documents")
                                         .toArray();
    m_documents.clear();
    for (const QJsonValue &document : documents)
        m_documents.append(document.toObject().value("name").toString());
    if (!m_server.restart(classSeed({{"scenario", "1vsN"}, {"documents", documents}}))) {
        qWarning("the class server did not start on the demonstration's documents");
        return false;
    }
    writeAppIni(m_server);
    m_teacherRun = clientOnDisplay(m_program, kTeacherPicture);
    m_studentRun = clientOnDisplay(m_program, kStudentPicture);
    m_teacher = enterTheRoom(m_server, *m_teacherRun, m_server.logIn("teacher", "pw-t"));
    m_student = m_teacher ? startClient(m_server, *m_studentRun, m_server.logIn("student", "pw-s"))
                          : nullptr;
    return m_student && startTheClass(m_teacher, *m_teacherRun, {kStudent}, {m_studentRun.get()});
}

void tst_ClassStoryDocuments::demonstrationDocumentsShowOnTheStudentsSide_data()
{
    QTest::addColumn<QString>("name");
    // What the student's board comes to show (none for the audio), at
    // least that many pixels of it.
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<int>("pixels");
    // An audio or video document, which the teacher plays, and its length
    // as the student's player shows it.
    QTest::addColumn<bool>("played");
    QTest::addColumn<QString>("length");
    // Closed by the teacher afterwards: the audio, whose "Play" would stand
    // beside the video's.
    QTest::addColumn<bool>("closed");
    // The page bar's toggle the courseware offers, and what the teacher's
    // log tells when its window opened (the slide sorter's address names
    // the PDF's three pages).
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QString>("opened");
    // In this order, in one class: each row opens the next document. The
    // slide sorter last: it lies over the board, the student's too on this
    // one screen.
    QTest::newRow("picture") << "Shapes picture.png" << kDemoPicture << kShownPixels << false
                             << QString() << false << QString() << QString();
    QTest::newRow("audio") << "Tone.mp3" << QColor() << 0 << true << "00:30" << true << QString()
                           << QString();
    QTest::newRow("video") << "Moving bar.mp4" << kDemoVideo << kPlayerPixels << true << "00:30"
                           << false << QString() << QString();
    QTest::newRow("web-courseware") << "Web lesson with speaker notes" << kDemoFirstSlide
                                    << kShownPixels << false << QString() << false << "Note"
                                    << "CoursewareNotesFrame::setNotes: Greet the class";
    QTest::newRow("pdf-pages") << "Numbered pages.pdf" << kDemoFirstPdfPage << kShownPixels << false
                               << QString() << false << "Slide Sorter"
                               << "&slidesCount=3&currentPage=1";
}

void tst_ClassStoryDocuments::demonstrationDocumentsShowOnTheStudentsSide()
{
    QFETCH(QString, name);
    QFETCH(QColor, shown);
    QFETCH(int, pixels);
    QFETCH(bool, played);
    QFETCH(QString, length);
    QFETCH(bool, closed);
    QFETCH(QString, toggle);
    QFETCH(QString, opened);
    FailureReport report(m_server);
    QVERIFY(enterTheDemonstrationClass());
    report.addClient("the teacher", *m_teacherRun);
    report.addClient("Tom", *m_studentRun);
    const QString row = QTest::currentDataTag();
    QVERIFY(openDocument(m_teacher, name));
    if (played) {
        // The student's player follows the teacher's play, as its log tells,
        // and both play on.
        const auto plays = [this] {
            return m_studentRun->clientLog().count("AVPlayerBaseView::togglePlay: play");
        };
        const int before = plays();
        QVERIFY(press(m_teacher, "Play"));
        QVERIFY(find(m_student, length));
        QVERIFY(within([&] { return plays() > before; }));
        // The time shown moves on; or, its texts read late on a loaded
        // machine (a read of them can take longer than the document lasts),
        // the player has played the document to its end.
        const QList<QPair<const QProcess *, const ProgramRun *>> players{
                {m_teacher, m_teacherRun.get()}, {m_student, m_studentRun.get()}};
        for (const auto &[client, run] : players) {
            QVERIFY(within([&, client = client, run = run] {
                return shownSeconds(client) >= 3
                       || run->clientLog().contains("AVPlayerBaseView::playFinished");
            }));
        }
    }
    if (shown.isValid())
        QVERIFY(comesToShow(m_student, shown, pixels, "demo-" + row));
    if (!toggle.isEmpty()) {
        QVERIFY(clickOn(m_teacher, toggle));
        QVERIFY(within([&] { return m_teacherRun->clientLog().contains(opened); }));
    }
    if (closed) {
        // By its "Close", the first on the bus; the student's player goes
        // with it.
        QVERIFY(clickOn(m_teacher, "Close"));
        QVERIFY(within([&] { return shownSeconds(m_student) < 0; }));
    }
}

QTEST_MAIN(tst_ClassStoryDocuments)
#include "tst_classstorydocuments.moc"
