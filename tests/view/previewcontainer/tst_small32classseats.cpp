#include "clientcontext.h"
#include "httpserver.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/statelocalsaver.h"
#include "model/usermanager.h"
#include "modules/metricpost/metricpostmanager.h"
#include "reportrecorder.h"
#include "testengine.h"
#include "testenvironment.h"
#include "view/previewcontainer/actorssmall32classpreviewframeflexible.h"
#include "view/previewcontainer/previewpageframe.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/previewuserinfobar.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

using Params = QMap<QString, QString>;

const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);

QList<QVariantMap> roster(int students)
{
    QList<QVariantMap> entries;
    for (int i = 0; i < students; ++i)
        entries.append({{"id", QString::number(100 + i)},
                        {"name", QStringLiteral("Student %1").arg(i)},
                        {"order_id", i}});
    return entries;
}

bool arrowEnabled(const PreviewPageFrame *frame, const char *name)
{
    const auto *arrow = frame->findChild<QPushButton *>(QLatin1String(name));
    return arrow && arrow->isEnabled();
}

int shownFillers(const ActorsSmall32ClassPreviewFrameFlexible &strip)
{
    const QList<StudentFrame *> &fillers = strip.fillerSeats();
    return int(std::count_if(fillers.cbegin(), fillers.cend(), [](const StudentFrame *filler) {
        return !filler->frame->isHidden();
    }));
}

// The students whose seats are on the page, in list order.
QStringList onPage(const ActorsSmall32ClassPreviewFrameFlexible &strip)
{
    QStringList ids;
    for (const StudentFrame *seat : strip.studentSeats()) {
        if (seat->visible) {
            ids.append(seat->userId.isEmpty() ? QStringLiteral("-") : seat->userId);
            if (seat->frame->isHidden())
                ids.last() += QStringLiteral("(hidden)");
        }
    }
    return ids;
}

QStringList ids(int first, int count)
{
    QStringList list;
    for (int i = first; i < first + count; ++i)
        list.append(QString::number(100 + i));
    return list;
}

} // namespace

/*
 * The small-class strip's seats: one per roster student, built in whole
 * pages of the grid; the five-seat row and the sixteen-seat grid paging
 * through them, with filler seats and page arrows; seats off the page
 * playing only audio; the order of first seating kept in the course's
 * stored data; the report and analytics event of every layout application.
 */
class tst_Small32ClassSeats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void seatsInWholeGridPages_data();
    void seatsInWholeGridPages();
    void firstLayoutIsReported();
    void fiveSeatRowPagesSeatedStudents();
    void gridPagesEverySeat();
    void switchingLayoutMovesTheSeats();
    void leavingStudentKeepsSeatAndName();
    void gridShowsTheRosterBeforeEmptySeats();
    void seatOrderOfFirstSeatingPersists();
    void seatAddedWhileSeatsAreHiddenStaysHidden();

private:
    // Enters the test's own course; its stored data is read from the file
    // again.
    void enterCourse();
    void makeRoster(int students);
    void seatStudents(int first, int count);
    TestPlayerAdapter *playerOf(const QString &userId) const;

    HttpServer m_collector;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_teacher;
    std::unique_ptr<ActorsSmall32ClassPreviewFrameFlexible> m_strip;
    std::vector<std::unique_ptr<TestPlayerAdapter>> m_players;
};

void tst_Small32ClassSeats::initTestCase()
{
    qputenv("XDG_DATA_HOME", TestEnvironment::freshDir("home").toUtf8());
    QVERIFY(m_collector.listen());
    m_collector.route("/sa", 200, "{}");
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter("metricpostServerUrl", m_collector.url("/sa").toString());
    m_teacher = std::make_unique<User>(R"({"id":"t1","name":"Teacher","type":"teacher"})");
    m_context->currentUser = m_teacher.get();
    QVERIFY(getSerializationCenter()->initialize());
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
    MetricpostManager::instance()->init();
}

void tst_Small32ClassSeats::cleanupTestCase()
{
    StateLocalSaver::instance()->uninit();
    StateLocalSaver::destroyInstance();
    getSerializationCenter()->uninitialize();
    getSerializationCenter()->destory();
    ClientContext::clientContext = nullptr;
    m_context->clearCurentClass();
}

void tst_Small32ClassSeats::init()
{
    m_context->appMode = AppModeSmallClass;
    m_context->localData.clear();
    enterCourse();
    m_strip = std::make_unique<ActorsSmall32ClassPreviewFrameFlexible>();
}

void tst_Small32ClassSeats::cleanup()
{
    m_strip.reset();
    m_players.clear();
    UserManager::soleInstance->reset();
    UserManager::soleInstance->setStudents({}, UserManager::OrderAsGiven);
}

void tst_Small32ClassSeats::enterCourse()
{
    StateLocalSaver::instance()->resetClassSaveData();
    delete std::exchange(
            m_context->currentClass,
            new ClassEntry(QStringLiteral(R"({"id":"%1"})").arg(QTest::currentTestFunction())));
    m_context->currentClass->status = 2;
    QSignalSpy loaded(StateLocalSaver::instance(),
                      &StateLocalSaver::signal_classSaveDataReadFinished);
    StateLocalSaver::instance()->initClassSaveData();
    QVERIFY(loaded.wait());
}

void tst_Small32ClassSeats::makeRoster(int students)
{
    UserManager::soleInstance->setStudents(roster(students), UserManager::OrderAsGiven);
    m_strip->setup();
    m_strip->setStudents(UserManager::soleInstance->getStudents());
}

void tst_Small32ClassSeats::seatStudents(int first, int count)
{
    for (int i = first; i < first + count; ++i) {
        const User *student = UserManager::soleInstance->getStudent(QString::number(100 + i));
        m_players.push_back(std::make_unique<TestPlayerAdapter>(kCamera));
        QVERIFY(m_strip->addActorPreview(
                student, m_players.back().get(), VideoSourcePlayer, kCamera));
    }
}

TestPlayerAdapter *tst_Small32ClassSeats::playerOf(const QString &userId) const
{
    const PreviewVideoHolder *holder = m_strip->getActorPreview(userId);
    return holder ? dynamic_cast<TestPlayerAdapter *>(holder->getStream()) : nullptr;
}

void tst_Small32ClassSeats::seatsInWholeGridPages_data()
{
    QTest::addColumn<int>("students");
    QTest::addColumn<int>("maximum"); // 0: the small-class default
    QTest::addColumn<int>("seats");
    QTest::newRow("empty roster") << 0 << 0 << 16;
    QTest::newRow("one page") << 16 << 0 << 16;
    QTest::newRow("one more") << 17 << 0 << 32;
    QTest::newRow("three pages") << 33 << 0 << 48;
    QTest::newRow("capped by the maximum") << 33 << 40 << 40;
    QTest::newRow("over the maximum") << 25 << 20 << 20;
}

void tst_Small32ClassSeats::seatsInWholeGridPages()
{
    QFETCH(int, students);
    QFETCH(int, maximum);
    QFETCH(int, seats);
    if (maximum > 0) {
        m_context->setParameter("smallClassMode", "largeGroupClass");
        m_context->setParameter("smallClassMaxStudent", QString::number(maximum));
    }

    makeRoster(students);

    QCOMPARE(m_strip->studentSeats().size(), seats);
    QCOMPARE(m_strip->fillerSeats().size(), 15);
    QVERIFY(m_strip->teacherSeat());
    const int placed = qMin(students, seats);
    const auto assigned = std::count_if(m_strip->studentSeats().cbegin(),
                                        m_strip->studentSeats().cend(),
                                        [](const StudentFrame *seat) { return seat->assigned; });
    QCOMPARE(int(assigned), placed);
    // Students beyond the seats get none.
    if (students > seats)
        QVERIFY(!m_strip->getActorPreview(QString::number(100 + seats)));
    m_context->setParameter("smallClassMode", QString());
    m_context->setParameter("smallClassMaxStudent", QString());
}

void tst_Small32ClassSeats::firstLayoutIsReported()
{
    ReportRecorder reports;
    const int before = m_collector.requests("/sa").size();

    makeRoster(3);
    QVERIFY(m_strip->is5SeatsLayout());

    const QList<QVariantList> calls = reports.arguments(QStringLiteral("ReportUserOptWithParas"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().mid(0, 3), (QVariantList{"common", "54", "layout_change"}));
    QCOMPARE(calls.first().value(3).value<Params>(), (Params{{"tolayout", "5"}}));
    QCOMPARE(calls.first().mid(4), (QVariantList{"teacher_layout_change_16_5", 0}));
    // The analytics event reaches the collector.
    QTRY_VERIFY(m_collector.requests("/sa").size() > before);
    QJsonObject event;
    for (const HttpServer::Request &request : m_collector.requests("/sa").mid(before)) {
        const QJsonObject document = QJsonDocument::fromJson(request.body).object();
        for (const QJsonValue &value : document.value("events").toArray()) {
            if (value.toObject().value("event") == QLatin1String("PC_Layout_Click"))
                event = value.toObject();
        }
    }
    QCOMPARE(event.value("properties").toObject().value("layout").toString(),
             QStringLiteral("layout_6"));
}

void tst_Small32ClassSeats::fiveSeatRowPagesSeatedStudents()
{
    makeRoster(8);
    seatStudents(0, 8);
    PreviewPageFrame *pages = m_strip->pageFrame();

    QCOMPARE(onPage(*m_strip), ids(0, 6));
    QCOMPARE(shownFillers(*m_strip), 0);
    QTRY_VERIFY(!pages->isHidden());
    QVERIFY(!arrowEnabled(pages, "PageLeftButton"));
    QVERIFY(arrowEnabled(pages, "PageRightButton"));
    // Off the page only the audio plays.
    for (int i = 0; i < 8; ++i) {
        bool audio = false;
        bool video = false;
        playerOf(QString::number(100 + i))->evaluatePlayingStream(audio, video);
        QVERIFY(audio);
        QCOMPARE(video, i < 6);
    }

    m_strip->slot_nextPreviewPageClick();
    QCOMPARE(onPage(*m_strip), ids(6, 2));
    QCOMPARE(shownFillers(*m_strip), 4);
    QTRY_VERIFY(arrowEnabled(pages, "PageLeftButton"));
    QVERIFY(!arrowEnabled(pages, "PageRightButton"));

    m_strip->slot_prePreviewPageClick();
    QCOMPARE(m_strip->pageStart(), 0);
    QCOMPARE(onPage(*m_strip), ids(0, 6));
    QCOMPARE(shownFillers(*m_strip), 0);
}

void tst_Small32ClassSeats::gridPagesEverySeat()
{
    m_context->localData.insert("smallClassLayout", "0");
    makeRoster(20);
    seatStudents(0, 20);
    PreviewPageFrame *pages = m_strip->pageFrame();
    QVERIFY(!m_strip->is5SeatsLayout());
    QCOMPARE(m_strip->studentSeats().size(), 32);

    QCOMPARE(onPage(*m_strip).size(), 16);
    QTRY_VERIFY(!pages->isHidden());
    QVERIFY(!arrowEnabled(pages, "PageLeftButton"));
    QVERIFY(arrowEnabled(pages, "PageRightButton"));

    m_strip->slot_nextPreviewPageClick();
    QCOMPARE(m_strip->pageStart(), 16);
    const QStringList second = onPage(*m_strip);
    QCOMPARE(second.size(), 16);
    QCOMPARE(second.count("-"), 12);
    QCOMPARE(shownFillers(*m_strip), 0);
    QTRY_VERIFY(arrowEnabled(pages, "PageLeftButton"));
    QVERIFY(!arrowEnabled(pages, "PageRightButton"));
    // A further turn finds no page past the last seat.
    m_strip->slot_nextPreviewPageClick();
    QCOMPARE(m_strip->pageStart(), 16);

    // The roll call brings the picked student's page up.
    const QString firstOnFirstPage = m_strip->studentSeats().first()->userId;
    m_strip->slot_showRandomRollCallStudent(firstOnFirstPage, true);
    QCOMPARE(m_strip->pageStart(), 0);
}

void tst_Small32ClassSeats::switchingLayoutMovesTheSeats()
{
    makeRoster(8);
    seatStudents(0, 8);
    m_strip->slot_nextPreviewPageClick();
    QCOMPARE(m_strip->teacherSeat()->size(), QSize(208, 117));

    m_strip->slot_changeLayoutClick();
    QVERIFY(!m_strip->is5SeatsLayout());
    QCOMPARE(m_strip->pageStart(), 0);
    const QStringList grid = onPage(*m_strip);
    QCOMPARE(grid.mid(0, 8), ids(0, 8));
    QCOMPARE(grid.count("-"), 8);
    QCOMPARE(m_strip->teacherSeat()->size(), QSize(288, 162));
    QCOMPARE(m_strip->studentSeats().first()->frame->size(), QSize(130, 79));
    for (int i = 0; i < 8; ++i) {
        bool audio = false;
        bool video = false;
        playerOf(QString::number(100 + i))->evaluatePlayingStream(audio, video);
        QVERIFY(audio && video);
    }
    QTRY_VERIFY(m_strip->pageFrame()->isHidden());

    m_strip->slot_changeLayoutClick();
    QVERIFY(m_strip->is5SeatsLayout());
    QCOMPARE(onPage(*m_strip), ids(0, 6));
    QCOMPARE(m_strip->studentSeats().first()->frame->size(), QSize(208, 117));
    QTRY_VERIFY(!m_strip->pageFrame()->isHidden());
}

void tst_Small32ClassSeats::leavingStudentKeepsSeatAndName()
{
    makeRoster(3);
    seatStudents(0, 3);
    QSignalSpy removed(m_strip.get(), &ActorsPreviewFrame::signal_previewRemoved);

    m_strip->removeActorPreview("101", kCamera);

    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().value(1).toString(), QStringLiteral("student"));
    const QList<StudentFrame *> &seats = m_strip->studentSeats();
    const auto seat = std::find_if(seats.cbegin(), seats.cend(), [](const StudentFrame *s) {
        return s->userId == QLatin1String("101");
    });
    QVERIFY(seat != seats.cend());
    QCOMPARE((*seat)->state, int(StudentFrame::State_Absent));
    QVERIFY((*seat)->assigned);
    // The row shows the two students still seated; the absent one moved
    // behind them.
    QCOMPARE(onPage(*m_strip), (QStringList{"100", "102"}));
    QCOMPARE(seats.at(2)->userId, QStringLiteral("101"));
    QVERIFY((*seat)->frame->isHidden());
}

void tst_Small32ClassSeats::gridShowsTheRosterBeforeEmptySeats()
{
    // 20 students on 32 seats, none of them in the class yet.
    makeRoster(20);
    m_strip->slot_changeLayoutClick();
    QVERIFY(!m_strip->is5SeatsLayout());

    // Right after the switch every seat counts as on the page; the seats
    // off it are hidden.
    QCOMPARE(onPage(*m_strip).mid(0, 16), ids(0, 16));
    for (const StudentFrame *seat : m_strip->studentSeats().mid(0, 16)) {
        const User *student = UserManager::soleInstance->getStudent(seat->userId);
        const auto *name = seat->frame->getUserInfoBar()->findChild<QLabel *>("actorNameLabel");
        QCOMPARE(name->text(), student->name);
    }
    m_strip->slot_nextPreviewPageClick();
    const QStringList second = onPage(*m_strip);
    QCOMPARE(second.mid(0, 4), ids(16, 4));
    QCOMPARE(second.count("-"), 12);
}

void tst_Small32ClassSeats::seatOrderOfFirstSeatingPersists()
{
    m_context->localData.insert("smallClassLayout", "0");
    makeRoster(3);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    seatStudents(1, 1);
    QJsonObject stored = QJsonDocument::fromJson(
                                 StateLocalSaver::getDataBindCourse("studentseatorder").toUtf8())
                                 .object();
    QCOMPARE(stored.keys(), QStringList{"101"});
    QVERIFY(stored.value("101").toString().toLongLong() >= before);

    // Earlier seatings of the course, as an earlier run stored them.
    StateLocalSaver::saveDataBindCourse(
            "studentseatorder", R"({"100":"2000","101":"1000","102":"not a number"})", false);
    m_strip.reset();
    enterCourse();
    m_strip = std::make_unique<ActorsSmall32ClassPreviewFrameFlexible>();
    makeRoster(3);

    QStringList order;
    for (const StudentFrame *seat : m_strip->studentSeats().mid(0, 3))
        order.append(QStringLiteral("%1:%2").arg(seat->userId).arg(seat->seatOrder));
    QCOMPARE(order, (QStringList{"101:1000", "100:2000", "102:-1"}));

    // Seated again, a student keeps the first order; a new one gets one now.
    m_strip->removeActorPreview("101", kCamera);
    seatStudents(0, 3);
    stored = QJsonDocument::fromJson(
                     StateLocalSaver::getDataBindCourse("studentseatorder").toUtf8())
                     .object();
    QCOMPARE(stored.value("101").toString(), QStringLiteral("1000"));
    QCOMPARE(stored.value("100").toString(), QStringLiteral("2000"));
    QVERIFY(stored.value("102").toString().toLongLong() >= before);
}

// During a screen share the strip's seats are hidden; a student who comes
// then gets a seat whose picture stays hidden until the seats are shown.
void tst_Small32ClassSeats::seatAddedWhileSeatsAreHiddenStaysHidden()
{
    makeRoster(4);
    seatStudents(0, 1);
    QVERIFY(m_strip->seatsShown());
    m_strip->setSeatsShown(false);
    m_strip->showAllSeatFrames(false);

    seatStudents(1, 1);
    QVERIFY(m_strip->getActorPreview(QStringLiteral("101"))->getVideoFrame()->isHidden());

    m_strip->setSeatsShown(true);
    m_strip->showAllSeatFrames(true);
    seatStudents(2, 1);
    for (const char *id : {"100", "101", "102"})
        QVERIFY2(!m_strip->getActorPreview(QLatin1String(id))->getVideoFrame()->isHidden(), id);
}

QTEST_MAIN(tst_Small32ClassSeats)
#include "tst_small32classseats.moc"
