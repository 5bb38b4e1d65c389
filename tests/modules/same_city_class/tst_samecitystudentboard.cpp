#include "boardprobe.h"
#include "logcapture.h"
#include "samecityroom.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "controller/studentclasscontroller.h"
#include "model/classentry.h"
#include "modules/same_city_class/same_city_class_student_board.h"
#include "view/common/framebase.h"
#include "view/common/toasttipmanager.h"
#include "view/previewframe/corevideoframe.h"
#include "view/videocanvas/videocanvas.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 30000;
const QString kRoom = QStringLiteral("901");
const QString kTeacher = QStringLiteral("T1");
const QString kStudent = QStringLiteral("S1");
const QString kOtherStudent = QStringLiteral("S9");
const QString kLiveUrl = QStringLiteral("rtmp://127.0.0.1/live/901_main");

QString switchOf(const QString &api, const QString &sender, bool on)
{
    QJsonObject command{{"roomid", kRoom}, {"status", on}};
    if (api == QLatin1String("streamsync")) {
        command.insert("actorId", sender);
        command.insert("userid", kStudent);
    } else {
        command.insert("userid", sender);
    }
    const QJsonObject message{{"api", api}, {"command", command}, {"version", "1.0"}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

} // namespace

class CityStudentBoard : public StudentBoardProbe<SameCityClassStudentBoard>
{
public:
    using StudentBoardProbe::StudentBoardProbe;

    PlayerAdapter *mainPlayer() const { return m_mainStreamPlayer; }
    bool mainStreamShown() const { return m_mainStreamInCoreVideo; }
    VideoCanvas *mainCanvas() const { return m_mainStreamCanvas; }
    FrameBase *mainBackground() const { return m_mainStreamFrame; }
    CoreVideoFrame *coreVideo() const { return m_coreVideoFrame; }
    int mainContent() const { return m_mainContent; }
};

/*
 * A same-city student's board following the teacher's main-stream switch
 * over the real channel: this process is the student's client, the teacher a
 * channel peer in a process of its own on the same broker.
 */
class tst_SameCityStudentBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void followsTheTeachersSwitch_data();
    void followsTheTeachersSwitch();
    void onlyTheTeacherSwitches_data();
    void onlyTheTeacherSwitches();

private:
    void send(const QString &message);

    SameCityRoom m_room;
    std::unique_ptr<QWidget> m_window;
    CityStudentBoard *m_board = nullptr;
};

ClassController *makeStudentController(ClientContext *context)
{
    return new StudentClassController(context);
}

void tst_SameCityStudentBoard::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_room.addStudent(kOtherStudent);
    QVERIFY(m_room.start(kRoom,
                         {kStudent, "Sam", "student"},
                         {kTeacher, "Tess", "teacher"},
                         kTeacher,
                         kLiveUrl,
                         &makeStudentController));
    m_room.client().classEntry().status = 2;
    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 800);
    ToastTipManager::instance()->init(m_window.get());
    m_board = new CityStudentBoard(m_window.get());
    m_board->setup();
    m_board->resize(1280, 760);
    m_window->show();
}

void tst_SameCityStudentBoard::cleanupTestCase()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_room.stop();
}

void tst_SameCityStudentBoard::send(const QString &message)
{
    m_room.peer().sendStream(QStringLiteral("stream"), message, QString(), false, false);
}

void tst_SameCityStudentBoard::followsTheTeachersSwitch_data()
{
    QTest::addColumn<QString>("api");
    QTest::newRow("switch") << "streamctrl";
    QTest::newRow("sync") << "streamsync";
}

void tst_SameCityStudentBoard::followsTheTeachersSwitch()
{
    QFETCH(QString, api);
    send(switchOf(api, kTeacher, true));
    QTRY_VERIFY_WITH_TIMEOUT(m_board->mainStreamShown(), kWaitMs);
    QVERIFY(m_board->mainPlayer()->isPlaying());
    auto *player = static_cast<TestPlayerAdapter *>(m_board->mainPlayer());
    QCOMPARE(player->streams.constLast(), kLiveUrl);
    // The video is the main content, the live canvas right over it.
    QCOMPARE(m_board->mainContent(), 1);
    QVERIFY(m_board->mainCanvas()->isVisible());
    QCOMPARE(m_board->mainCanvas()->geometry(),
             QRect(m_board->coreVideo()->mapTo(m_board, QPoint(0, 0)),
                   m_board->coreVideo()->size()));
    QCOMPARE(m_board->mainBackground()->size(), m_board->coreVideo()->size());

    send(switchOf(api, kTeacher, false));
    QTRY_VERIFY_WITH_TIMEOUT(!m_board->mainStreamShown(), kWaitMs);
    QVERIFY(!m_board->mainPlayer()->isPlaying());
    QVERIFY(m_board->mainCanvas()->isHidden());
    QCOMPARE(m_board->mainContent(), 2);
}

void tst_SameCityStudentBoard::onlyTheTeacherSwitches_data()
{
    QTest::addColumn<QString>("api");
    QTest::newRow("switch") << "streamctrl";
    QTest::newRow("sync") << "streamsync";
}

void tst_SameCityStudentBoard::onlyTheTeacherSwitches()
{
    QFETCH(QString, api);
    const QString teacherApi = api == QLatin1String("streamctrl") ? QStringLiteral("streamsync")
                                                                  : QStringLiteral("streamctrl");
    auto *player = static_cast<TestPlayerAdapter *>(m_board->mainPlayer());
    const int played = player->streams.size();
    LogCapture logs;

    // Another student's switch reaches the client before the teacher's
    // that follows it: once the teacher's has taken effect, the student's
    // was handled.
    QVERIFY(m_room.sendAs(kOtherStudent, switchOf(api, kOtherStudent, true)));
    send(switchOf(teacherApi, kTeacher, true));
    QTRY_VERIFY_WITH_TIMEOUT(m_board->mainStreamShown(), kWaitMs);
    QCOMPARE(player->streams.size(), played + 1);

    QVERIFY(m_room.sendAs(kOtherStudent, switchOf(api, kOtherStudent, false)));
    send(switchOf(teacherApi, kTeacher, true));
    QTRY_COMPARE_WITH_TIMEOUT(player->streams.size(), played + 2, kWaitMs);
    QVERIFY(m_board->mainStreamShown());
    QCOMPARE(logs.count(QStringLiteral("not from the teacher, ignored")), 2);

    send(switchOf(api, kTeacher, false));
    QTRY_VERIFY_WITH_TIMEOUT(!m_board->mainStreamShown(), kWaitMs);
}

QTEST_MAIN(tst_SameCityStudentBoard)
#include "tst_samecitystudentboard.moc"
