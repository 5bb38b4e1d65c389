#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "testengine.h"
#include "uisupport.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/floatpreviewautoadjustmgr.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoholder.h"
#include "view/videocanvas/videocanvas.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);

// The base container in a plain row, floating its seats over a board of the
// test's own.
class FloatingRow : public ActorsPreviewFrame
{
public:
    void setup() override
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        previewLayout = row;
    }
    QWidget *getFloatRegion() override { return board; }
    PreviewVideoHolder *addFixedSeat()
    {
        auto *holder = new PreviewVideoHolder(
                nullptr, VideoSourceNone, nullptr, nullptr, StreamType_None, true);
        previews.append(holder);
        return holder;
    }
    const QList<PreviewVideoHolder *> &seats() const { return previews; }
    const QList<PreviewVideoHolder *> &parked() const { return floatPreviewHolders; }
    int floating() const { return floatPreviews.size(); }

    QPointer<QWidget> board;
};

} // namespace

/*
 * The container's floating seats: a strip seat floated over the board and
 * docked again, the holders parked meanwhile, the signals the teacher's
 * board relays to the students, and closing a floating seat for good. Real
 * seats and floating frames; the streams are the test engine's players.
 */
class tst_ActorsPreviewFrameFloat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void floatAndDockAgain();
    void fixedSeatStaysVacant();
    void dropAndMoveAreRelayed();
    void doubleClickDocksTheSeat();
    void allFloatingSeatsGoBack();
    void closedForGoodFreesTheParkedHolder();
    void refusedWhileSharingTheScreen();

private:
    User *addUser(const QString &id, const QString &role);
    PreviewVideoHolder *seat(User *user);
    QWidget *seatCanvas(const PreviewVideoHolder *holder) const;

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<ClassController> m_controller;
    std::unique_ptr<QWidget> m_board;
    std::unique_ptr<FloatingRow> m_seats;
    std::vector<std::unique_ptr<TestPlayerAdapter>> m_players;
};

void tst_ActorsPreviewFrameFloat::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_controller = std::make_unique<TeacherClassController>();
    m_context->classController = m_controller.get();
    m_context->appMode = AppModeSmallClass;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->status = 2;
    m_context->currentUser = addUser("t", "teacher");
    m_board = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    m_board->setGeometry(100, 100, 600, 400);
    m_board->show();
    m_seats = std::make_unique<FloatingRow>();
    m_seats->board = m_board.get();
    m_seats->resize(320, 240);
    m_seats->setup();
}

void tst_ActorsPreviewFrameFloat::cleanup()
{
    m_seats->reset();
    m_seats.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_board.reset();
    m_players.clear();
    FloatPreviewAutoAdjustMgr::instance()->reset();
    ClientContext::clientContext = nullptr;
    // The test owns the controller, not the context.
    m_context->classController = nullptr;
    m_context->clearCurentClass();
    m_context.reset();
    m_controller.reset();
    UserManager::soleInstance->reset();
}

User *tst_ActorsPreviewFrameFloat::addUser(const QString &id, const QString &role)
{
    return UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"%1","name":"U%1","type":"%2"})").arg(id, role));
}

PreviewVideoHolder *tst_ActorsPreviewFrameFloat::seat(User *user)
{
    m_players.push_back(std::make_unique<TestPlayerAdapter>(kCamera));
    PreviewVideoHolder *holder
            = m_seats->addActorPreview(user, m_players.back().get(), VideoSourcePlayer, kCamera);
    holder->render();
    return holder;
}

QWidget *tst_ActorsPreviewFrameFloat::seatCanvas(const PreviewVideoHolder *holder) const
{
    const PreviewFrame *shown = holder ? holder->getVideoFrame() : nullptr;
    return shown ? shown->getVideoCanvas() : nullptr;
}

void tst_ActorsPreviewFrameFloat::floatAndDockAgain()
{
    QPointer<PreviewVideoHolder> strip = seat(addUser("5", "student"));
    TestPlayerAdapter *player = m_players.back().get();
    QPointer<PreviewFrame> stripSeat = strip->getVideoFrame();

    QPointer<FloatPreviewFrame> frame = m_seats->changePreviewToFloat("5", kCamera);
    QVERIFY(frame);
    QVERIFY(m_seats->hasFloatPreviews());
    // The floating seat draws the stream; the strip holder waits, unbound.
    PreviewVideoHolder *floating = m_seats->getFloatActorPreview("5", kCamera);
    QCOMPARE(floating, frame->getPreviewHolder());
    QCOMPARE(player->videoFrame(), seatCanvas(floating));
    QCOMPARE(m_seats->getFloatPreviewFrameByID("5"), frame.data());
    QVERIFY(!m_seats->getActorPreview("5", kCamera));
    QCOMPARE(m_seats->parked(), QList<PreviewVideoHolder *>{strip});
    QVERIFY(!strip->getVideoFrame());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!stripSeat);

    m_seats->changeFloatToPreview("5", kCamera);
    QCOMPARE(m_seats->getActorPreview("5", kCamera), strip.data());
    QVERIFY(m_seats->parked().isEmpty());
    QVERIFY(strip->getVideoFrame());
    QCOMPARE(player->videoFrame(), seatCanvas(strip));
    QVERIFY(!m_seats->hasFloatPreviews());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frame);
}

void tst_ActorsPreviewFrameFloat::fixedSeatStaysVacant()
{
    PreviewVideoHolder *fixed = m_seats->addFixedSeat();
    User *student = addUser("5", "student");
    QCOMPARE(seat(student), fixed);
    // Taken as the containers with fixed seats take it.
    fixed->setUser(student);
    fixed->setVideoSource(VideoSourcePlayer, m_players.back().get());
    fixed->setStreamType(kCamera);

    QVERIFY(m_seats->changePreviewToFloat("5", kCamera));
    QVERIFY(m_seats->seats().contains(fixed));
    QVERIFY(m_seats->parked().isEmpty());
    QVERIFY(fixed->isDetachedFromFixedSeat());
}

void tst_ActorsPreviewFrameFloat::dropAndMoveAreRelayed()
{
    seat(addUser("5", "student"));
    FloatPreviewFrame *frame = m_seats->changePreviewToFloat("5", kCamera);
    QSignalSpy floated(m_seats.get(), &ActorsPreviewFrame::signal_changePreviewToFloat);
    QSignalSpy moved(m_seats.get(), &ActorsPreviewFrame::signal_floatPreviewGeometryChanged);

    // Only the first drop on the board tells the students.
    frame->forceSeatup();
    frame->forceSeatup();
    QCOMPARE(floated.count(), 1);
    QCOMPARE(floated.first().at(1).toString(), QStringLiteral("5"));
    QVERIFY(moved.count() >= 1);

    // Positions travel in board pixels, and come back the same way.
    moved.clear();
    m_seats->changeFloatGeometry("5", kCamera, QRect(20, 30, 246, 186));
    QCOMPARE(frame->globalGeometry().topLeft(), QPoint(120, 130));
    frame->notifyGeometryChanged();
    QCOMPARE(moved.last().at(2).toRect().topLeft(), QPoint(20, 30));
}

void tst_ActorsPreviewFrameFloat::doubleClickDocksTheSeat()
{
    PreviewVideoHolder *strip = seat(addUser("5", "student"));
    FloatPreviewFrame *frame = m_seats->changePreviewToFloat("5", kCamera);
    QSignalSpy docked(m_seats.get(), &ActorsPreviewFrame::signal_changeFloatToPreview);

    Q_EMIT frame->getPreviewFrame()->signal_doubleClicked(frame->getPreviewFrame());

    // Queued: after the floating seat's own handling.
    QCOMPARE(docked.count(), 0);
    QTRY_COMPARE(docked.count(), 1);
    QCOMPARE(docked.first().at(0).toString(), QStringLiteral("5"));
    QCOMPARE(m_seats->getActorPreview("5", kCamera), strip);
    QVERIFY(!m_seats->hasFloatPreviews());
}

void tst_ActorsPreviewFrameFloat::allFloatingSeatsGoBack()
{
    for (const char *id : {"5", "6", "7"}) {
        seat(addUser(QString::fromLatin1(id), "student"));
        QVERIFY(m_seats->changePreviewToFloat(QString::fromLatin1(id), kCamera));
    }
    QCOMPARE(m_seats->floating(), 3);
    QSignalSpy docked(m_seats.get(), &ActorsPreviewFrame::signal_changeFloatToPreview);

    m_seats->changeAllFloatToPreview();

    QCOMPARE(docked.count(), 3);
    QCOMPARE(m_seats->floating(), 0);
    QCOMPARE(m_seats->seats().size(), 3);
}

void tst_ActorsPreviewFrameFloat::closedForGoodFreesTheParkedHolder()
{
    QPointer<PreviewVideoHolder> strip = seat(addUser("5", "student"));
    QPointer<FloatPreviewFrame> frame = m_seats->changePreviewToFloat("5", kCamera);

    m_seats->removeFloatActorPreview("5", kCamera);

    QVERIFY(!m_seats->hasFloatPreviews());
    QVERIFY(m_seats->parked().isEmpty());
    QVERIFY(!strip);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frame);
    QVERIFY(!m_players.back()->videoFrame());
}

void tst_ActorsPreviewFrameFloat::refusedWhileSharingTheScreen()
{
    PreviewVideoHolder *strip = seat(addUser("5", "student"));
    m_controller->setScreenSharing(true);
    // The tip, should it show, is answered.
    DialogAnswerer answerer;
    QVERIFY(!m_seats->changePreviewToFloat("5", kCamera));
    QVERIFY(!m_seats->hasFloatPreviews());
    QCOMPARE(m_seats->getActorPreview("5", kCamera), strip);
}

QTEST_MAIN(tst_ActorsPreviewFrameFloat)
#include "tst_actorspreviewframefloat.moc"
