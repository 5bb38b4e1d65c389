#include "clientcontext.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "seatlists.h"
#include "testengine.h"
#include "uisupport.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorssmallclasspreviewframeflexible.h"
#include "view/previewcontainer/previewpagewidget.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewframe.h"

#include <QtTest>

#include <memory>
#include <vector>

using namespace SeatLists;

namespace {

using Params = QMap<QString, QString>;

const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);

// The strip with students standing on stage (their seats float).
class StagedStrip : public ActorsSmallClassPreviewFrameFlexible
{
public:
    void putOnStage(int students)
    {
        for (int i = 0; i < students; ++i)
            floatPreviews.append(new FloatPreviewFrame(this));
    }
};

// The students whose seats are on screen, in list order.
QStringList onScreen(const ActorsSmallClassPreviewFrameFlexible &strip)
{
    QStringList shown;
    for (const StudentFrame *seat : strip.studentSeats()) {
        if (seat->visible && !seat->frame->isHidden())
            shown.append(seat->userId.isEmpty() ? QStringLiteral("-") : seat->userId);
    }
    return shown;
}

} // namespace

/*
 * The teacher's small-class strip without layout operations of its own: the
 * remembered layout and its switch (asked first, refused with the stage
 * full, reported), the seats for every possible student, the five-seat row
 * paging through the students with video with two arrow windows and filler
 * seats, the grid showing every student by id, seats off the page playing
 * only audio, a leaving student keeping the seat, and the sizes the board
 * asks for.
 */
class tst_ActorsSmallClassPreviewFrameFlexible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rememberedLayout_data();
    void rememberedLayout();
    void switchAsksFirstAndIsRemembered();
    void gridGoesBackOnlyWithRoomOnStage_data();
    void gridGoesBackOnlyWithRoomOnStage();
    void seatsForEveryPossibleStudent();
    void fiveSeatRowPagesStudentsWithVideo();
    void gridShowsEveryStudentById();
    void leavingStudentKeepsTheSeat();
    void studentWithoutRosterSeatTakesAFreeOne();
    void seatSizesFollowTheBoard();
    void stageHoldsEightStudents();

private:
    void makeRoster(const QStringList &students);
    void seat(const QString &userId);
    TestPlayerAdapter *playerOf(const QString &userId) const;

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_teacher;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<StagedStrip> m_strip;
    std::vector<std::unique_ptr<TestPlayerAdapter>> m_players;
    std::vector<std::unique_ptr<User>> m_strangers;
};

void tst_ActorsSmallClassPreviewFrameFlexible::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_ActorsSmallClassPreviewFrameFlexible::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = AppModeSmallClass;
    m_teacher = std::make_unique<User>(R"({"id":"t1","name":"Teacher","type":"teacher"})");
    m_context->currentUser = m_teacher.get();
    m_context->currentClass = new ClassEntry(R"({"id":"C"})");
    m_context->currentClass->status = 2;
    m_window = std::make_unique<MainWindow>(); // the arrows' and dialogs' parent
    m_strip = std::make_unique<StagedStrip>();
}

void tst_ActorsSmallClassPreviewFrameFlexible::cleanup()
{
    m_strip.reset();
    m_window.reset();
    m_players.clear();
    m_strangers.clear();
    UserManager::soleInstance->reset();
    UserManager::soleInstance->setStudents({}, UserManager::OrderAsGiven);
    delete std::exchange(m_context->currentClass, nullptr);
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

void tst_ActorsSmallClassPreviewFrameFlexible::makeRoster(const QStringList &students)
{
    UserManager::soleInstance->setStudents(roster(students), UserManager::OrderAsGiven);
    m_strip->setup();
    m_strip->setStudents(UserManager::soleInstance->getStudents());
}

void tst_ActorsSmallClassPreviewFrameFlexible::seat(const QString &userId)
{
    const User *student = UserManager::soleInstance->getStudent(userId);
    if (!student) {
        m_strangers.push_back(std::make_unique<User>(
                QStringLiteral(R"({"id":"%1","name":"Guest %1","type":"student"})").arg(userId)));
        student = m_strangers.back().get();
    }
    m_players.push_back(std::make_unique<TestPlayerAdapter>(kCamera));
    QVERIFY(m_strip->addActorPreview(student, m_players.back().get(), VideoSourcePlayer, kCamera));
}

TestPlayerAdapter *tst_ActorsSmallClassPreviewFrameFlexible::playerOf(const QString &userId) const
{
    const PreviewVideoHolder *holder = m_strip->getActorPreview(userId);
    return holder ? dynamic_cast<TestPlayerAdapter *>(holder->getStream()) : nullptr;
}

void tst_ActorsSmallClassPreviewFrameFlexible::rememberedLayout_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("fiveSeats");
    QTest::newRow("first class") << QString() << true;
    QTest::newRow("grid") << "0" << false;
    QTest::newRow("row") << "1" << true;
    QTest::newRow("anything else") << "abc" << true;
}

void tst_ActorsSmallClassPreviewFrameFlexible::rememberedLayout()
{
    QFETCH(QString, stored);
    QFETCH(bool, fiveSeats);
    if (!stored.isNull())
        m_context->localData.insert(QStringLiteral("smallClassLayout"), stored);

    m_strip->setup();

    QCOMPARE(m_strip->is5SeatsLayout(), fiveSeats);
    QCOMPARE(m_strip->getSpacing(), fiveSeats ? 10 : 4);
    QCOMPARE(m_strip->getEasylayoutStudentNum(), 6);
    QCOMPARE(m_strip->getExtSpacing(), 0);
}

void tst_ActorsSmallClassPreviewFrameFlexible::switchAsksFirstAndIsRemembered()
{
    m_strip->setup();
    m_strip->setup(); // listens once
    ReportRecorder reports;
    DialogAnswerer declines(DialogAnswerer::pressButton(QStringLiteral("cancelButton")));

    Q_EMIT NotificationCenter::instance()->signal_switchLayout();
    QCOMPARE(declines.texts(),
             QStringList{"The layout of 16 students consume more resource, confirm change?"});
    QVERIFY(m_strip->is5SeatsLayout());
    QVERIFY(reports.arguments(QStringLiteral("ReportUserOptWithParas")).isEmpty());

    declines.setAnswer(DialogAnswerer::pressButton(QStringLiteral("okButton")));
    Q_EMIT NotificationCenter::instance()->signal_switchLayout();
    QVERIFY(!m_strip->is5SeatsLayout());
    QCOMPARE(m_context->localData.value(QStringLiteral("smallClassLayout")), QStringLiteral("0"));

    // Back to the row: no question.
    Q_EMIT NotificationCenter::instance()->signal_switchLayout();
    QVERIFY(m_strip->is5SeatsLayout());
    QCOMPARE(declines.count(), 2);
    QCOMPARE(m_context->localData.value(QStringLiteral("smallClassLayout")), QStringLiteral("1"));

    const QList<QVariantList> calls = reports.arguments(QStringLiteral("ReportUserOptWithParas"));
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).value(3).value<Params>(), (Params{{"tolayout", "16"}}));
    QCOMPARE(calls.at(1).value(3).value<Params>(), (Params{{"tolayout", "5"}}));
    QCOMPARE(calls.at(1).mid(0, 3), (QVariantList{"common", "54", "layout_change"}));
    QCOMPARE(calls.at(1).mid(4), (QVariantList{"teacher_layout_change_16_5", 0}));
}

void tst_ActorsSmallClassPreviewFrameFlexible::gridGoesBackOnlyWithRoomOnStage_data()
{
    QTest::addColumn<int>("onStage");
    QTest::addColumn<bool>("switched");
    QTest::newRow("four on stage") << 4 << true;
    QTest::newRow("five on stage") << 5 << false;
}

void tst_ActorsSmallClassPreviewFrameFlexible::gridGoesBackOnlyWithRoomOnStage()
{
    QFETCH(int, onStage);
    QFETCH(bool, switched);
    m_context->localData.insert(QStringLiteral("smallClassLayout"), QStringLiteral("0"));
    m_strip->setup();
    m_strip->putOnStage(onStage);
    DialogAnswerer answerer;

    m_strip->onChangeLayoutClick();

    QCOMPARE(m_strip->is5SeatsLayout(), switched);
    QCOMPARE(answerer.texts(),
             switched ? QStringList()
                      : QStringList{"There are currently more than 5 people on the podium and "
                                    "cannot be switched to a 6-person layout"});
}

void tst_ActorsSmallClassPreviewFrameFlexible::seatsForEveryPossibleStudent()
{
    ReportRecorder reports;
    makeRoster(ids(0, 3));

    QCOMPARE(m_strip->studentSeats().size(), m_context->getSmallClassMaxStudentNumber());
    QCOMPARE(m_strip->fillerSeats().size(), 5);
    QVERIFY(m_strip->teacherSeat());
    // Roster students stay absent until their streams come.
    for (const StudentFrame *seat : m_strip->studentSeats())
        QCOMPARE(seat->state, int(StudentFrame::State_Absent));
    QCOMPARE(onScreen(*m_strip), QStringList());
    // The first application of the layout is reported.
    const QList<QVariantList> calls = reports.arguments(QStringLiteral("ReportUserOptWithParas"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().value(3).value<Params>(), (Params{{"tolayout", "5"}}));

    // A second roster starts over.
    makeRoster(ids(0, 2));
    const auto assigned = std::count_if(m_strip->studentSeats().cbegin(),
                                        m_strip->studentSeats().cend(),
                                        [](const StudentFrame *seat) { return seat->assigned; });
    QCOMPARE(int(assigned), 2);
}

void tst_ActorsSmallClassPreviewFrameFlexible::fiveSeatRowPagesStudentsWithVideo()
{
    makeRoster(ids(0, 7));
    m_strip->show(); // the arrows stand beside seats on screen
    for (const QString &id : ids(0, 7))
        seat(id);
    PreviewPageWidget *previous = m_strip->previousPageButton();
    PreviewPageWidget *next = m_strip->nextPageButton();

    QCOMPARE(onScreen(*m_strip), ids(0, 6));
    QCOMPARE(shown(m_strip->fillerSeats()), 0);
    QTRY_VERIFY(!next->isHidden());
    QVERIFY(previous->isHidden());
    for (int i = 0; i < 7; ++i) {
        bool audio = false;
        bool video = false;
        playerOf(QString::number(100 + i))->evaluatePlayingStream(audio, video);
        QVERIFY(audio);
        QCOMPARE(video, i < 6);
    }

    m_strip->onNextPreviewPageClick();
    QCOMPARE(onScreen(*m_strip), ids(6, 1));
    QCOMPARE(shown(m_strip->fillerSeats()), 5);
    QTRY_VERIFY(!previous->isHidden());
    QVERIFY(next->isHidden());

    m_strip->onPrePreviewPageClick();
    QCOMPARE(m_strip->pageStart(), 0);
    QCOMPARE(onScreen(*m_strip), ids(0, 6));
    // The first page has no previous one.
    m_strip->onPrePreviewPageClick();
    QCOMPARE(m_strip->pageStart(), 0);
}

void tst_ActorsSmallClassPreviewFrameFlexible::gridShowsEveryStudentById()
{
    // Given out of order; "1000" sorts before "101" as text.
    makeRoster({"102", "1000", "101"});
    m_strip->changeSeatlayout(true);

    QVERIFY(!m_strip->is5SeatsLayout());
    QStringList order;
    for (const StudentFrame *seat : m_strip->studentSeats().mid(0, 4))
        order.append(seat->userId);
    QCOMPARE(order, (QStringList{"1000", "101", "102", ""}));
    seat("101");
    // Every seat is on screen, with or without a student or video; no pages.
    QTRY_COMPARE(onScreen(*m_strip).size(), m_strip->studentSeats().size());
    QVERIFY(m_strip->previousPageButton()->isHidden());
    QVERIFY(m_strip->nextPageButton()->isHidden());
    bool audio = false;
    bool video = false;
    playerOf("101")->evaluatePlayingStream(audio, video);
    QVERIFY(audio && video);
}

void tst_ActorsSmallClassPreviewFrameFlexible::leavingStudentKeepsTheSeat()
{
    makeRoster(ids(0, 3));
    for (const QString &id : ids(0, 3))
        seat(id);
    const StudentFrame *before = m_strip->studentSeats().at(1);
    QCOMPARE(before->userId, QStringLiteral("101"));

    m_strip->removeActorPreview("101", kCamera);

    QCOMPARE(before->state, int(StudentFrame::State_Absent));
    QVERIFY(before->assigned);
    QCOMPARE(onScreen(*m_strip), (QStringList{"100", "102"}));
    // The same student comes back to the same seat.
    seat("101");
    QCOMPARE(before->state, int(StudentFrame::State_Seated));
    QCOMPARE(m_strip->getActorPreview("101")->getVideoFrame(), before->frame);
    QCOMPARE(onScreen(*m_strip).size(), 3);
}

void tst_ActorsSmallClassPreviewFrameFlexible::studentWithoutRosterSeatTakesAFreeOne()
{
    const int max = m_context->getSmallClassMaxStudentNumber();
    makeRoster(ids(0, max - 1));

    seat("guest");
    const PreviewVideoHolder *guest = m_strip->getActorPreview("guest");
    QVERIFY(guest);
    QVERIFY(UserManager::soleInstance->getStudent("guest"));
    // Every seat is in use now: one more finds none.
    m_players.push_back(std::make_unique<TestPlayerAdapter>(kCamera));
    User another(R"({"id":"another","name":"Another","type":"student"})");
    QVERIFY(!m_strip->addActorPreview(
            &another, m_players.back().get(), VideoSourcePlayer, kCamera));
    // A guest who leaves keeps the seat given once.
    m_strip->removeActorPreview("guest", kCamera);
    QVERIFY(!m_strip->addActorPreview(
            &another, m_players.back().get(), VideoSourcePlayer, kCamera));
}

void tst_ActorsSmallClassPreviewFrameFlexible::seatSizesFollowTheBoard()
{
    makeRoster(ids(0, 2));
    m_strip->setFrameSize(117);
    QCOMPARE(m_strip->teacherSeat()->size(), QSize(208, 117));
    QCOMPARE(m_strip->studentSeats().first()->frame->size(), QSize(208, 117));

    m_strip->changeSeatlayout(true);
    m_strip->setFrameSize(162);
    QCOMPARE(m_strip->teacherSeat()->size(), QSize(288, 162));
    QCOMPARE(m_strip->studentSeats().first()->frame->size(), QSize(140, 79));
}

void tst_ActorsSmallClassPreviewFrameFlexible::stageHoldsEightStudents()
{
    m_strip->setup();
    User student(R"({"id":"s9","name":"Ninth","type":"student"})");
    m_strip->putOnStage(7);
    QVERIFY(m_strip->upToPlatformOK(&student, true));
    m_strip->putOnStage(1);
    QVERIFY(!m_strip->upToPlatformOK(&student, true));
    QVERIFY(m_strip->upToPlatformOK(m_teacher.get(), true));
}

QTEST_MAIN(tst_ActorsSmallClassPreviewFrameFlexible)
#include "tst_actorssmallclasspreviewframeflexible.moc"
