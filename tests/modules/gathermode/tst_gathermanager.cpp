#include "analyticstap.h"
#include "clientcontext.h"
#include "controller/studentclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/gathermode/gatherimsession.h"
#include "modules/gathermode/gathermanager.h"
#include "modules/gathermode/gatherview.h"
#include "report/reportmanager/reportmanager.h"
#include "reportrecorder.h"
#include "testengine.h"
#include "uisupport.h"
#include "view/classboard/classboard.h"
#include "view/common/toasttipmanager.h"
#include "view/common/transparentlayer.h"
#include "view/exploreframe/floatexploreframe.h"
#include "view/headview/classboardheaderbar.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewseatstatusframe.h"

#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const QString kTeacher = QStringLiteral("1001");
const QString kMe = QStringLiteral("2002");
const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);
// What the own camera encodes at before gathering, and the gather encoding
// a class without cloud parameters uses.
const QSize kCameraResolution(640, 360);
const QSize kGatherResolution(160, 90);

} // namespace

/*
 * Gather mode on a real class room page (board, header bar, seat container,
 * floating frames) over a recording in-class session: the teacher opens and
 * closes it, a student follows the teacher's messages; the seats' floating
 * videos move into the gather view and go back, and the own camera switches
 * its encoding and back.
 */
class tst_GatherManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void teacherGathersTheClass();
    void teacherIsToldWhenNoTrackHasAnAddress();
    void studentFollowsTheTeacher();
    void studentKeepsThePlaceWhenTheVideoComesBack();
    void oneQueueEntryPerUser();
    void fullGridTakesNoMoreSeats();
    void openingAgain();
    void ownCameraEncoding_data();
    void ownCameraEncoding();
    void lateJoinersAndSyncRequests();

private:
    void enterClass(const QString &ownId, const QString &role, int appMode = AppModeSmallClass);
    ActorsPreviewFrame *seats() const;
    GatherManager *gather() const;
    GatherView *view() const { return gather() ? gather()->gatherView() : nullptr; }
    User *addUser(const QString &id, const QString &role);
    // A seat playing a camera of a new student (or teacher).
    PreviewVideoHolder *seat(const QString &id, const QString &role = QStringLiteral("student"));
    // The own seat, showing the own camera.
    PreviewVideoHolder *ownSeat();
    // A gather message from sender, as the session hands it to the module.
    void receive(const QString &sender, const QString &cmd);
    // The gather commands sent since the last clearSent(): "start -> all",
    // "end -> 2003", "openmp3 <url> -> all".
    QStringList sent() const;
    void clearSent() { m_session->messages.clear(); }

    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MainWindow> m_window;
    std::vector<std::unique_ptr<TestPlayerAdapter>> m_players;
    std::unique_ptr<TestCameraAdapter> m_camera;
    AnalyticsTap m_analytics;
};

void tst_GatherManager::initTestCase()
{
    ReportManager::instance()->setBeaconSink([](const QString &) {}); // no beacon leaves
    loadShippedUiTables(QStringLiteral("en"));
    MainViewsCenter::initialize();
    QVERIFY(m_analytics.start());
}

void tst_GatherManager::cleanupTestCase()
{
    m_analytics.stop();
    MainViewsCenter::uninitialize();
    ReportManager::instance()->setBeaconSink({});
}

void tst_GatherManager::enterClass(const QString &ownId, const QString &role, int appMode)
{
    m_session = std::make_unique<LoopbackImSession>(ownId);
    ImSession::imSession = m_session.get();
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"%1","name":"Own %1","type":"%2"})").arg(ownId, role));
    m_context->currentClass = new ClassEntry(
            QStringLiteral(R"({"id":"c1","roomid":"c1","teacher_id":"%1"})").arg(kTeacher));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->status = 1;
    m_context->appMode = appMode;
    // The context owns its controller.
    if (role == QLatin1String("teacher"))
        m_context->classController = new TeacherClassController;
    else
        m_context->classController = new StudentClassController;
    m_context->setParameter(QStringLiteral("gatherFallbackSong1Url"),
                            QStringLiteral("http://127.0.0.1:9/first.mp3"));

    m_window = std::make_unique<MainWindow>();
    m_window->resize(1366, 768);
    ToastTipManager::instance()->init(m_window.get());
    m_window->setupClassRoomPage();
    m_window->show();
    QVERIFY(gather());
    QCOMPARE(m_session->modules.value(QStringLiteral("gatherMode")), gather()->session());
}

void tst_GatherManager::cleanup()
{
    // The board and its gather mode go with the window.
    m_window.reset();
    ToastTipManager::instance()->uninit();
    ImSession::imSession = nullptr;
    m_players.clear();
    m_camera.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    m_session.reset();
    UserManager::soleInstance->reset();
    m_analytics.clear();
}

ActorsPreviewFrame *tst_GatherManager::seats() const
{
    return MainViewsCenter::viewsCenter->getActorsPreviewFrame();
}

GatherManager *tst_GatherManager::gather() const
{
    ClassBoard *board = MainViewsCenter::viewsCenter->getClassBoard();
    return board ? board->gatherManager() : nullptr;
}

User *tst_GatherManager::addUser(const QString &id, const QString &role)
{
    return UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"%1","name":"Name %1","type":"%2"})").arg(id, role));
}

PreviewVideoHolder *tst_GatherManager::seat(const QString &id, const QString &role)
{
    User *user = UserManager::soleInstance->getUser(id);
    m_players.push_back(std::make_unique<TestPlayerAdapter>(kCamera));
    return seats()->addActorPreview(
            user ? user : addUser(id, role), m_players.back().get(), VideoSourcePlayer, kCamera);
}

PreviewVideoHolder *tst_GatherManager::ownSeat()
{
    m_camera = std::make_unique<TestCameraAdapter>();
    return seats()->addActorPreview(
            m_context->currentUser, m_camera.get(), VideoSourceCapture, kCamera);
}

void tst_GatherManager::receive(const QString &sender, const QString &cmd)
{
    const QString text = QStringLiteral(R"({"api":"gatherMode","actorId":"%1","version":"1.0",)"
                                        R"("msg_group_key":"gather","msg_sender":"%1",)"
                                        R"("msg_receiver":"all","msg_index":1,"msg_uuid":"u-1",)"
                                        R"("command":{"cmd":"%2","needAck":0}})")
                                 .arg(sender, cmd);
    gather()->session()->onRecvMsg(text);
}

QStringList tst_GatherManager::sent() const
{
    QStringList commands;
    for (const LoopbackImSession::Message &message : qAsConst(m_session->messages)) {
        const QJsonObject envelope = QJsonDocument::fromJson(message.message.toUtf8()).object();
        if (envelope.value("api") != "gatherMode")
            continue;
        const QJsonObject command = envelope.value("command").toObject();
        QString line = command.value("cmd").toString();
        if (line == "openmp3")
            line += ' ' + command.value("url").toString();
        commands << line + " -> "
                            + (message.target.isEmpty() ? QStringLiteral("all") : message.target);
    }
    return commands;
}

void tst_GatherManager::teacherGathersTheClass()
{
    enterClass(kTeacher, QStringLiteral("teacher"));
    ownSeat();
    m_camera->setEncodedParameters(500000, 15);
    m_camera->setEncodedResolution(kCameraResolution);
    // The class's students, the last one without video: an empty seat in the
    // strip.
    QStringList students;
    QList<User *> listed;
    for (int i = 0; i < 7; ++i) {
        students << QString::number(3000 + i);
        listed << addUser(students.last(), QStringLiteral("student"));
    }
    listed << addUser(QStringLiteral("3999"), QStringLiteral("student"));
    seats()->setStudents(listed);
    for (const QString &id : qAsConst(students))
        QVERIFY(seat(id));
    QStringList order;
    for (const PreviewVideoHolder *holder : seats()->getPreviewList())
        if (holder->getUser()->isStudent() && holder->getStreamType() != StreamType_None)
            order << holder->getUser()->id;
    QCOMPARE(order.size(), 7);
    QSignalSpy opened(gather(), &GatherManager::signal_gatherOpen);
    QSignalSpy closed(gather(), &GatherManager::signal_gatherClose);
    ReportRecorder reports;

    gather()->open();

    QCOMPARE(opened.count(), 1);
    QPointer<GatherView> shown = view();
    QVERIFY(shown);
    const ClassBoard *board = MainViewsCenter::viewsCenter->getClassBoard();
    QCOMPARE(shown->parentWidget(), m_window.get());
    QCOMPARE(shown->size(), board->size());
    QCOMPARE(shown->pos(), QPoint(0, MainViewsCenter::viewsCenter->getClassHeaderBar()->height()));
    QVERIFY(shown->isVisible());
    QVERIFY(!MainViewsCenter::viewsCenter->getTransparentLayer()->isVisible());
    QCOMPARE(sent(), QStringList{"start -> all"});
    clearSent();
    QCOMPARE(reports.arguments("ReportUserOptWithParas").value(0).mid(0, 3),
             (QVariantList{"common", "66", "AggregationMode_Click_FallIn"}));
    QTRY_VERIFY(m_analytics.plainEvents().count() > 0);
    QCOMPARE(m_analytics.plainEvents().last().value(0).toString(),
             QStringLiteral("PC_AggregationMode_FallIn_Click"));

    QTRY_COMPARE(shown->studentPreviews().size(), 7);
    QVERIFY(shown->teacherPreview());
    QVERIFY(m_context->classController->isGatherMode());
    // In the order of the strip: the first student seated takes (0, 0), the
    // seventh (1, 0).
    QCOMPARE(gather()->assignedSeat(order.at(0)).row, 0);
    QCOMPARE(gather()->assignedSeat(order.at(0)).column, 0);
    QCOMPARE(gather()->assignedSeat(order.at(6)).row, 1);
    QCOMPARE(gather()->assignedSeat(order.at(6)).column, 0);
    for (const QString &id : students) {
        const GatherSeatPos place = gather()->assignedSeat(id);
        const FloatPreviewFrame *frame = shown->studentPreviews().value(id).preview;
        QVERIFY(frame && frame->isVisible());
        const GatherSeatView *grid = shown->studentSeat(place.row, place.column);
        QCOMPARE(frame->geometry().topLeft(), grid->mapToGlobal(QPoint(0, 0)));
        QCOMPARE(grid->name(), "Name " + id);
    }
    // The student without video: a named place after the seated ones.
    QTRY_COMPARE(shown->studentSeat(1, 1)->name(), QStringLiteral("Name 3999"));
    QVERIFY(!gather()->isAssignedSeat(QStringLiteral("3999")));
    QCOMPARE(sent(), QStringList{"openmp3 http://127.0.0.1:9/first.mp3 -> all"});
    clearSent();

    // The view follows the board's size.
    const QSize before = shown->size();
    m_window->resize(1500, 860);
    QTRY_COMPARE(shown->size(), board->size());
    QVERIFY(shown->size() != before);

    shown->stopButton()->click();

    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!view());
    QTRY_VERIFY(!shown);
    QCOMPARE(sent().value(0), QStringLiteral("end -> all"));
    QVERIFY(!m_context->classController->isGatherMode());
    QVERIFY(MainViewsCenter::viewsCenter->getTransparentLayer()->isVisible());
    for (const QString &id : students) {
        const PreviewVideoHolder *back = seats()->getActorPreview(id, kCamera);
        QVERIFY2(back && back->getVideoFrame(), qPrintable(id));
        QVERIFY(!seats()->getFloatPreviewFrameByID(id));
    }
}

void tst_GatherManager::teacherIsToldWhenNoTrackHasAnAddress()
{
    enterClass(kTeacher, QStringLiteral("teacher"));
    m_context->setParameter(QStringLiteral("gatherFallbackSong1Url"), QString());
    ownSeat();
    LogCapture log;
    gather()->open();
    QVERIFY(view());
    QTRY_COMPARE(
            log.count(QStringLiteral("no address for the tool in gatherMusicList"), QtWarningMsg),
            1);
    // No track is opened on the students' clients either.
    QCOMPARE(sent(), QStringList{"start -> all"});
    view()->stopButton()->click();
    QTRY_VERIFY(!view());
}

void tst_GatherManager::studentFollowsTheTeacher()
{
    enterClass(kMe, QStringLiteral("student"));
    seats()->setStudents({m_context->currentUser,
                          addUser(QStringLiteral("2003"), QStringLiteral("student")),
                          addUser(QStringLiteral("3999"), QStringLiteral("student"))});
    seat(kTeacher, QStringLiteral("teacher"));
    seat(QStringLiteral("2003"));
    ownSeat();
    LogCapture logs;

    // Only the class's teacher gathers the class.
    receive(QStringLiteral("2003"), QStringLiteral("start"));
    QTRY_VERIFY(logs.contains("gather command from a sender who is not the teacher dropped"));
    QCoreApplication::processEvents();
    QVERIFY(!view());

    // The teacher's gathering closes the student's pop-ups first.
    auto *popUp = new QDialog(m_window.get());
    popUp->setObjectName(QStringLiteral("StudentGroupDialog"));
    popUp->show();

    receive(kTeacher, QStringLiteral("start"));
    QTRY_VERIFY(view());
    QVERIFY(!popUp->isVisible());
    QTRY_VERIFY(view()->teacherPreview());
    QCOMPARE(view()->studentPreviews().size(), 2);
    // The own video first, the first other student next to it.
    QCOMPARE(gather()->assignedSeat(kMe).column, 0);
    QCOMPARE(gather()->assignedSeat(kMe).row, 0);
    QCOMPARE(gather()->assignedSeat(QStringLiteral("2003")).column, 1);
    QVERIFY(!view()->muteAllButton());
    // A student sees the places of students without video blank.
    QTRY_COMPARE(view()->studentSeat(0, 2)->name(), QString());
    QVERIFY(sent().isEmpty());

    receive(kTeacher, QStringLiteral("end"));
    QTRY_VERIFY(!view());
    QVERIFY(!gather()->isGatherOpen());
}

void tst_GatherManager::studentKeepsThePlaceWhenTheVideoComesBack()
{
    enterClass(kTeacher, QStringLiteral("teacher"));
    seat(QStringLiteral("3000"));
    seat(QStringLiteral("3001"));
    gather()->open();
    QTRY_COMPARE(view()->studentPreviews().size(), 2);
    const GatherSeatPos place = gather()->assignedSeat(QStringLiteral("3000"));

    seats()->removeActorPreview(QStringLiteral("3000"), kCamera);
    QTRY_VERIFY(!view()->studentPreviews().contains(QStringLiteral("3000")));
    QCOMPARE(view()->studentSeat(place.row, place.column)->statusFrame()->getUserStatus(), 1);

    seat(QStringLiteral("3000"));
    QTRY_VERIFY(view()->studentPreviews().contains(QStringLiteral("3000")));
    QCOMPARE(view()->studentPreviews().value(QStringLiteral("3000")).row, place.row);
    QCOMPARE(view()->studentPreviews().value(QStringLiteral("3000")).column, place.column);

    // After closing and opening again the places are handed out afresh.
    QMetaObject::invokeMethod(view()->stopButton(), "click");
    QTRY_VERIFY(!gather()->isGatherOpen());
    QVERIFY(!gather()->isAssignedSeat(QStringLiteral("3000")));
}

void tst_GatherManager::oneQueueEntryPerUser()
{
    // The one-to-N row keeps a seat per stream: a camera and a screen.
    enterClass(kTeacher, QStringLiteral("teacher"), AppMode1vsN);
    seat(QStringLiteral("3000"));
    m_players.push_back(std::make_unique<TestPlayerAdapter>(StreamType_Screen));
    QVERIFY(seats()->addActorPreview(UserManager::soleInstance->getUser(QStringLiteral("3000")),
                                     m_players.back().get(),
                                     VideoSourcePlayer,
                                     StreamType_Screen));
    seat(QStringLiteral("3001"));
    QCOMPARE(seats()->getPreviewList().size(), 3);
    LogCapture logs;

    gather()->open();

    QTRY_COMPARE(view()->studentPreviews().size(), 2);
    QCOMPARE(logs.count("gather::addPreviewToPendingQueue already exist::3000"), 1);
    QCOMPARE(logs.count("Gather::assignStudentPos:row:"), 2);
    QCOMPARE(gather()->assignedSeat(QStringLiteral("3001")).column, 1);
}

void tst_GatherManager::fullGridTakesNoMoreSeats()
{
    enterClass(kTeacher, QStringLiteral("teacher"));
    // The strip has seats for the class's students, known before it is built.
    for (int i = 0; i <= GatherManager::seatedLimit; ++i)
        UserManager::soleInstance->addStudent(QString::number(3000 + i), "S", {}, {});
    for (int i = 0; i < GatherManager::seatedLimit; ++i)
        QVERIFY(seat(QString::number(3000 + i)));
    gather()->open();
    QTRY_COMPARE_WITH_TIMEOUT(view()->studentPreviews().size(), GatherManager::seatedLimit, 20000);
    LogCapture logs;

    // One more video: the grid is full, nothing is queued for it.
    QVERIFY(seat(QString::number(3000 + GatherManager::seatedLimit)));
    // The seat container's news reaches the controller queued: once a call
    // queued after it has run, the controller has heard it.
    bool heard = false;
    QMetaObject::invokeMethod(
            this, [&heard] { heard = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(heard);
    QVERIFY(!logs.contains("Gather::slot_previewAdded"));
    QCOMPARE(gather()->pendingCount(), 0);
    QCOMPARE(view()->studentPreviews().size(), GatherManager::seatedLimit);
}

void tst_GatherManager::openingAgain()
{
    enterClass(kTeacher, QStringLiteral("teacher"));
    seat(QStringLiteral("3000"));
    auto *controller = qobject_cast<TeacherClassController *>(m_context->classController);
    controller->setAllAudioMuted(true);
    gather()->open();
    // Gathered students must be heard.
    QVERIFY(!controller->isAllAudioMuted());
    QTRY_COMPARE(view()->studentPreviews().size(), 1);

    // Open already: refused, the click still reported.
    ReportRecorder reports;
    LogCapture logs;
    m_analytics.clear();
    gather()->open();
    QVERIFY(logs.contains("Gather::open:but already opened"));
    QCOMPARE(reports.arguments("ReportUserOptWithParas").size(), 1);
    QTRY_COMPARE(m_analytics.plainEvents().count(), 1);
    QVERIFY(!controller->isAllAudioMuted());

    // An opening while the closing runs (the seats going back into the
    // strip) follows once the closing is done.
    bool reopened = false;
    connect(seats(), &ActorsPreviewFrame::signal_previewAdded, this, [&] {
        if (!std::exchange(reopened, true))
            gather()->open();
    });
    QSignalSpy opened(gather(), &GatherManager::signal_gatherOpen);
    QPointer<GatherView> first = view();
    first->stopButton()->click();
    QTRY_VERIFY(reopened);
    QVERIFY(!gather()->isGatherOpen());
    QTRY_COMPARE(opened.count(), 1);
    QVERIFY(gather()->isGatherOpen());
    QVERIFY(view() && view() != first);
    QTRY_COMPARE(view()->studentPreviews().size(), 1);
}

void tst_GatherManager::ownCameraEncoding_data()
{
    QTest::addColumn<int>("bitrateBefore");
    QTest::addColumn<bool>("ownSeatInView");
    QTest::addColumn<int>("bitrateAfter");
    QTest::addColumn<QSize>("resolutionAfter");

    QTest::newRow("restored") << 500000 << true << 500000 << kCameraResolution;
    // Nothing to go back to: the gather encoding stays.
    QTest::newRow("saved bitrate 0") << 0 << true << 80000 << kGatherResolution;
}

void tst_GatherManager::ownCameraEncoding()
{
    QFETCH(int, bitrateBefore);
    enterClass(kMe, QStringLiteral("student"));
    seat(kTeacher, QStringLiteral("teacher"));
    ownSeat();
    m_camera->setEncodedParameters(bitrateBefore, 15);
    m_camera->setEncodedResolution(kCameraResolution);
    QVERIFY(m_camera->isStoped());

    receive(kTeacher, QStringLiteral("start"));
    QTRY_VERIFY(view() && view()->studentPreviews().contains(kMe));
    QCOMPARE(m_camera->bitrate(), 80000);
    QCOMPARE(m_camera->getEncodedFps(), 10);
    QCOMPARE(m_camera->encodedResolution(), kGatherResolution);
    QVERIFY(!m_camera->isStoped());

    receive(kTeacher, QStringLiteral("end"));
    QTRY_VERIFY(!view());
    QTEST(m_camera->bitrate(), "bitrateAfter");
    QTEST(m_camera->encodedResolution(), "resolutionAfter");
}

void tst_GatherManager::lateJoinersAndSyncRequests()
{
    enterClass(kTeacher, QStringLiteral("teacher"));
    GatherImSession *session = gather()->session();

    session->onRecvSyncStateRequest(QStringLiteral("3000"));
    QTRY_COMPARE(sent(), QStringList{"end -> 3000"});
    clearSent();
    session->onUserJoin(QStringLiteral("3000"), QStringLiteral("S"), QStringLiteral("student"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(sent().isEmpty());

    gather()->open();
    QTRY_VERIFY(sent().contains("openmp3 http://127.0.0.1:9/first.mp3 -> all"));
    clearSent();

    session->onUserJoin(QStringLiteral("3001"), QStringLiteral("S"), QStringLiteral("student"));
    QTRY_COMPARE(sent(),
                 (QStringList{"start -> 3001", "openmp3 http://127.0.0.1:9/first.mp3 -> 3001"}));
    clearSent();
    session->onRecvSyncStateRequest(QStringLiteral("3002"));
    QTRY_COMPARE(sent(),
                 (QStringList{"start -> 3002", "openmp3 http://127.0.0.1:9/first.mp3 -> 3002"}));
}

QTEST_MAIN(tst_GatherManager)
#include "tst_gathermanager.moc"
