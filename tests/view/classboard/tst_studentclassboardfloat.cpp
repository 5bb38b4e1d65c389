#include "boardprobe.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/usermanager.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/framebase.h"
#include "view/common/toasttipmanager.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/floatpreviewautoadjustmgr.h"
#include "zegotestengine.h"

#include <zegokittest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

// A seat container that notes what the board asks of its floating seats.
class RecordingSeats : public ActorsPreviewFrame
{
public:
    using ActorsPreviewFrame::ActorsPreviewFrame;

    FloatPreviewFrame *changePreviewToFloat(const QString &userId, StreamType type) override
    {
        calls << QStringLiteral("float %1 %2").arg(userId).arg(type);
        return nullptr;
    }
    void changeFloatToPreview(const QString &userId, StreamType type) override
    {
        calls << QStringLiteral("back %1 %2").arg(userId).arg(type);
    }
    void changeFloatGeometry(const QString &userId, StreamType type, QRect geometry) override
    {
        calls << QStringLiteral("place %1 %2").arg(userId).arg(type);
        places << geometry;
    }
    void changeAllFloatToPreview() override { calls << QStringLiteral("all back"); }

    QStringList calls;
    QList<QRect> places;
};

using FloatStudentBoard = StudentBoardProbe<>;

QString command(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The teacher's 1280 x 720 slide with a seat 320 wide at its centre, as
// x, y and w move it.
QString teacherMove(int x, int y, int w)
{
    return command({{"cmd", "floatPreviewGeometryChanged"},
                    {"requestID", 7},
                    {"needAck", 1},
                    {"actor", "a"},
                    {"st", 3},
                    {"x", x},
                    {"y", y},
                    {"w", w},
                    {"h", w * 9 / 16},
                    {"cw", 1280},
                    {"ch", 720},
                    {"floatPreviewSize", 1}});
}

} // namespace

/*
 * The student's board following the teacher's float seats: the seat
 * container is told where each seat goes at the student's own scale, the
 * automatic layout takes the teacher's seat list, and a floated seat of a
 * "super" small class opens or records the microphone.
 */
class tst_StudentClassBoardFloat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void geometryIsScaledToTheStudentsSlide_data();
    void geometryIsScaledToTheStudentsSlide();
    void geometryWithoutContainerSizeIsIgnored_data();
    void geometryWithoutContainerSizeIsIgnored();
    void automaticLayoutTakesTheTeachersSeats();
    void floatAndReturnMoveTheSeatAndTheMicrophone_data();
    void floatAndReturnMoveTheSeatAndTheMicrophone();
    void teacherComingAndGoingSendsEverySeatBack();

private:
    void makeBoard(int appMode);

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<LoopbackStreamRoom> m_room;
    FloatStudentBoard *m_board = nullptr;
    RecordingSeats *m_seats = nullptr;
};

void tst_StudentClassBoardFloat::initTestCase()
{
    qRegisterMetaType<StreamType>("StreamType");
    loadShippedUiTables(QStringLiteral("en"));
    // Small classes show 16:9 seats; every other class the 4:3 default.
    TestEnvironment::writeResource(QStringLiteral("profile.ini"),
                                   R"({"smallClass":{"ui":{"preview":{"aspectRatio":"16:9"}}}})");
    QVERIFY(m_loopback.listen());
}

void tst_StudentClassBoardFloat::init()
{
    ZegoKitTest::reset();
    QVERIFY(ZegoTestEngine::start());
    m_context = enterOngoingClass(m_loopback, QStringLiteral("student"));
    m_room = std::make_unique<LoopbackStreamRoom>(QStringLiteral("me"), QStringLiteral("student"));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 768);
    ToastTipManager::instance()->init(m_window.get());
    UserManager::soleInstance->addUser(QStringLiteral(R"({"id":"a","name":"A","type":"student"})"));
    FloatPreviewAutoAdjustMgr::instance()->initIsAutoAdjustOn(false);
    FloatPreviewAutoAdjustMgr::instance()->resetFloatSeatsInfo(QString(), false);
}

void tst_StudentClassBoardFloat::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_board = nullptr;
    m_seats = nullptr;
    m_room.reset();
    QVERIFY(ZegoTestEngine::stop());
    ZegoKitTest::reset();
}

void tst_StudentClassBoardFloat::makeBoard(int appMode)
{
    m_context->appMode = appMode;
    m_board = new FloatStudentBoard(m_window.get());
    m_board->setup();
    m_seats = new RecordingSeats(m_window.get());
    m_board->attachActorsPreviewFrame(m_seats, false);
    m_board->m_slideFrame->resize(640, 480);
}

void tst_StudentClassBoardFloat::geometryIsScaledToTheStudentsSlide_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("x");
    QTest::addColumn<QRect>("placed");

    QTest::newRow("4:3 seat") << int(AppMode1vsN) << 640 << QRect(320, 240, 160, 120);
    QTest::newRow("16:9 seat") << int(AppModeSmallClass) << 640 << QRect(320, 240, 160, 90);
    // Truncated toward zero: -3 * 640 / 1280 is -1, not -2.
    QTest::newRow("partly left of the slide") << int(AppMode1vsN) << -3 << QRect(-1, 240, 160, 120);
    // The 4:3 part of a 1280-wide large-class area is 960 wide.
    QTest::newRow("large class") << int(AppModeLargeClass) << 640 << QRect(480, 360, 240, 180);
}

void tst_StudentClassBoardFloat::geometryIsScaledToTheStudentsSlide()
{
    QFETCH(int, appMode);
    QFETCH(int, x);
    QFETCH(QRect, placed);
    makeBoard(appMode);
    if (appMode == AppModeLargeClass) {
        QVERIFY(m_board->m_largeClassFrame);
        m_board->m_largeClassFrame->resize(1280, 720);
    }

    m_board->handleFloatPreviewGeometryChangedCommand(teacherMove(x, 360, 320));

    QCOMPARE(m_seats->calls, QStringList{QStringLiteral("place a 3")});
    QCOMPARE(m_seats->places.constFirst(), placed);

    // With automatic layout the layout manager places the seats itself.
    FloatPreviewAutoAdjustMgr::instance()->initIsAutoAdjustOn(true);
    m_board->handleFloatPreviewGeometryChangedCommand(teacherMove(x, 360, 320));
    QCOMPARE(m_seats->calls.size(), 1);
}

void tst_StudentClassBoardFloat::geometryWithoutContainerSizeIsIgnored_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");

    QTest::newRow("cw 0") << "cw" << QJsonValue(0);
    QTest::newRow("ch 0") << "ch" << QJsonValue(0);
    QTest::newRow("cw missing") << "cw" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("ch not a number") << "ch" << QJsonValue(QStringLiteral("wide"));
}

void tst_StudentClassBoardFloat::geometryWithoutContainerSizeIsIgnored()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    makeBoard(AppMode1vsN);
    QJsonObject move = QJsonDocument::fromJson(teacherMove(640, 360, 320).toUtf8()).object();
    if (value.isUndefined())
        move.remove(key);
    else
        move.insert(key, value);

    m_board->handleFloatPreviewGeometryChangedCommand(command(move));
    m_board->handleFloatPreviewGeometryChangedCommand(QStringLiteral("{not json"));

    QVERIFY(m_seats->calls.isEmpty());
}

void tst_StudentClassBoardFloat::automaticLayoutTakesTheTeachersSeats()
{
    makeBoard(AppModeSmallClass);
    FloatPreviewAutoAdjustMgr *manager = FloatPreviewAutoAdjustMgr::instance();

    QVERIFY(m_board->handleFloatPreviewCommand(
            QStringLiteral("floatPreviewLayoutMode"),
            command({{"cmd", "floatPreviewLayoutMode"}, {"mode", 1}, {"seats", "b;a"}})));
    QVERIFY(manager->isAutoAdjustOn());
    QCOMPARE(manager->floatSeats(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

    // Free layout leaves the list as it was.
    m_board->handleFloatPreviewLayoutCommand(
            command({{"cmd", "floatPreviewLayoutMode"}, {"mode", 0}, {"seats", ""}}));
    QVERIFY(!manager->isAutoAdjustOn());
    QCOMPARE(manager->floatSeats(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

    QVERIFY(!m_board->handleFloatPreviewCommand(QStringLiteral("openDoc"), QStringLiteral("{}")));
}

void tst_StudentClassBoardFloat::floatAndReturnMoveTheSeatAndTheMicrophone_data()
{
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QString>("onFloat");
    QTest::addColumn<bool>("mutedWhileFloating");

    QTest::newRow("own seat heard") << "me"
                                    << "false" << false;
    QTest::newRow("another student heard") << "a"
                                           << "false" << false;
    QTest::newRow("no audio rule") << "a"
                                   << "" << true;
}

void tst_StudentClassBoardFloat::floatAndReturnMoveTheSeatAndTheMicrophone()
{
    QFETCH(QString, actor);
    QFETCH(QString, onFloat);
    QFETCH(bool, mutedWhileFloating);
    makeBoard(AppModeSmallClass);
    DeviceController *devices = m_context->classController->getDeviceController();
    QVERIFY(devices);
    devices->updateAudioMuteState(actor, true);
    if (actor == QLatin1String("me"))
        devices->muteAudio(true, actor, true, false, true);
    QVERIFY(devices->isAudioMuted(actor));

    m_board->handleFloatPreviewCommand(QStringLiteral("changePreviewToFloat"),
                                       command({{"cmd", "changePreviewToFloat"},
                                                {"actor", actor},
                                                {"st", 3},
                                                {"muteAudio", onFloat}}));
    QCOMPARE(devices->isAudioMuted(actor), mutedWhileFloating);

    m_board->handleFloatPreviewCommand(QStringLiteral("changeFloatToPreview"),
                                       command({{"cmd", "changeFloatToPreview"},
                                                {"actor", actor},
                                                {"st", 3},
                                                {"muteAudio", "true"}}));
    QVERIFY(devices->isAudioMuted(actor));
    QCOMPARE(m_seats->calls,
             (QStringList{QStringLiteral("float %1 3").arg(actor),
                          QStringLiteral("back %1 3").arg(actor)}));
}

void tst_StudentClassBoardFloat::teacherComingAndGoingSendsEverySeatBack()
{
    makeBoard(AppModeSmallClass);
    m_board->handleFloatPreviewCommand(QStringLiteral("changePreviewToFloat"),
                                       command({{"cmd", "changePreviewToFloat"},
                                                {"actor", "a"},
                                                {"st", 3},
                                                {"muteAudio", ""}}));
    const QString teacher = QStringLiteral(
            R"({"api":"join","actorId":"t1","actorName":"T","actorType":"teacher","streamService":"zego"})");
    m_board->userJoined(teacher);
    QCOMPARE(m_seats->calls.count(QStringLiteral("all back")), 1);
    m_board->userLeft(QStringLiteral(R"({"api":"leave","actorId":"t1","actorType":"teacher"})"));
    QCOMPARE(m_seats->calls.count(QStringLiteral("all back")), 2);
}

QTEST_MAIN(tst_StudentClassBoardFloat)
#include "tst_studentclassboardfloat.moc"
