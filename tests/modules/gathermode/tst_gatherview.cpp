#include "classtoolroom.h"
#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "logcapture.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/gathermode/gathermusicplayer.h"
#include "modules/gathermode/gathermusicplayview.h"
#include "modules/gathermode/gatherview.h"
#include "modules/gathermode/songlineview.h"
#include "testengine.h"
#include "uisupport.h"
#include "view/classroompage/classroomexecutivecenter.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/rewardpopviewright.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewseatstatusframe.h"
#include "view/previewframe/videoholder.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);

} // namespace

/*
 * The gather view on its own: its seats at a scale, the teacher's controls,
 * and how it lays real floating seats (windows of their own) over its seats
 * and refuses what it cannot place.
 */
class tst_GatherView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void layoutAtScale_data();
    void layoutAtScale();
    void muteAllButtonFollowsTheController();
    void placesFloatingSeatsOverTheirSeats();
    void refusesWhatItCannotPlace_data();
    void refusesWhatItCannotPlace();
    void participantsLeaving();
    void refreshMovesOnlySeatsOfAnotherSize();
    void seatNameLine();
    void stopWithoutSeatContainerKeepsThePlacements();

private:
    GatherView *makeView(float scale = 1.0f);
    // A floating seat showing the camera of a new user.
    FloatPreviewFrame *floatingSeat(const QString &id, const QString &type);
    // The seat's place on the screen, where its floating seat must lie;
    // the floating seat keeps to 16:9 (the teacher's seat is not quite).
    static QRect screenRect(const QWidget *seat);

    std::unique_ptr<ClassToolRoom> m_room;
    std::unique_ptr<QWidget> m_host;
    std::vector<std::unique_ptr<TestPlayerAdapter>> m_players;
    std::vector<std::unique_ptr<PreviewVideoHolder>> m_holders;
    std::vector<std::unique_ptr<FloatPreviewFrame>> m_frames;
};

void tst_GatherView::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_GatherView::init()
{
    m_room = std::make_unique<ClassToolRoom>();
    m_host = std::make_unique<QWidget>();
    m_host->resize(2100, 1100);
    m_host->show();
}

void tst_GatherView::cleanup()
{
    m_frames.clear();
    m_holders.clear();
    m_players.clear();
    m_host.reset();
    m_room.reset();
    UserManager::soleInstance->reset();
}

GatherView *tst_GatherView::makeView(float scale)
{
    auto *view = new GatherView(m_host.get());
    view->setScaleFactor(scale);
    view->setup(QPointer<GatherMusicPlayer>(), {});
    view->setFixedSize(int(1366 * scale), int(724 * scale));
    QCoreApplication::processEvents();
    return view;
}

FloatPreviewFrame *tst_GatherView::floatingSeat(const QString &id, const QString &type)
{
    User *user = UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"%1","name":"Name %1","type":"%2"})").arg(id, type));
    m_players.push_back(std::make_unique<TestPlayerAdapter>(kCamera));
    m_holders.push_back(std::make_unique<PreviewVideoHolder>(
            user, VideoSourcePlayer, m_players.back().get(), nullptr, kCamera, false));
    m_frames.push_back(std::make_unique<FloatPreviewFrame>(m_host.get()));
    FloatPreviewFrame *frame = m_frames.back().get();
    frame->setUsedByGather();
    frame->setBorder(0);
    frame->setScale(16, 9);
    frame->attachPreview(m_holders.back().get());
    frame->setGeometry(0, 0, 40, 30);
    return frame;
}

QRect tst_GatherView::screenRect(const QWidget *seat)
{
    return QRect(seat->mapToGlobal(QPoint(0, 0)), QSize(seat->width(), seat->width() * 9 / 16));
}

void tst_GatherView::layoutAtScale_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<float>("scale");
    QTest::addColumn<QSize>("studentSeat");
    QTest::addColumn<QSize>("teacherSeat");
    QTest::addColumn<int>("teacherRow");
    QTest::addColumn<bool>("controls");

    QTest::newRow("teacher at 1.0")
            << "teacher" << 1.0f << QSize(160, 90) << QSize(220, 125) << 127 << true;
    // Lengths are truncated, the teacher row's frame adds twice the scale.
    QTest::newRow("teacher at 1.5")
            << "teacher" << 1.5f << QSize(240, 135) << QSize(330, 187) << 190 << true;
    QTest::newRow("student at 1.0")
            << "student" << 1.0f << QSize(160, 90) << QSize(220, 125) << 127 << false;
}

void tst_GatherView::layoutAtScale()
{
    QFETCH(QString, role);
    QFETCH(float, scale);
    QFETCH(bool, controls);
    m_room->becomeUser(role == "teacher" ? ClassToolRoom::teacherId : "2002", role);

    GatherView *view = makeView(scale);

    QCOMPARE(view->objectName(), QStringLiteral("gatherFrame"));
    QVERIFY(view->isVisible());
    for (int row = 0; row < GatherView::rowCount; ++row)
        for (int column = 0; column < GatherView::columnCount; ++column)
            QTEST(view->studentSeat(row, column)->size(), "studentSeat");
    QVERIFY(!view->studentSeat(5, 0));
    QVERIFY(!view->studentSeat(0, 6));
    QTEST(view->teacherSeat()->size(), "teacherSeat");
    QTEST(view->findChild<QFrame *>("teacherposframe")->height(), "teacherRow");
    // Seats of a row stand 4s apart.
    QCOMPARE(view->studentSeat(0, 1)->x() - view->studentSeat(0, 0)->geometry().right() - 1,
             int(4 * scale));

    QCOMPARE(view->musicView() != nullptr, controls);
    QCOMPARE(view->muteAllButton() != nullptr, controls);
    QCOMPARE(view->stopButton() != nullptr, controls);
    QCOMPARE(view->findChild<QFrame *>("mRightTopBtnFrame") != nullptr, controls);
    if (!controls)
        return;
    QCOMPARE(view->muteAllButton()->text(), QStringLiteral("Mute All"));
    QCOMPARE(view->muteAllButton()->size(), QSize(116, 36));
    QCOMPARE(view->stopButton()->text(), QStringLiteral("Close"));
    QVERIFY(view->stopButton()->styleSheet().contains(
            QStringLiteral("border-radius:%1px").arg(QString::number(18 * scale, 'g', 6))));
    // The class has no music list: the three built-in tracks.
    QCOMPARE(view->musicView()->findChildren<SongLineView *>().size(), 3);
    QCOMPARE(view->musicView()->pos(), QPoint(int(20 * scale), int(32 * scale)));
    const QFrame *corner = view->findChild<QFrame *>("mRightTopBtnFrame");
    QCOMPARE(corner->width(), 2 * 116 + int(20 * scale) + 2);
    QCOMPARE(corner->pos(),
             QPoint(int(view->width() - corner->width() - 20 * scale), int(36 * scale)));

    QSignalSpy stop(view, &GatherView::signal_gatherStop);
    view->stopButton()->click();
    QCOMPARE(stop.count(), 1);
}

void tst_GatherView::muteAllButtonFollowsTheController()
{
    GatherView *view = makeView();
    // The context owns its controller.
    auto *controller = new TeacherClassController;
    m_room->context()->classController = controller;

    controller->setAllAudioMuted(true);
    Q_EMIT ClassRoomExecutiveCenter::instance()->signal_toggleMuteAllAudioEnd();
    QCOMPARE(view->muteAllButton()->text(), QStringLiteral("Unmute All"));

    // The button itself asks the centre, which flips the teacher's flag.
    view->muteAllButton()->click();
    QVERIFY(!controller->isAllAudioMuted());
    QCOMPARE(view->muteAllButton()->text(), QStringLiteral("Mute All"));
    QCOMPARE(view->muteAllButton()->iconSize(), QSize(16, 16));
}

void tst_GatherView::placesFloatingSeatsOverTheirSeats()
{
    GatherView *view = makeView();
    FloatPreviewFrame *teacher = floatingSeat(ClassToolRoom::teacherId, "teacher");
    FloatPreviewFrame *first = floatingSeat("2002", "student");
    FloatPreviewFrame *second = floatingSeat("2003", "student");

    view->addTeacherPreview(teacher);
    view->addStudentPreview(1, 2, first);
    view->addStudentPreview(4, 5, second);

    QCOMPARE(teacher->geometry(), screenRect(view->teacherSeat()));
    QCOMPARE(view->teacherSeat()->name(), QStringLiteral("Name 1001"));
    QCOMPARE(first->geometry(), screenRect(view->studentSeat(1, 2)));
    QCOMPARE(second->geometry(), screenRect(view->studentSeat(4, 5)));
    QCOMPARE(view->studentSeat(1, 2)->name(), QStringLiteral("Name 2002"));
    QCOMPARE(view->getBuddyRect(view->studentSeat(0, 0)),
             QRect(view->studentSeat(0, 0)->mapTo(view, QPoint()), QSize(160, 90)));

    // The same student again: only the newest place holds, the earlier seat
    // keeps the name it was given.
    view->addStudentPreview(2, 0, first);
    QCOMPARE(view->studentPreviews().size(), 2);
    QCOMPARE(view->studentPreviews().value("2002").row, 2);
    QCOMPARE(first->geometry(), screenRect(view->studentSeat(2, 0)));
    QCOMPARE(view->studentSeat(1, 2)->name(), QStringLiteral("Name 2002"));
}

void tst_GatherView::refusesWhatItCannotPlace_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("log");

    QTest::newRow("row 5") << "student" << 5 << 0
                           << "addStudentPreview:rowIndex or clouIndex is invalid";
    QTest::newRow("column 6") << "student" << 0 << 6
                              << "addStudentPreview:rowIndex or clouIndex is invalid";
    QTest::newRow("student without video")
            << "empty" << 0 << 0 << "addStudentPreview:but preview is invalid";
    QTest::newRow("teacher seat for a student")
            << "teacher" << 0 << 0 << "addTeacherPreview:but preview is not teacher";
    QTest::newRow("teacher seat without video")
            << "emptyteacher" << 0 << 0 << "addTeacherPreview:but preview is invalid";
}

void tst_GatherView::refusesWhatItCannotPlace()
{
    QFETCH(QString, what);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, log);
    GatherView *view = makeView();
    FloatPreviewFrame *seat = floatingSeat("2002", "student");
    const QRect before = seat->geometry();
    if (what.startsWith("empty"))
        seat->detachPreview();
    LogCapture logs;

    if (what == "student" || what == "empty")
        view->addStudentPreview(row, column, seat);
    else
        view->addTeacherPreview(seat);

    QVERIFY2(logs.contains("error:Gather::GatherView::" + log),
             qPrintable(logs.messages().join('\n')));
    QCOMPARE(seat->geometry(), before);
    QVERIFY(view->studentPreviews().isEmpty());
    QVERIFY(!view->teacherPreview());
}

void tst_GatherView::participantsLeaving()
{
    GatherView *view = makeView();
    view->addTeacherPreview(floatingSeat(ClassToolRoom::teacherId, "teacher"));
    view->addStudentPreview(0, 3, floatingSeat("2002", "student"));
    const GatherSeatStatusFrame *status = view->studentSeat(0, 3)->statusFrame();

    view->removeStudentPreview("2999");
    QCOMPARE(view->studentPreviews().size(), 1);
    QCOMPARE(status->getUserStatus(), int(PreviewSeatStatusFrame::UserStatus_EmptySeat));

    view->removeStudentPreview("2002");
    QVERIFY(view->studentPreviews().isEmpty());
    QCOMPARE(status->getUserStatus(), int(PreviewSeatStatusFrame::UserStatus_Left));
    QCOMPARE(status->currentText(), UISettings::soleInstance()->getString("studentLeaveClassroom"));

    view->removeTeacherPreview();
    QVERIFY(!view->teacherPreview());
    QCOMPARE(view->teacherSeat()->statusFrame()->currentText(),
             UISettings::soleInstance()->getString("teacherLeaveClassroom"));

    // A place shown without video: a name and the empty look again.
    view->updateSeatView(0, 3, "Named", 1);
    QCOMPARE(status->getUserStatus(), int(PreviewSeatStatusFrame::UserStatus_Left));
    view->updateSeatView(0, 3, "Named", 3);
    QCOMPARE(status->getUserStatus(), int(PreviewSeatStatusFrame::UserStatus_EmptySeat));
    QCOMPARE(view->studentSeat(0, 3)->name(), QStringLiteral("Named"));
}

void tst_GatherView::refreshMovesOnlySeatsOfAnotherSize()
{
    GatherView *view = makeView();
    FloatPreviewFrame *teacher = floatingSeat(ClassToolRoom::teacherId, "teacher");
    FloatPreviewFrame *moved = floatingSeat("2002", "student");
    FloatPreviewFrame *resized = floatingSeat("2003", "student");
    view->addTeacherPreview(teacher);
    view->addStudentPreview(0, 0, moved);
    view->addStudentPreview(0, 1, resized);
    const QRect teacherPlace = teacher->geometry();
    const QRect movedPlace = moved->geometry();

    // Off their places, two only moved, one resized.
    teacher->setGeometry(teacherPlace.translated(30, 0));
    moved->setGeometry(movedPlace.translated(50, 50));
    resized->setGeometry(QRect(resized->pos(), QSize(100, 60)));
    view->refreshView();

    QCOMPARE(teacher->geometry(), teacherPlace.translated(30, 0));
    QCOMPARE(moved->geometry(), movedPlace.translated(50, 50));
    QCOMPARE(resized->geometry(), screenRect(view->studentSeat(0, 1)));

    // A resize of the view puts every floating seat back.
    view->setFixedSize(1300, 700);
    QCoreApplication::processEvents();
    QCOMPARE(teacher->geometry(), screenRect(view->teacherSeat()));
    QCOMPARE(moved->geometry(), screenRect(view->studentSeat(0, 0)));
    QCOMPARE(resized->geometry(), screenRect(view->studentSeat(0, 1)));
}

void tst_GatherView::seatNameLine()
{
    GatherSeatView seat;
    seat.setName("Before");
    seat.setUp(160, 90);
    QCOMPARE(seat.nameLabel()->text(), QStringLiteral("Before"));
    QVERIFY(seat.nameLabel()->isHidden());
    QCOMPARE(seat.nameLabel()->geometry(), QRect(6, 90 - 20 - 2, 155, 20));

    seat.setName("A student whose name is far too long for the seat");
    QVERIFY(!seat.nameLabel()->isHidden());
    QVERIFY(seat.nameLabel()->text().endsWith(QChar(0x2026)));

    seat.setName(QString());
    QVERIFY(seat.nameLabel()->text().isEmpty());
    QVERIFY(seat.nameLabel()->isHidden());
}

void tst_GatherView::stopWithoutSeatContainerKeepsThePlacements()
{
    GatherView *view = makeView();
    view->addTeacherPreview(floatingSeat(ClassToolRoom::teacherId, "teacher"));
    view->addStudentPreview(0, 0, floatingSeat("2002", "student"));
    LogCapture logs;

    view->stopGatherPreview();

    QVERIFY(logs.contains("Gather::GatherView::stopGatherPreview:actorsPreview is null"));
    QVERIFY(view->teacherPreview());
    QCOMPARE(view->studentPreviews().size(), 1);
}

QTEST_MAIN(tst_GatherView)
#include "tst_gatherview.moc"
