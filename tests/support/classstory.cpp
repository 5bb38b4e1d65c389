#include "classstory.h"

#include "classserverrun.h"
#include "recordedmedia.h"
#include "soundserver.h"
#include "testenvironment.h"
#include "uidriving.h"
#include "windowmanager.h"

#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>

#include <cmath>

namespace classstory {

namespace {

const int kClientTail = 6000;
const int kOtherTail = 4000;
const int kSpeakerRate = 48000;

// The log file the client wrote last, as it stands: the upload batches hold
// copies of older ones. The stories' installation writes plain logs.
QString newestLog(const ProgramRun &run)
{
    QString newest;
    QDateTime newestAt;
    for (const QString &path : run.clientLogFiles()) {
        const QDateTime at = QFileInfo(path).lastModified();
        if (newest.isEmpty() || at > newestAt) {
            newest = path;
            newestAt = at;
        }
    }
    return newest.isEmpty() ? QString() : QString::fromUtf8(TestEnvironment::readFile(newest));
}

void print(const QString &what, const QString &text, int size)
{
    qInfo().noquote() << "----- the end of" << what << "-----\n" << tail(text, size);
}

} // namespace

bool showsPicture(const QColor &shown, const QColor &sent)
{
    return shown.isValid() && qAbs(shown.red() - sent.red()) < 50
           && qAbs(shown.green() - sent.green()) < 50 && qAbs(shown.blue() - sent.blue()) < 50;
}

QString tail(const QString &text, int size)
{
    if (text.size() <= size)
        return text;
    const int cut = text.indexOf(QLatin1Char('\n'), text.size() - size);
    return text.mid(cut < 0 ? text.size() - size : cut + 1);
}

QJsonObject classSeed(const QJsonObject &kind, const QStringList &moreStudents)
{
    QJsonObject seed = ClassServerRun::demonstrationSeed();
    QJsonArray users = seed.value("users").toArray();
    QJsonArray students{ClassServerRun::kDemoStudent};
    for (int k = 0; k < moreStudents.size(); ++k) {
        const QByteArray id = QByteArray::number(2002 + k);
        const QByteArray login = "student" + QByteArray::number(k + 2);
        QJsonObject user = ClassServerRun::seedUser(id.constData(), login.constData(), "student");
        user.insert("name", moreStudents.at(k));
        users.append(user);
        students.append(QString::fromLatin1(id));
    }
    QJsonObject cls = seed.value("classes").toArray().first().toObject();
    for (auto field = kind.begin(); field != kind.end(); ++field)
        cls.insert(field.key(), field.value());
    cls.insert("students", students);
    seed.insert("users", users);
    seed.insert("classes", QJsonArray{cls});
    return seed;
}

QJsonObject withAssistant(QJsonObject seed)
{
    QJsonArray users = seed.value("users").toArray();
    QJsonObject assistant = ClassServerRun::seedUser(kAssistant, "assistant", "assistant");
    assistant.insert("name", "Mr Chen");
    users.append(assistant);
    seed.insert("users", users);
    QJsonArray classes;
    for (const QJsonValue &value : seed.value("classes").toArray()) {
        QJsonObject cls = value.toObject();
        cls.insert("assistants", QJsonArray{kAssistant});
        classes.append(cls);
    }
    seed.insert("classes", classes);
    return seed;
}

void writeAppIni(const ClassServerRun &server)
{
    QJsonObject base = ProgramRun::installation("web", server.baseUrl(), false);
    base.insert("streamService", "zego");
    base.insert("language", "en");
    ProgramRun::writeAppIni(server.clientAppIni(base));
}

QProcess *startClient(const ClassServerRun &server,
                      ProgramRun &run,
                      const QString &token,
                      const QString &classId)
{
    const QString link = server.launchLink(token, classId);
    if (!link.startsWith("classdesk://"))
        return nullptr;
    // The stories are of the class: its users took today's device test.
    run.passTodaysDeviceTest();
    return run.start({link});
}

bool startStage(WindowManager &windowManager,
                ClassServerRun &server,
                QString *program,
                const QJsonObject &seed)
{
    // ProgramRun::finished waits on QProcess::finished.
    qRegisterMetaType<QProcess::ExitStatus>();
    if (!windowManager.start()) {
        qWarning("no window manager: %s", qPrintable(windowManager.errorString()));
        return false;
    }
    *program = ProgramRun::installForRun();
    if (!server.start(seed)) {
        qWarning("the class server did not start");
        return false;
    }
    return true;
}

const char kInRoom[] = "channellog:control loginResponse";

QProcess *enterTheRoom(const ClassServerRun &server,
                       ProgramRun &teacherRun,
                       const QString &token,
                       const QString &classId)
{
    QProcess *teacher = startClient(server, teacherRun, token, classId);
    if (!teacher || !within([&] { return teacherRun.clientLog().contains(kInRoom); })) {
        qWarning("the teacher's client did not enter the class's room");
        return nullptr;
    }
    return teacher;
}

QProcess *
enterAsAssistant(const ClassServerRun &server, ProgramRun &assistantRun, const QString &classId)
{
    QProcess *assistant = startClient(server, assistantRun, server.logIn("assistant"), classId);
    if (!assistant || !within([&] { return assistantRun.clientLog().contains(kInRoom); })) {
        qWarning("the assistant's client did not enter the class's room");
        return nullptr;
    }
    return assistant;
}

bool teacherAndStudentInClass(ClassServerRun &server,
                              ProgramRun &teacherRun,
                              ProgramRun &studentRun,
                              FailureReport &report,
                              const QString &teacherToken,
                              QProcess **teacher,
                              QProcess **student)
{
    report.addClient(QStringLiteral("the teacher"), teacherRun);
    report.addClient(QStringLiteral("the student"), studentRun);
    *teacher = enterTheRoom(server, teacherRun, teacherToken);
    if (!*teacher)
        return false;
    *student = startClient(server, studentRun, server.logIn("student", "pw-s"));
    if (!*student) {
        qWarning("the student's client did not start");
        return false;
    }
    return startTheClass(*teacher, teacherRun, {ClassServerRun::kDemoStudent}, {&studentRun});
}

bool startTheClass(ClientProcess teacher,
                   const ProgramRun &teacherRun,
                   const QStringList &studentIds,
                   const QList<const ProgramRun *> &studentRuns)
{
    for (const QString &student : studentIds) {
        const QString joined = QStringLiteral("ClassBoard::userJoined: %1 student").arg(student);
        if (!within([&] { return teacherRun.clientLog().contains(joined); })) {
            qWarning("the teacher did not hear student %s join", qPrintable(student));
            return false;
        }
    }
    if (!press(teacher, "Start") || !press(teacher, "Start class")) {
        qWarning("the teacher could not start the class");
        return false;
    }
    for (const ProgramRun *run : studentRuns) {
        if (!within([&] { return run->clientLog().contains("ClassBoard::classStarted"); })) {
            qWarning("a student's client did not hear the class start");
            return false;
        }
    }
    return true;
}

bool allEndNormally(const QList<QProcess *> &clients)
{
    QList<qint64> ids;
    for (QProcess *client : clients) {
        ids.append(client->processId());
        client->terminate();
    }
    bool normal = true;
    for (int i = 0; i < clients.size(); ++i) {
        QProcess *client = clients.at(i);
        if (!ProgramRun::finished(client)) {
            qWarning("client %lld did not end", ids.at(i));
            normal = false;
        } else if (client->exitStatus() != QProcess::NormalExit) {
            qWarning("client %lld did not end normally", ids.at(i));
            normal = false;
        }
    }
    return normal;
}

void onDisplay(ProgramRun &run)
{
    run.setEnvironment("QT_QPA_PLATFORM", "xcb");
    run.setEnvironment("QT_SCALE_FACTOR", QString());
    run.setEnvironment("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

void inPartOfScreen(ProgramRun &run, const QRect &part)
{
    run.setEnvironment("CLASSDESK_ROOM_GEOMETRY",
                       QStringLiteral("%1x%2+%3+%4")
                               .arg(part.width())
                               .arg(part.height())
                               .arg(part.x())
                               .arg(part.y()));
}

std::unique_ptr<ProgramRun>
clientOnDisplay(const QString &program, const QColor &picture, const QString &socketDir)
{
    auto run = ProgramRun::inFreshHome(program, socketDir);
    onDisplay(*run);
    run->setEnvironment("CLASSDESK_GENERATED_PICTURE", picture.name());
    return run;
}

namespace {

// The client's visible windows, each by its id with its place on the screen.
QList<QPair<QByteArray, QRect>> windowsShownBy(ClientProcess client)
{
    QList<QPair<QByteArray, QRect>> shown;
    const QByteArray windows
            = WindowManager::xdotool(
                      {"search", "--onlyvisible", "--pid", QString::number(client.pid)})
                      .value_or(QByteArray());
    for (const QByteArray &window : windows.trimmed().split('\n')) {
        if (!window.isEmpty())
            shown.append({window,
                          WindowManager::geometryOf(
                                  {"getwindowgeometry", "--shell", QString::fromLatin1(window)})});
    }
    return shown;
}

// The client's largest visible window made the active one.
bool activateLargestWindow(ClientProcess client)
{
    QByteArray largest;
    qint64 largestArea = 0;
    for (const auto &[window, shape] : windowsShownBy(client)) {
        const qint64 area = qint64(shape.width()) * shape.height();
        if (area > largestArea) {
            largestArea = area;
            largest = window;
        }
    }
    return !largest.isEmpty()
           && WindowManager::xdotool({"windowactivate", "--sync", QString::fromLatin1(largest)});
}

} // namespace

bool bringToFront(ClientProcess client)
{
    // Asked again for a while: on a loaded machine the window manager can
    // let a request go by, and a room being set up maps and unmaps windows.
    const int boundMs = 30000;
    return within([client] { return activateLargestWindow(client); }, boundMs);
}

QRect focusedWindowArea()
{
    return WindowManager::geometryOf({"getactivewindow", "getwindowgeometry", "--shell"});
}

QList<QRect> shownWindowAreas(ClientProcess client)
{
    QList<QRect> areas;
    const std::optional<QByteArray> windows = WindowManager::xdotool(
            {"search", "--onlyvisible", "--pid", QString::number(client.pid)});
    if (!windows)
        return areas;
    for (const QByteArray &window : windows->trimmed().split('\n'))
        areas << WindowManager::geometryOf(
                {"getwindowgeometry", "--shell", QString::fromLatin1(window)});
    return areas;
}

bool drive(const QString &command,
           ClientProcess client,
           const QString &text,
           QByteArray *output,
           int boundMs)
{
    return driveUi(command, client.pid, text, output, boundMs);
}

bool press(ClientProcess client, const QString &text, int boundMs)
{
    return drive("press", client, text, nullptr, boundMs);
}

bool find(ClientProcess client, const QString &text, int boundMs)
{
    return drive("find", client, text, nullptr, boundMs);
}

QRect where(ClientProcess client, const QString &text, int boundMs)
{
    QByteArray output;
    if (!drive("extents", client, text, &output, boundMs))
        return QRect();
    const QList<QByteArray> numbers = output.trimmed().split(' ');
    if (numbers.size() != 4)
        return QRect();
    return QRect(numbers.at(0).toInt(),
                 numbers.at(1).toInt(),
                 numbers.at(2).toInt(),
                 numbers.at(3).toInt());
}

int countShown(ClientProcess client, const QString &pattern, int boundMs)
{
    QByteArray output;
    return drive("count", client, pattern, &output, boundMs) ? output.trimmed().toInt() : 0;
}

bool clickAt(const QPoint &point, int clicks)
{
    const QStringList click{"click", "--repeat", QString::number(clicks), "1"};
    // The move waits (--sync) for the pointer to move, which it never does
    // when it is there already: the same button clicked again.
    if (QCursor::pos() == point)
        return bool(WindowManager::xdotool(click));
    return bool(WindowManager::xdotool(
            QStringList{
                    "mousemove", "--sync", QString::number(point.x()), QString::number(point.y())}
            + click));
}

bool clickOn(ClientProcess client, const QString &text, int clicks)
{
    if (!bringToFront(client))
        return false;
    // Its part inside the client's own windows: a docked tool bar keeps its
    // buttons' texts beyond its window's edge until it slides open, on a room
    // in part of the screen over the room beside it.
    const QRect element = where(client, text);
    QList<QRect> windows = shownWindowAreas(client);
    // A search of the window system that names none of them (once, on a
    // loaded machine, with the element shown): the screen's edges bound the
    // click instead, as they did before the windows were asked.
    if (windows.isEmpty())
        windows.append(QGuiApplication::primaryScreen()->geometry());
    QRect area;
    for (const QRect &window : windows) {
        const QRect shown = element & window;
        if (shown.width() * shown.height() > area.width() * area.height())
            area = shown;
    }
    if (!area.isValid()) {
        qWarning().noquote() << "no part of" << text << "to click:" << element
                             << "lies in none of the client's shown windows" << windows;
        return false;
    }
    return clickAt(area.center(), clicks);
}

QImage grabScreen(const QRect &area)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (area.isEmpty() || !screen->geometry().contains(area))
        return QImage();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

QColor seatCentre(ClientProcess client, const QString &name)
{
    if (!bringToFront(client))
        return QColor();
    const QImage shown = grabScreen(where(client, name, kShortBoundMs));
    return shown.isNull() ? QColor() : shown.pixelColor(shown.rect().center());
}

bool seatShows(ClientProcess client, const QString &name, const QColor &picture, QColor *shown)
{
    QElapsedTimer looking;
    looking.start();
    do {
        *shown = seatCentre(client, name);
        if (showsPicture(*shown, picture))
            return true;
        QTest::qWait(200);
    } while (!looking.hasExpired(kClientBoundMs));
    QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral("%1/seat-%2.png").arg(TestEnvironment::root(), name));
    return false;
}

bool startSoundWithTone(SoundServer &sound, int toneHz)
{
    return sound.start({{"speakers", "Speakers"}})
           && sound.pactl({"load-module",
                           "module-sine-source",
                           "source_name=microphone",
                           QStringLiteral("frequency=%1").arg(toneHz)})
           && sound.pactl({"set-default-source", "microphone"})
           && sound.pactl({"set-default-sink", "speakers"});
}

QByteArray speakerSound(const SoundServer &sound, const QString &whose)
{
    QProcess recorder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", sound.address());
    recorder.setProcessEnvironment(environment);
    recorder.start("parec",
                   {"-d",
                    "speakers.monitor",
                    "--raw",
                    "--format=s16le",
                    QStringLiteral("--rate=%1").arg(kSpeakerRate),
                    "--channels=1",
                    "--latency-msec=50"});
    if (!recorder.waitForStarted())
        return QByteArray();
    // A second and a half of sound, however long the recorder takes to
    // reach the server: on a loaded machine that can be longer than the
    // sound itself.
    const int wantedBytes = kSpeakerRate * 2 * 3 / 2;
    QByteArray bytes;
    const auto enough = [&] {
        bytes += recorder.readAllStandardOutput();
        return bytes.size() >= wantedBytes;
    };
    if (!QTest::qWaitFor(enough, kShortBoundMs))
        qInfo() << "the recorder gave" << bytes.size() / 2 << "samples within the bound";
    recorder.terminate();
    ProgramRun::finished(&recorder, kShortBoundMs);
    bytes += recorder.readAllStandardOutput();
    TestEnvironment::writeFile(
            QStringLiteral("%1/speaker-%2.raw").arg(TestEnvironment::root(), whose), bytes);
    return bytes;
}

double soundLevel(const QByteArray &sound)
{
    const auto *samples = reinterpret_cast<const qint16 *>(sound.constData());
    const int count = sound.size() / 2;
    if (count == 0)
        return 0;
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    const double rms = std::sqrt(sum / count) / 32768.0;
    const double decibels = rms > 0 ? 20 * std::log10(rms) : -60;
    return qBound(0.0, (decibels + 60) * 100 / 60, 100.0);
}

bool speakerPlays(
        const SoundServer &sound, const QString &whose, int toneHz, int echoHz, QString *heard)
{
    return within([&] {
        const QByteArray samples = speakerSound(sound, whose);
        const double shownLevel = soundLevel(samples);
        const double tone = RecordedMedia::toneLevel(samples, toneHz);
        const double echo = RecordedMedia::toneLevel(samples, echoHz);
        // What plays on the server and what records from it, to tell a
        // silent stream from one that never reached the speaker.
        *heard = QStringLiteral(
                         "level %1, tone %2, echo %3 from %4 samples; playing: %5; recording: %6")
                         .arg(shownLevel)
                         .arg(tone)
                         .arg(echo)
                         .arg(samples.size() / 2)
                         .arg(QString::fromUtf8(
                                 sound.pactl({"list", "short", "sink-inputs"}).value_or("?")))
                         .arg(QString::fromUtf8(
                                 sound.pactl({"list", "short", "source-outputs"}).value_or("?")));
        // Loud, and the other's tone, not the client's own coming back.
        return shownLevel > 20 && tone > 100 * echo;
    });
}

FailureReport::FailureReport(ClassServerRun &server)
    : m_server(server)
{}

FailureReport::~FailureReport()
{
    if (!QTest::currentTestFailed())
        return;
    for (const auto &client : m_clients)
        print(client.first + "'s log", newestLog(*client.second), kClientTail);
    if (m_subscriber && *m_subscriber)
        print("the subscriber's lines",
              QString::fromUtf8((*m_subscriber)->peek((*m_subscriber)->bytesAvailable())),
              kOtherTail);
    // The whole of it beside the test's other leavings.
    const QString serverOutput = TestEnvironment::writeFile(
            QStringLiteral("%1/server-output-%2.txt")
                    .arg(TestEnvironment::root(), QTest::currentTestFunction()),
            m_server.output());
    print("the server's output (whole in " + serverOutput + ')',
          QString::fromUtf8(m_server.output()),
          kOtherTail);
}

bool pointAt(const QPoint &point)
{
    // Not --sync: that waits for a move, and a pointer already there never
    // moves. The client sees the move a moment later.
    const bool moved = bool(WindowManager::xdotool(
            {"mousemove", QString::number(point.x()), QString::number(point.y())}));
    QTest::qWait(100);
    return moved;
}

bool dragFromTo(const QPoint &from, const QPoint &to)
{
    // A press, moves far enough for a drag to start, and a release where it
    // ends: the seat follows the moves, not a jump.
    if (!pointAt(from) || !WindowManager::xdotool({"mousedown", "1"}))
        return false;
    const int steps = 10;
    bool moved = true;
    for (int step = 1; step <= steps && moved; ++step) {
        moved = pointAt(from + (to - from) * step / steps);
        QTest::qWait(50);
    }
    return bool(WindowManager::xdotool({"mouseup", "1"})) && moved;
}

int pixelsNear(const QRect &area, const QColor &colour)
{
    const QImage shown = grabScreen(area).convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if (qAbs(qRed(line[x]) - colour.red()) < 30
                && qAbs(qGreen(line[x]) - colour.green()) < 30
                && qAbs(qBlue(line[x]) - colour.blue()) < 30)
                ++count;
        }
    }
    return count;
}

QStringList textsWithin(ClientProcess client, const QRect &area)
{
    QByteArray output;
    const QString box = QStringLiteral("%1 %2 %3 %4")
                                .arg(area.x())
                                .arg(area.y())
                                .arg(area.width())
                                .arg(area.height());
    if (!drive("within", client, box, &output, kShortBoundMs))
        return {};
    return QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts);
}

void webPagesOnTheBus(ProgramRun &run)
{
    run.setEnvironment("QTWEBENGINE_CHROMIUM_FLAGS",
                       qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
                               + " --force-renderer-accessibility");
}

bool typeText(const QString &text)
{
    return bool(WindowManager::xdotool({"type", "--delay", "20", text}));
}

} // namespace classstory

// The documents, exercises and faults stories' helpers.
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>

namespace classstory {

QString uploadFile(const ClassServerRun &server, const QString &token, const QString &path)
{
    auto *file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return QString();
    }
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"")
                           .arg(QFileInfo(path).fileName()));
    part.setBodyDevice(file);
    file->setParent(form);
    form->append(part);
    QNetworkRequest request(QUrl(server.baseUrl() + "/file/upload"));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkAccessManager network;
    QNetworkReply *reply = network.post(request, form);
    form->setParent(reply);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(ProgramRun::kRunBoundMs);
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    delete reply;
    const QString address = answer.value("data").toObject().value("oss").toString();
    return address.startsWith(server.baseUrl()) ? address.mid(server.baseUrl().size()) : QString();
}

namespace {

// The ground of the class server's pages, the cloud box's among them.
const QRgb kCloudBoxGround = 0xF5F7FA;

} // namespace

QString writePdf(const QString &path, const QList<QColor> &pages)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF());
    pdf.setResolution(72);
    QPainter painter(&pdf);
    for (int k = 0; k < pages.size(); ++k) {
        if (k > 0)
            pdf.newPage();
        painter.fillRect(QRect(QPoint(), pdf.pageLayout().paintRectPixels(72).size()), pages.at(k));
    }
    return painter.end() ? path : QString();
}

QJsonArray uploadDocuments(const ClassServerRun &server, const QStringList &paths)
{
    const QString token = server.logIn("teacher", "pw-t");
    QJsonArray documents;
    for (const QString &path : paths) {
        const QString served = path.isEmpty() ? QString() : uploadFile(server, token, path);
        if (served.isEmpty()) {
            qWarning().noquote() << "the document" << path << "was not uploaded";
            return {};
        }
        documents.append(QJsonObject{{"name", QFileInfo(path).fileName()}, {"url", served}});
    }
    return documents;
}

bool openFromCloudBox(ClientProcess teacher, int index)
{
    // The cloud box's page lists the documents as buttons, in the seed's
    // order, after its own "Hide". The page's web content is not on the
    // accessibility bus: the teacher clicks into the page's margin, before
    // its first button, and goes to the document's button with the keyboard.
    if (!press(teacher, "Courseware"))
        return false;
    QRect box;
    const bool shown = within([&] {
        box = QRect();
        const QImage screen = screenWith(teacher);
        for (int y = 0; y < screen.height(); y += 4) {
            const auto *line = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
            for (int x = 0; x < screen.width(); x += 4) {
                if ((line[x] & 0xFFFFFF) == kCloudBoxGround)
                    box |= QRect(x, y, 1, 1);
            }
        }
        return box.width() > 200 && box.height() > 200;
    });
    if (!shown) {
        // Where the box's window stands, and how large, against what of its
        // ground the screen shows: a window unpainted, or painted at a size
        // of its own.
        qInfo() << "the cloud box's ground showed over" << box
                << "; the client's shown windows:" << shownWindowAreas(teacher);
        screenWith(teacher).save(
                QStringLiteral("%1/cloudbox-%2.png").arg(TestEnvironment::root()).arg(index));
        return false;
    }
    // The list comes from the server once the page is in.
    QTest::qWait(1500);
    QStringList keys{"key", "--delay", "200"};
    for (int k = 0; k < index + 2; ++k)
        keys << "Tab";
    keys << "Return";
    // Not a --sync move: the pointer may be there already from the last time,
    // and xdotool would wait for a move that never comes.
    const QPoint margin = box.topLeft() + QPoint(8, 8);
    return WindowManager::xdotool({"mousemove",
                                   QString::number(margin.x()),
                                   QString::number(margin.y()),
                                   "click",
                                   "1"})
           && WindowManager::xdotool(keys);
}

QJsonObject demonstrationClasses()
{
    return QJsonDocument::fromJson(
                   TestEnvironment::readFile(
                           TestEnvironment::sourceDir()
                           + QStringLiteral("/programs/classserver/demo-class.json")))
            .object();
}

QRect areaOf(const QImage &screen, const QColor &colour)
{
    const QImage pixels = screen.convertToFormat(QImage::Format_RGB32);
    QRect area;
    // Every other pixel: a page is hundreds of pixels across.
    for (int y = 0; y < pixels.height(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); x += 2) {
            if (qAbs(qRed(line[x]) - colour.red()) < 6 && qAbs(qGreen(line[x]) - colour.green()) < 6
                && qAbs(qBlue(line[x]) - colour.blue()) < 6)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

QStringList shownTexts(ClientProcess client, const QString &pattern, int boundMs)
{
    QByteArray output;
    if (!drive("texts", client, pattern, &output, boundMs))
        return {};
    return QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts);
}

int pixelsOf(const QImage &image, const QColor &colour, const QRect &outside)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (outside.contains(x, y))
                continue;
            if (qAbs(qRed(line[x]) - colour.red()) < 30
                && qAbs(qGreen(line[x]) - colour.green()) < 30
                && qAbs(qBlue(line[x]) - colour.blue()) < 30)
                ++count;
        }
    }
    return count;
}

QImage screenWith(ClientProcess client)
{
    if (!bringToFront(client))
        return QImage();
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
}

bool comesToShow(
        ClientProcess client, const QColor &colour, int pixels, const QString &name, bool atMost)
{
    QElapsedTimer looking;
    looking.start();
    QImage screen;
    do {
        screen = screenWith(client);
        if (!screen.isNull()) {
            const int shown = pixelsOf(screen, colour);
            if (atMost ? shown <= pixels : shown >= pixels)
                return true;
        }
        QTest::qWait(200);
    } while (!looking.hasExpired(kClientBoundMs));
    screen.save(QStringLiteral("%1/%2.png").arg(TestEnvironment::root(), name));
    qInfo().noquote() << name << "shows" << pixelsOf(screen, colour) << "pixels of"
                      << colour.name();
    return false;
}

QRect whitePage(const QImage &screen, const QRect &part)
{
    const int shortest = 100;
    QRect page;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        int runStart = -1;
        for (int x = part.left(); x <= part.right() + 1; ++x) {
            const bool white = x <= part.right() && (line[x] & 0xFFFFFF) == 0xFFFFFF;
            if (white && runStart < 0)
                runStart = x;
            if (!white && runStart >= 0) {
                if (x - runStart >= shortest)
                    page |= QRect(runStart, y, x - runStart, 1);
                runStart = -1;
            }
        }
    }
    return page;
}

QRectF drawnOnPage(const QImage &screen, const QRect &page, const QColor &ink)
{
    const auto inked = [&ink](QRgb pixel) {
        if (!ink.isValid())
            return qGray(pixel) < 60;
        return qAbs(qRed(pixel) - ink.red()) < 40 && qAbs(qGreen(pixel) - ink.green()) < 40
               && qAbs(qBlue(pixel) - ink.blue()) < 40;
    };
    QRect drawn;
    const QRect inner = page.adjusted(
            page.width() / 10, page.height() / 10, -page.width() / 10, -page.height() / 10);
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            if (inked(screen.pixel(x, y)))
                drawn |= QRect(x, y, 1, 1);
        }
    }
    if (drawn.isNull())
        return QRectF();
    return QRectF(double(drawn.left() - page.left()) / page.width(),
                  double(drawn.top() - page.top()) / page.height(),
                  double(drawn.width()) / page.width(),
                  double(drawn.height()) / page.height());
}

bool drawLine(const QRect &page, const QRectF &line)
{
    const auto at = [&page](double x, double y) {
        return QStringList{QString::number(page.left() + qRound(x * page.width())),
                           QString::number(page.top() + qRound(y * page.height()))};
    };
    if (!WindowManager::xdotool(QStringList{"mousemove", "--sync"} + at(line.left(), line.top())
                                + QStringList{"mousedown", "1"}))
        return false;
    const int steps = 20;
    for (int step = 1; step <= steps; ++step) {
        if (!WindowManager::xdotool(QStringList{"mousemove", "--sync"}
                                    + at(line.left() + line.width() * step / steps,
                                         line.top() + line.height() * step / steps)))
            return false;
        QTest::qWait(20);
    }
    return bool(WindowManager::xdotool({"mouseup", "1"}));
}

bool showsStroke(ClientProcess client,
                 const QRect &part,
                 const QRectF &stroke,
                 const QColor &ink,
                 const QString &name)
{
    QRectF drawn;
    const bool shows = within([&] {
        const QImage screen = screenWith(client);
        if (screen.isNull())
            return false;
        const QRect area = part.isNull() ? screen.rect() : part & screen.rect();
        drawn = drawnOnPage(screen, whitePage(screen, area), ink);
        const double near = 0.05;
        return !drawn.isNull() && qAbs(drawn.left() - stroke.left()) < near
               && qAbs(drawn.top() - stroke.top()) < near;
    });
    if (!shows) {
        screenWith(client).save(
                QStringLiteral("%1/stroke-%2.png").arg(TestEnvironment::root(), name));
        qInfo() << name << "shows a stroke at" << drawn;
    }
    return shows;
}

} // namespace classstory

namespace classstory {

bool enterText(ClientProcess client, const QString &field, const QString &value)
{
    return clickOn(client, field) && WindowManager::xdotool({"type", "--delay", "30", value});
}

} // namespace classstory

// The 1-to-N story's and the exercises story's helpers.
namespace classstory {

bool openTool(ClientProcess teacher, const QString &tool)
{
    // A student's client, started last, may keep the window manager's
    // focus a while: the teacher's room is raised until it is.
    return within([&] { return clickOn(teacher, "Tools"); }) && press(teacher, tool);
}

bool pressKeys(const QStringList &keys)
{
    return bool(WindowManager::xdotool(QStringList{"key", "--delay", "100"} + keys));
}

QList<QRect> windowAreas(ClientProcess client)
{
    QList<QRect> areas;
    for (const auto &shown : windowsShownBy(client))
        areas.append(shown.second);
    return areas;
}

QStringList windowsOutside(ClientProcess client, const QRect &part, const QList<QRect> &passedOver)
{
    QStringList outside;
    for (const auto &[window, rect] : windowsShownBy(client)) {
        if (!rect.isValid() || part.contains(rect) || passedOver.contains(rect))
            continue;
        const QString name = QString::fromUtf8(
                WindowManager::xdotool({"getwindowname", QString::fromLatin1(window)})
                        .value_or(QByteArray())
                        .trimmed());
        outside.append(QStringLiteral("%1 %2,%3 %4x%5")
                               .arg(name)
                               .arg(rect.left())
                               .arg(rect.top())
                               .arg(rect.width())
                               .arg(rect.height()));
    }
    return outside;
}

} // namespace classstory
