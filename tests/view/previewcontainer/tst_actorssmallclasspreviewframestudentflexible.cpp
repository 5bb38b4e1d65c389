#include "clientcontext.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "seatlists.h"
#include "testengine.h"
#include "view/previewcontainer/actorssmallclasspreviewframestudentflexible.h"
#include "view/previewcontainer/previewpageframe.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewframe.h"

#include <QPushButton>
#include <QtTest>

#include <memory>
#include <vector>

using namespace SeatLists;

namespace {

const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);
const QString kSelf = QStringLiteral("100");

// The row with classmates whose video the teacher put in the core video
// (on stage without a floating seat of this client).
class StagedRow : public ActorsSmallClassPreviewFrameStudentFlexible
{
public:
    void putOnStage(const QString &userId) { changePreviewToCoreVideo(getActorPreview(userId)); }
};

// The classmates (not the own seat) on screen, in list order.
QStringList classmatesOnScreen(const ActorsSmallClassPreviewFrameStudentFlexible &row)
{
    QStringList shown;
    for (const StudentFrame *seat : row.studentSeats()) {
        if (seat->frame != row.ownSeat() && !seat->frame->isHidden())
            shown.append(seat->userId);
    }
    return shown;
}

bool arrowEnabled(const PreviewPageFrame *frame, const char *name)
{
    const auto *arrow = frame->findChild<QPushButton *>(QLatin1String(name));
    return arrow && arrow->isEnabled();
}

// Clicks a page arrow once paging enabled it.
bool turnPage(const PreviewPageFrame *frame, const char *name)
{
    auto *arrow = frame->findChild<QPushButton *>(QLatin1String(name));
    if (!arrow || !QTest::qWaitFor([arrow] { return arrow->isEnabled(); }))
        return false;
    arrow->click();
    return true;
}

} // namespace

/*
 * The row a student sees in a small class: the own seat first and apart, a
 * page of at most five classmates with video (more beside an own seat on
 * stage), classmates on stage before the others, the page arrows, filler
 * seats, classmates off the page heard but not watched, a student without a
 * roster seat given one for the time of the stream, the experience lesson's
 * page and the roll call bringing the pick on screen.
 */
class tst_ActorsSmallClassPreviewFrameStudentFlexible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void ownSeatStandsFirst();
    void pageStartsAfterTheOwnSeat_data();
    void pageStartsAfterTheOwnSeat();
    void fiveClassmatesAPage();
    void fullStageHidesTheRest();
    void ownSeatOnStageLeavesRoomForFive();
    void studentWithoutRosterSeatGivesItBack();
    void removedClassmateBeforeThePageKeepsThePage();
    void rollCallBringsThePickOnScreen();
    void seatSizesFollowTheBoard();

private:
    void makeRoster(int students);
    void seat(const QString &userId);
    bool watched(const QString &userId) const;

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_self;
    std::unique_ptr<StagedRow> m_row;
    std::vector<std::unique_ptr<TestPlayerAdapter>> m_players;
    std::vector<std::unique_ptr<User>> m_strangers;
};

void tst_ActorsSmallClassPreviewFrameStudentFlexible::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = AppModeSmallClass;
    m_self = std::make_unique<User>(
            QStringLiteral(R"({"id":"%1","name":"Me","type":"student"})").arg(kSelf));
    m_context->currentUser = m_self.get();
    m_context->currentClass = new ClassEntry(R"({"id":"C"})");
    m_context->currentClass->status = 2;
    m_row = std::make_unique<StagedRow>();
    m_row->setup();
}

void tst_ActorsSmallClassPreviewFrameStudentFlexible::cleanup()
{
    m_row.reset();
    m_players.clear();
    m_strangers.clear();
    UserManager::soleInstance->reset();
    UserManager::soleInstance->setStudents({}, UserManager::OrderAsGiven);
    delete std::exchange(m_context->currentClass, nullptr);
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

void tst_ActorsSmallClassPreviewFrameStudentFlexible::makeRoster(int students)
{
    UserManager::soleInstance->setStudents(roster(ids(0, students)), UserManager::OrderAsGiven);
    m_row->setStudents(UserManager::soleInstance->getStudents());
}

void tst_ActorsSmallClassPreviewFrameStudentFlexible::seat(const QString &userId)
{
    const User *student = UserManager::soleInstance->getStudent(userId);
    if (!student) {
        m_strangers.push_back(std::make_unique<User>(
                QStringLiteral(R"({"id":"%1","name":"Guest","type":"student"})").arg(userId)));
        student = m_strangers.back().get();
    }
    m_players.push_back(std::make_unique<TestPlayerAdapter>(kCamera));
    QVERIFY(m_row->addActorPreview(student, m_players.back().get(), VideoSourcePlayer, kCamera));
}

bool tst_ActorsSmallClassPreviewFrameStudentFlexible::watched(const QString &userId) const
{
    const PreviewVideoHolder *holder = m_row->getActorPreview(userId);
    const auto *player = holder ? dynamic_cast<TestPlayerAdapter *>(holder->getStream()) : nullptr;
    bool audio = false;
    bool video = false;
    if (player)
        player->evaluatePlayingStream(audio, video);
    return audio && video;
}

void tst_ActorsSmallClassPreviewFrameStudentFlexible::ownSeatStandsFirst()
{
    makeRoster(4);
    QCOMPARE(m_row->studentSeats().size(), m_context->getSmallClassMaxStudentNumber());
    QCOMPARE(m_row->fillerSeats().size(), 5);
    QVERIFY(m_row->ownSeat());
    QCOMPARE(m_row->studentSeats().at(0)->frame, m_row->ownSeat());

    // The own stream and two classmates: the own seat stays first and apart.
    for (const QString &id : {QString("102"), kSelf, QString("101")})
        seat(id);
    QCOMPARE(m_row->studentSeats().at(0)->userId, kSelf);
    QVERIFY(!m_row->ownSeat()->isHidden());
    QCOMPARE(classmatesOnScreen(*m_row), (QStringList{"102", "101"}));
    // Absent classmates are not shown.
    QVERIFY(!classmatesOnScreen(*m_row).contains("103"));
}

void tst_ActorsSmallClassPreviewFrameStudentFlexible::pageStartsAfterTheOwnSeat_data()
{
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<int>("start");
    QTest::newRow("a lesson") << 0 << 1;
    QTest::newRow("an experience lesson") << 2 << 0;
}

void tst_ActorsSmallClassPreviewFrameStudentFlexible::pageStartsAfterTheOwnSeat()
{
    QFETCH(int, lessonType);
    QFETCH(int, start);
    m_context->currentClass->lessonType = lessonType;
    makeRoster(6);
    for (const QString &id : ids(0, 6))
        seat(id);

    QCOMPARE(m_row->pageStart(), start);
    QCOMPARE(classmatesOnScreen(*m_row), ids(1, 5));
    QCOMPARE(shown(m_row->fillerSeats()), 0);
    QTRY_VERIFY(m_row->pageFrame()->isHidden());
}

void tst_ActorsSmallClassPreviewFrameStudentFlexible::fiveClassmatesAPage()
{
    makeRoster(8);
    for (const QString &id : ids(0, 8))
        seat(id);
    PreviewPageFrame *pages = m_row->pageFrame();

    QCOMPARE(classmatesOnScreen(*m_row), ids(1, 5));
    QTRY_VERIFY(!pages->isHidden());
    QVERIFY(!arrowEnabled(pages, "PageLeftButton"));
    QVERIFY(arrowEnabled(pages, "PageRightButton"));
    for (int i = 1; i < 8; ++i)
        QCOMPARE(watched(QString::number(100 + i)), i < 6);

    QVERIFY(turnPage(pages, "PageRightButton"));
    QCOMPARE(classmatesOnScreen(*m_row), ids(6, 2));
    QCOMPARE(shown(m_row->fillerSeats()), 3);
    QTRY_VERIFY(arrowEnabled(pages, "PageLeftButton"));
    QVERIFY(!arrowEnabled(pages, "PageRightButton"));

    QVERIFY(turnPage(pages, "PageLeftButton"));
    QCOMPARE(classmatesOnScreen(*m_row), ids(1, 5));
    QCOMPARE(shown(m_row->fillerSeats()), 0);
}

void tst_ActorsSmallClassPreviewFrameStudentFlexible::fullStageHidesTheRest()
{
    makeRoster(9);
    for (const QString &id : ids(0, 9))
        seat(id);
    for (const QString &id : ids(1, 6))
        m_row->putOnStage(id);

    // The own seat and five classmates on stage; the sixth and the seated
    // ones are hidden and heard only.
    QCOMPARE(classmatesOnScreen(*m_row), ids(1, 5));
    QVERIFY(!m_row->ownSeat()->isHidden());
    QVERIFY(!watched("106"));
    QVERIFY(!watched("107"));
    QVERIFY(!watched("108"));
    QTRY_VERIFY(m_row->pageFrame()->isHidden());
}

void tst_ActorsSmallClassPreviewFrameStudentFlexible::ownSeatOnStageLeavesRoomForFive()
{
    makeRoster(8);
    for (const QString &id : ids(0, 8))
        seat(id);
    m_row->putOnStage(kSelf);

    QCOMPARE(classmatesOnScreen(*m_row), ids(1, 5));
    QVERIFY(!m_row->ownSeat()->isHidden());
}

void tst_ActorsSmallClassPreviewFrameStudentFlexible::studentWithoutRosterSeatGivesItBack()
{
    makeRoster(2);
    seat("guest");
    const PreviewVideoHolder *guest = m_row->getActorPreview("guest");
    QVERIFY(guest);
    const StudentFrame *taken
            = m_row->studentSeats().at(std::find_if(m_row->studentSeats().cbegin(),
                                                    m_row->studentSeats().cend(),
                                                    [guest](const StudentFrame *s) {
                                                        return s->frame == guest->getVideoFrame();
                                                    })
                                       - m_row->studentSeats().cbegin());
    QVERIFY(taken->assigned);
    QSignalSpy removed(m_row.get(), &ActorsPreviewFrame::signal_previewRemoved);

    m_row->removeActorPreview("guest", kCamera);

    QVERIFY(!m_row->getActorPreview("guest"));
    QVERIFY(!taken->assigned);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().value(0).toString(), QStringLiteral("guest"));
}

void tst_ActorsSmallClassPreviewFrameStudentFlexible::removedClassmateBeforeThePageKeepsThePage()
{
    makeRoster(9);
    for (const QString &id : ids(0, 9))
        seat(id);
    QVERIFY(turnPage(m_row->pageFrame(), "PageRightButton"));
    const QStringList page = classmatesOnScreen(*m_row);
    QCOMPARE(page, ids(6, 3));

    m_row->removeActorPreview("102", kCamera);

    QCOMPARE(classmatesOnScreen(*m_row), page);
}

void tst_ActorsSmallClassPreviewFrameStudentFlexible::rollCallBringsThePickOnScreen()
{
    makeRoster(12);
    for (const QString &id : ids(0, 12))
        seat(id);
    QCOMPARE(classmatesOnScreen(*m_row), ids(1, 5));

    m_row->slot_showRandomRollCallStudent("110", true);
    QVERIFY(classmatesOnScreen(*m_row).contains("110"));

    m_row->slot_showRandomRollCallStudent("102", true);
    QVERIFY(classmatesOnScreen(*m_row).contains("102"));
}

void tst_ActorsSmallClassPreviewFrameStudentFlexible::seatSizesFollowTheBoard()
{
    QVERIFY(m_row->is5SeatsLayout());
    QCOMPARE(m_row->getSpacing(), m_row->pageFrame()->width() / 8 + 4);
    m_row->setFrameSize(90);
    QCOMPARE(m_row->teacherSeat()->size(), QSize(160, 90));
    QCOMPARE(m_row->studentSeats().first()->frame->size(), QSize(160, 90));
    QCOMPARE(m_row->fillerSeats().first()->frame->size(), QSize(160, 90));
}

QTEST_MAIN(tst_ActorsSmallClassPreviewFrameStudentFlexible)
#include "tst_actorssmallclasspreviewframestudentflexible.moc"
