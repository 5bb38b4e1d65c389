#include "adapter/captureadapter.h"
#include "boardprobe.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/teacherclasscontroller.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/usermanager.h"
#include "uisupport.h"
#include "view/autoLayoutView/autolayoutview.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"
#include "view/previewframe/videoholder.h"
#include "zegotestengine.h"

#include <zegokittest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using FloatTeacherBoard = TeacherBoardProbe<>;

namespace {

const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);

} // namespace

/*
 * The teacher's float seats: the record of floated seats, and the messages
 * that mirror floats, moves, returns and the layout switch on the students'
 * screens, as the in-class session is handed them.
 */
class tst_TeacherClassBoardFloat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void automaticLayoutListsTheFloatedSeats();
    void seatsAreRecordedOnceAndMoved();
    void askingStudentLearnsWhereTheSeatIs();
    void muteAudioFollowsTheClass_data();
    void muteAudioFollowsTheClass();
    void documentPublishedAsVideoSendsNoFloat();
    void largeClassOwnSeatTakesTheMainContent();
    void autoLayoutSwitchSitsAboveTheSlideBottom();

private:
    // The float commands handed to the in-class session, with their target.
    QList<QPair<QJsonObject, QString>> floatCommands(const QString &cmd) const;
    int lastRequestId() const;
    void addStudent(const QString &id);

    LoopbackContext m_loopback;
    StreamRoomWindow m_roomWindow;
    FloatTeacherBoard *m_board = nullptr;
};

void tst_TeacherClassBoardFloat::initTestCase()
{
    qRegisterMetaType<StreamType>("StreamType");
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
}

void tst_TeacherClassBoardFloat::init()
{
    QVERIFY(m_roomWindow.open(m_loopback, QStringLiteral("teacher")));
    m_board = m_roomWindow.addBoard<FloatTeacherBoard>();
    for (const char *id : {"a", "b", "c"})
        addStudent(QLatin1String(id));
}

void tst_TeacherClassBoardFloat::cleanup()
{
    m_board = nullptr;
    QVERIFY(m_roomWindow.close());
}

QList<QPair<QJsonObject, QString>>
tst_TeacherClassBoardFloat::floatCommands(const QString &cmd) const
{
    QList<QPair<QJsonObject, QString>> found;
    for (const LoopbackImSession::Message &message : m_roomWindow.room->im.messages) {
        const QJsonObject object = QJsonDocument::fromJson(message.message.toUtf8()).object();
        const QJsonObject command = object.value(QStringLiteral("command")).toObject();
        if (object.value(QStringLiteral("api")).toString() == QLatin1String("onlineDoc")
            && command.value(QStringLiteral("cmd")).toString() == cmd)
            found.append({command, message.target});
    }
    return found;
}

int tst_TeacherClassBoardFloat::lastRequestId() const
{
    int last = 0;
    for (const LoopbackImSession::Message &message : m_roomWindow.room->im.messages) {
        const QJsonObject object = QJsonDocument::fromJson(message.message.toUtf8()).object();
        last = qMax(last,
                    object.value(QStringLiteral("command"))
                            .toObject()
                            .value(QStringLiteral("requestID"))
                            .toInt());
    }
    return last;
}

void tst_TeacherClassBoardFloat::addStudent(const QString &id)
{
    UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"%1","name":"N%1","type":"student"})").arg(id));
}

void tst_TeacherClassBoardFloat::automaticLayoutListsTheFloatedSeats()
{
    m_board->slot_AutoAdjustLayoutStatuChange(true);
    for (const char *id : {"a", "b", "c"})
        m_board->slot_changePreviewToFloat(nullptr, QLatin1String(id), kCamera);

    const auto modes = floatCommands(QStringLiteral("floatPreviewLayoutMode"));
    QCOMPARE(modes.size(), 4); // the switch, then one per new seat
    QCOMPARE(modes.constLast().first.value(QStringLiteral("mode")).toInt(), 1);
    QCOMPARE(modes.constLast().first.value(QStringLiteral("seats")).toString(),
             QStringLiteral("a;b;c"));
    QCOMPARE(modes.constLast().second, QString());

    // A late joiner gets the list in its own template, ids joined by ",".
    const int counter = lastRequestId();
    m_roomWindow.room->im.messages.clear();
    m_board->syncFloatPreviewInfosList(QStringLiteral("late"));
    QCOMPARE(m_roomWindow.room->im.messages.size(), 1);
    const LoopbackImSession::Message list = m_roomWindow.room->im.messages.constFirst();
    QCOMPARE(list.path, QStringLiteral("sendInclassMessageWithCache"));
    QCOMPARE(list.target, QStringLiteral("late"));
    QCOMPARE(list.message,
             QStringLiteral("{\"api\": \"floatstream\",\"command\": {\"requestID\": %1,"
                            "\"needAck\": 0,\"cmd\": \"floatPreviewList\",\"seats\":\"a,b,c\"},"
                            "\"version\": \"2\"}")
                     .arg(counter + 1));

    // Returning a seat sends the shortened list; the switch off empties it.
    m_board->slot_changeFloatToPreview(QStringLiteral("b"), kCamera);
    QCOMPARE(floatCommands(QStringLiteral("floatPreviewLayoutMode"))
                     .constLast()
                     .first.value(QStringLiteral("seats"))
                     .toString(),
             QStringLiteral("a;c"));
    m_board->slot_AutoAdjustLayoutStatuChange(false);
    const QJsonObject off
            = floatCommands(QStringLiteral("floatPreviewLayoutMode")).constLast().first;
    QCOMPARE(off.value(QStringLiteral("mode")).toInt(), 0);
    QCOMPARE(off.value(QStringLiteral("seats")).toString(), QString());
}

void tst_TeacherClassBoardFloat::seatsAreRecordedOnceAndMoved()
{
    m_board->m_slideFrame->setFixedSize(1280, 720);
    m_board->slot_changePreviewToFloat(nullptr, QStringLiteral("a"), kCamera);
    m_board->slot_changePreviewToFloat(nullptr, QStringLiteral("a"), kCamera);
    QCOMPARE(m_board->m_floatPreviewInfos.size(), 1);
    QCOMPARE(floatCommands(QStringLiteral("changePreviewToFloat")).size(), 2);

    m_board->slot_floatPreviewGeometryChanged(
            QStringLiteral("a"), kCamera, QRect(10, 20, 320, 240));
    const FloatPreviewInfo &info = m_board->m_floatPreviewInfos.constFirst();
    QCOMPARE(info.geometry, QRect(10, 20, 320, 240));
    QCOMPARE(info.containerSize, QSize(1280, 720));
    const QJsonObject moved
            = floatCommands(QStringLiteral("floatPreviewGeometryChanged")).constLast().first;
    const QJsonObject expected{{"cmd", "floatPreviewGeometryChanged"},
                               {"requestID", moved.value(QStringLiteral("requestID"))},
                               {"needAck", 1},
                               {"actor", "a"},
                               {"st", 3},
                               {"x", 10},
                               {"y", 20},
                               {"w", 320},
                               {"h", 240},
                               {"cw", 1280},
                               {"ch", 720},
                               {"floatPreviewSize", 1}};
    QCOMPARE(moved, expected);

    // A seat the record misses still moves for the students, unrecorded.
    m_board->slot_floatPreviewGeometryChanged(QStringLiteral("b"), kCamera, QRect(1, 2, 3, 4));
    QCOMPARE(m_board->m_floatPreviewInfos.size(), 1);
    QCOMPARE(floatCommands(QStringLiteral("floatPreviewGeometryChanged"))
                     .constLast()
                     .first.value(QStringLiteral("actor"))
                     .toString(),
             QStringLiteral("b"));

    m_board->slot_changeFloatToPreview(QStringLiteral("a"), kCamera);
    QVERIFY(m_board->m_floatPreviewInfos.isEmpty());
    const QJsonObject back
            = floatCommands(QStringLiteral("changeFloatToPreview")).constLast().first;
    QCOMPARE(back.value(QStringLiteral("actor")).toString(), QStringLiteral("a"));
    QCOMPARE(back.value(QStringLiteral("st")).toInt(), 3);
    // Free layout: a return sends no layout message.
    QVERIFY(floatCommands(QStringLiteral("floatPreviewLayoutMode")).isEmpty());
}

void tst_TeacherClassBoardFloat::askingStudentLearnsWhereTheSeatIs()
{
    m_board->slot_changePreviewToFloat(nullptr, QStringLiteral("a"), kCamera);
    m_roomWindow.room->im.messages.clear();
    m_board->requestStreamGeometry(QStringLiteral("a"), kCamera, QStringLiteral("u"), "s9");

    const auto floats = floatCommands(QStringLiteral("changePreviewToFloat"));
    QCOMPARE(floats.size(), 1);
    QCOMPARE(floats.constFirst().second, QStringLiteral("s9"));
    const auto places = floatCommands(QStringLiteral("floatPreviewGeometryChanged"));
    QCOMPARE(places.size(), 1);
    QCOMPARE(places.constFirst().second, QStringLiteral("s9"));
    // Not moved yet: the null rectangle and no container size.
    const QJsonObject place = places.constFirst().first;
    for (const char *key : {"x", "y", "w", "h"})
        QCOMPARE(place.value(QLatin1String(key)).toInt(), 0);
    QCOMPARE(place.value(QStringLiteral("cw")).toInt(), -1);
    QCOMPARE(place.value(QStringLiteral("ch")).toInt(), -1);

    // A stream that does not float is not answered.
    m_roomWindow.room->im.messages.clear();
    m_board->requestStreamGeometry(QStringLiteral("b"), kCamera, QStringLiteral("u"), "s9");
    QVERIFY(floatCommands(QStringLiteral("changePreviewToFloat")).isEmpty());
}

void tst_TeacherClassBoardFloat::muteAudioFollowsTheClass_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QString>("onFloat");
    QTest::addColumn<QString>("onReturn");

    QTest::newRow("super class student") << int(AppModeSmallClass) << "super"
                                         << "a"
                                         << "false"
                                         << "true";
    QTest::newRow("super class, the teacher's own seat") << int(AppModeSmallClass) << "super"
                                                         << "me"
                                                         << ""
                                                         << "";
    QTest::newRow("partial class student") << int(AppModeSmallClass) << "partial"
                                           << "a"
                                           << ""
                                           << "";
    QTest::newRow("one to N") << int(AppMode1vsN) << ""
                              << "a"
                              << ""
                              << "";
}

void tst_TeacherClassBoardFloat::muteAudioFollowsTheClass()
{
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(QString, actor);
    QFETCH(QString, onFloat);
    QFETCH(QString, onReturn);
    m_roomWindow.context->appMode = appMode;
    m_roomWindow.context->setParameter(QStringLiteral("smallClassMode"), smallClassMode);

    m_board->slot_changePreviewToFloat(nullptr, actor, kCamera);
    m_board->slot_changeFloatToPreview(actor, kCamera);

    const auto floats = floatCommands(QStringLiteral("changePreviewToFloat"));
    const auto returns = floatCommands(QStringLiteral("changeFloatToPreview"));
    QCOMPARE(floats.size(), 1);
    QCOMPARE(returns.size(), 1);
    QCOMPARE(floats.constFirst().first.value(QStringLiteral("muteAudio")).toString(), onFloat);
    QCOMPARE(returns.constFirst().first.value(QStringLiteral("muteAudio")).toString(), onReturn);
    QCOMPARE(floats.constFirst().first.value(QStringLiteral("needAck")).toInt(), 1);
}

void tst_TeacherClassBoardFloat::documentPublishedAsVideoSendsNoFloat()
{
    // A large class publishes its document as video; the teacher's own seat
    // is not the one floated here.
    m_roomWindow.context->appMode = AppModeLargeClass;
    m_board->slot_changePreviewToFloat(nullptr, QStringLiteral("a"), kCamera);
    m_board->slot_floatPreviewGeometryChanged(QStringLiteral("a"), kCamera, QRect(1, 2, 3, 4));
    m_board->slot_changeFloatToPreview(QStringLiteral("a"), kCamera);

    QVERIFY(floatCommands(QStringLiteral("changePreviewToFloat")).isEmpty());
    QVERIFY(floatCommands(QStringLiteral("changeFloatToPreview")).isEmpty());
    // Without a co-host link the moves stay on the teacher's screen too.
    QVERIFY(floatCommands(QStringLiteral("floatPreviewGeometryChanged")).isEmpty());
}

// The teacher's own seat dropped on the slide of a large class becomes the
// main content: the camera stream stands where the screen stream would.
void tst_TeacherClassBoardFloat::largeClassOwnSeatTakesTheMainContent()
{
    m_roomWindow.context->appMode = AppModeLargeClass;
    auto *controller
            = qobject_cast<TeacherClassController *>(m_roomWindow.context->classController);
    QVERIFY(controller);
    controller->keepLargeClassCameraStreamId(QStringLiteral("stale"));
    DeviceController *devices = controller->getDeviceController();
    devices->refreshDevices();
    QCOMPARE(int(devices->getCameraStatus(QStringLiteral("me"))), int(StreamDeviceStatus_Normal));
    QVERIFY(m_board->m_cameraCapture);
    auto *seat = new PreviewFrame(m_roomWindow.window.get());
    m_board->m_selfPreviewHolder = new PreviewVideoHolder(m_roomWindow.context->currentUser.data(),
                                                          VideoSourceCapture,
                                                          m_board->m_cameraCapture.data(),
                                                          seat,
                                                          kCamera,
                                                          true);
    m_board->m_selfPreviewHolder->setParent(seat);

    m_board->slot_changePreviewToFloat(
            m_board->m_selfPreviewHolder.data(), QStringLiteral("me"), kCamera);

    QVERIFY(m_board->m_floatPreviewInfos.isEmpty());
    QVERIFY(!controller->getLargeClassCameraStreamId().isEmpty());
    QCOMPARE(controller->keptLargeClassScreenStreamId(), controller->getLargeClassCameraStreamId());
    QCOMPARE(controller->keptLargeClassCameraStreamId(), QString());
}

void tst_TeacherClassBoardFloat::autoLayoutSwitchSitsAboveTheSlideBottom()
{
    QCOMPARE(FloatTeacherBoard::autoLayoutViewPosition(QSize(1280, 720), QSize(200, 40)),
             QPoint(540, 640));

    auto *view = new AutoLayoutView(m_roomWindow.window.get());
    view->resize(200, 40);
    m_board->m_autoLayoutView = view;
    m_roomWindow.window->show();
    m_board->m_slideFrame->setFixedSize(1280, 720);
    m_board->slot_changePreviewToFloat(nullptr, QStringLiteral("a"), kCamera);
    QVERIFY(view->isVisible());
    QCOMPARE(view->mapToGlobal(QPoint(0, 0)), m_board->m_slideFrame->mapToGlobal(QPoint(540, 640)));

    // The last floated seat back: the switch goes away.
    m_board->slot_changeFloatToPreview(QStringLiteral("a"), kCamera);
    QVERIFY(!view->isVisible());
}

QTEST_MAIN(tst_TeacherClassBoardFloat)
#include "tst_teacherclassboardfloat.moc"
