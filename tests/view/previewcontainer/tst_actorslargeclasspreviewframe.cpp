#include "clientcontext.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "testengine.h"
#include "testenvironment.h"
#include "view/previewcontainer/actorslargeclasspreviewframe.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoholder.h"

#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);

} // namespace

/*
 * The large-class row: at most two seats, the teacher first, sharing the
 * row's width (the teacher's by window mode, a student's by the container's
 * width), hidden once its last seat leaves. Real seats, users and profile;
 * the streams are the test engine's players.
 */
class tst_ActorsLargeClassPreviewFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void twoSeatsAtMost();
    void teacherRow_data();
    void teacherRow();
    void studentRowFollowsWidth();
    void teacherFirst();
    void removing();

private:
    User *addUser(const QString &id, const QString &role);
    PreviewVideoHolder *seat(User *user, StreamType type = kCamera);
    void enterAs(const QString &role);

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<ActorsLargeClassPreviewFrame> m_row;
    std::vector<std::unique_ptr<TestPlayerAdapter>> m_players;
};

void tst_ActorsLargeClassPreviewFrame::initTestCase()
{
    // Only the one-to-N class has wide seats here.
    TestEnvironment::writeResource(QStringLiteral("profile.ini"),
                                   R"({"1vsN":{"ui":{"preview":{"aspectRatio":"16:9"}}}})");
}

void tst_ActorsLargeClassPreviewFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = AppModeLargeClass;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_row = std::make_unique<ActorsLargeClassPreviewFrame>();
    m_row->setup();
}

void tst_ActorsLargeClassPreviewFrame::cleanup()
{
    m_row.reset();
    m_players.clear();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

User *tst_ActorsLargeClassPreviewFrame::addUser(const QString &id, const QString &role)
{
    return UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"%1","name":"U%1","type":"%2"})").arg(id, role));
}

PreviewVideoHolder *tst_ActorsLargeClassPreviewFrame::seat(User *user, StreamType type)
{
    m_players.push_back(std::make_unique<TestPlayerAdapter>(type));
    return m_row->addActorPreview(user, m_players.back().get(), VideoSourcePlayer, type);
}

void tst_ActorsLargeClassPreviewFrame::enterAs(const QString &role)
{
    m_context->currentUser = addUser(QStringLiteral("me"), role);
}

void tst_ActorsLargeClassPreviewFrame::twoSeatsAtMost()
{
    enterAs("teacher");
    User *teacher = addUser("t", "teacher");
    QVERIFY(seat(teacher));
    QVERIFY(seat(addUser("5", "student")));
    QSignalSpy counts(m_row.get(), &ActorsPreviewFrame::signal_previewNumChanged);
    LogCapture log;
    // Refused even for a user who already has a seat.
    QVERIFY(!seat(teacher));
    QVERIFY(!seat(addUser("6", "student")));
    QCOMPARE(log.count("ActorsLargeClassPreviewFrame::addActorPreview: outof preview num"), 2);
    QCOMPARE(counts.count(), 0);
    QCOMPARE(m_row->findChildren<PreviewFrame *>().size(), 2);
}

void tst_ActorsLargeClassPreviewFrame::teacherRow_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("seats");
    QTest::addColumn<QSize>("row");
    QTest::addColumn<QSize>("seatSize");

    QTest::newRow("normal, two seats, 4:3")
            << false << int(AppModeLargeClass) << 2 << QSize(240, 180) << QSize(120, 180);
    QTest::newRow("full screen, one seat, 16:9")
            << true << int(AppMode1vsN) << 1 << QSize(320, 180) << QSize(320, 180);
    QTest::newRow("full screen, two seats, 4:3")
            << true << int(AppModeLargeClass) << 2 << QSize(320, 240) << QSize(160, 240);
}

void tst_ActorsLargeClassPreviewFrame::teacherRow()
{
    QFETCH(bool, fullScreen);
    QFETCH(int, appMode);
    QFETCH(int, seats);
    QFETCH(QSize, row);
    QFETCH(QSize, seatSize);
    m_context->appMode = appMode;
    enterAs("teacher");
    if (fullScreen)
        m_row->showFullScreen();
    else
        m_row->showNormal();
    QList<PreviewVideoHolder *> holders;
    for (int i = 0; i < seats; ++i)
        holders << seat(addUser(QString::number(i + 1), "student"));
    // The width the teacher's window mode gave stays through resizes.
    m_row->resize(700, row.height());
    QCOMPARE(m_row->rowWidth(), row.width());
    QCOMPARE(m_row->maximumHeight(), row.height());
    for (const PreviewVideoHolder *holder : qAsConst(holders))
        QCOMPARE(holder->getVideoFrame()->maximumSize(), seatSize);
    QVERIFY(m_row->isVisible());
}

void tst_ActorsLargeClassPreviewFrame::studentRowFollowsWidth()
{
    enterAs("student");
    PreviewVideoHolder *teacher = seat(addUser("t", "teacher"));
    auto *player = static_cast<TestPlayerAdapter *>(teacher->getStream());
    player->calls.clear();
    m_row->resize(400, 100);
    QTRY_COMPARE(m_row->rowWidth(), 400);
    QCOMPARE(m_row->maximumHeight(), 300);
    QCOMPARE(teacher->getVideoFrame()->maximumSize(), QSize(400, 300));
    // The engine redraws at the new size.
    QTRY_VERIFY(player->calls.contains(QStringLiteral("resize")));
}

void tst_ActorsLargeClassPreviewFrame::teacherFirst()
{
    enterAs("student");
    PreviewVideoHolder *student = seat(addUser("5", "student"));
    PreviewVideoHolder *teacher = seat(addUser("t", "teacher"));
    QCOMPARE(m_row->layout()->itemAt(0)->widget(), teacher->getVideoFrame());
    QCOMPARE(m_row->layout()->itemAt(1)->widget(), student->getVideoFrame());
}

void tst_ActorsLargeClassPreviewFrame::removing()
{
    enterAs("student");
    seat(addUser("t", "teacher"));
    seat(addUser("5", "student"));
    QSignalSpy counts(m_row.get(), &ActorsPreviewFrame::signal_previewNumChanged);
    m_row->removeActorPreview("nobody", kCamera);
    QCOMPARE(counts.count(), 0);

    m_row->removeActorPreview("5", kCamera);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(counts.last().at(0).toInt(), 1);
    QVERIFY(m_row->isVisible());
    m_row->removeActorPreview("t", kCamera);
    QCOMPARE(counts.last().at(0).toInt(), 0);
    QVERIFY(!m_row->isVisible());

    seat(addUser("t", "teacher"));
    QVERIFY(m_row->isVisible());
    m_row->reset();
    QVERIFY(!m_row->isVisible());
}

QTEST_MAIN(tst_ActorsLargeClassPreviewFrame)
#include "tst_actorslargeclasspreviewframe.moc"
