#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "testengine.h"
#include "view/previewcontainer/actors1vs1previewframe.h"
#include "view/previewframe/previewcontrolbar.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/previewseatstatusframe.h"
#include "view/previewframe/videoholder.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);

} // namespace

/*
 * The one-to-one column: two seats built by setup(), the teacher's on top,
 * every other role in the student's seat, seats that stay when their stream
 * goes, a student's seat that never asks for focus, and the one hover bar
 * that the pointer takes from seat to seat. Real seats and
 * users; the streams are the test engine's players.
 */
class tst_Actors1vs1PreviewFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void column();
    void seatOfRole_data();
    void seatOfRole();
    void seatStaysWhenStreamGoes();
    void removeUnknownUser();
    void focus();
    void resetEmptiesBothSeats();
    void hoverBarFollowsThePointer();

private:
    User *addUser(const QString &id, const QString &role);
    PreviewVideoHolder *publish(User *user);

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<Actors1vs1PreviewFrame> m_column;
    TestPlayerAdapter m_player{kCamera};
};

void tst_Actors1vs1PreviewFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = AppMode1vs1;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->status = 2;
    m_column = std::make_unique<Actors1vs1PreviewFrame>();
    m_column->setup();
}

void tst_Actors1vs1PreviewFrame::cleanup()
{
    m_column.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

User *tst_Actors1vs1PreviewFrame::addUser(const QString &id, const QString &role)
{
    return UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"%1","name":"U%1","type":"%2"})").arg(id, role));
}

PreviewVideoHolder *tst_Actors1vs1PreviewFrame::publish(User *user)
{
    return m_column->addActorPreview(user, &m_player, VideoSourcePlayer, kCamera);
}

void tst_Actors1vs1PreviewFrame::column()
{
    m_column->setup();
    QCOMPARE(m_column->findChildren<PreviewFrame *>().size(), 2);
    QCOMPARE(m_column->width(), 320);
    for (const PreviewFrame *seat : {m_column->teacherSeat(), m_column->studentSeat()}) {
        QCOMPARE(seat->maximumSize(), QSize(320, 240));
        QVERIFY(seat->isFirstShow());
    }
    m_column->resize(320, 600);
    m_column->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_column.get()));
    QVERIFY(m_column->teacherSeat()->y() < m_column->studentSeat()->y());
}

void tst_Actors1vs1PreviewFrame::seatOfRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("teacherSeat");
    QTest::newRow("teacher") << "teacher" << true;
    QTest::newRow("student") << "student" << false;
    QTest::newRow("assistant") << "assistant" << false;
}

void tst_Actors1vs1PreviewFrame::seatOfRole()
{
    QFETCH(QString, role);
    QFETCH(bool, teacherSeat);
    QSignalSpy counts(m_column.get(), &ActorsPreviewFrame::signal_previewNumChanged);
    QSignalSpy added(m_column.get(), &ActorsPreviewFrame::signal_previewAdded);

    User *user = addUser("u1", role);
    PreviewVideoHolder *holder = publish(user);
    QVERIFY(holder);
    QCOMPARE(holder->getVideoFrame(),
             teacherSeat ? m_column->teacherSeat() : m_column->studentSeat());
    QCOMPARE(holder->getUser(), user);
    QCOMPARE(holder->getStream(), &m_player);
    QCOMPARE(holder->getStreamType(), kCamera);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(counts.at(0).at(0).toInt(), 2);
    QCOMPARE(added.count(), 1);
    QCOMPARE(m_column->findChildren<PreviewFrame *>().size(), 2);
    QVERIFY(!m_column->changePreviewToFloat("u1", kCamera));
}

void tst_Actors1vs1PreviewFrame::seatStaysWhenStreamGoes()
{
    User *student = addUser("5", "student");
    PreviewVideoHolder *holder = publish(student);
    QSignalSpy removed(m_column.get(), &ActorsPreviewFrame::signal_previewRemoved);

    // Any stream type empties the user's seat.
    m_column->removeActorPreview("5", StreamType_Screen);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(holder->getUser(), student);
    QCOMPARE(holder->getVideoSource(), VideoSourceNone);
    QVERIFY(!holder->getStream());
    QCOMPARE(holder->getStreamType(), StreamType_None);
    QCOMPARE(holder->getVideoFrame(), m_column->studentSeat());
    QCOMPARE(m_column->studentSeat()->getUserSeatStatus(),
             int(PreviewSeatStatusFrame::UserStatus_Left));

    // The same user fills the same seat again.
    QCOMPARE(publish(student), holder);
    QCOMPARE(holder->getStream(), &m_player);
    QCOMPARE(m_column->findChildren<PreviewFrame *>().size(), 2);
}

void tst_Actors1vs1PreviewFrame::removeUnknownUser()
{
    QSignalSpy counts(m_column.get(), &ActorsPreviewFrame::signal_previewNumChanged);
    QSignalSpy removed(m_column.get(), &ActorsPreviewFrame::signal_previewRemoved);
    m_column->removeActorPreview("nobody", kCamera);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(counts.at(0).at(0).toInt(), 2);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("nobody"));
    QCOMPARE(removed.at(0).at(1).toString(), QString());
}

void tst_Actors1vs1PreviewFrame::focus()
{
    publish(addUser("t", "teacher"));
    publish(addUser("5", "student"));
    int focused = 0;
    connect(m_column.get(), &ActorsPreviewFrame::signal_focusPreview, this, [&focused] {
        ++focused;
    });
    PreviewFrame *student = m_column->studentSeat();
    Q_EMIT student->signal_doubleClicked(student);
    QCOMPARE(focused, 0);
    PreviewFrame *teacher = m_column->teacherSeat();
    Q_EMIT teacher->signal_doubleClicked(teacher);
    QCOMPARE(focused, 1);
}

void tst_Actors1vs1PreviewFrame::resetEmptiesBothSeats()
{
    PreviewVideoHolder *teacher = publish(addUser("t", "teacher"));
    PreviewVideoHolder *student = publish(addUser("5", "student"));
    QSignalSpy teacherReset(teacher, &VideoHolder::signal_reseted);
    QSignalSpy counts(m_column.get(), &ActorsPreviewFrame::signal_previewNumChanged);

    m_column->reset();
    QCOMPARE(teacherReset.count(), 1);
    for (const PreviewVideoHolder *holder : {teacher, student}) {
        QVERIFY(!holder->getStream());
        QCOMPARE(holder->getVideoFrame()->getUserSeatStatus(),
                 int(PreviewSeatStatusFrame::UserStatus_Left));
    }
    QVERIFY(counts.count() >= 1);
    QCOMPARE(counts.last().at(0).toInt(), 2);
    QCOMPARE(m_column->findChildren<PreviewFrame *>().size(), 2);
}

void tst_Actors1vs1PreviewFrame::hoverBarFollowsThePointer()
{
    m_context->currentUser = addUser("t", "teacher");
    PreviewVideoHolder *teacher = publish(m_context->currentUser);
    PreviewVideoHolder *student = publish(addUser("s", "student"));
    PreviewFrame *teacherSeat = m_column->teacherSeat();
    PreviewFrame *studentSeat = m_column->studentSeat();
    const auto barOn = [](PreviewFrame *seat) {
        return seat->findChild<PreviewControlBar *>(QStringLiteral("previewControlBar"));
    };
    QVERIFY(!barOn(studentSeat));

    Q_EMIT studentSeat->signal_enter(studentSeat);
    PreviewControlBar *bar = barOn(studentSeat);
    QVERIFY(bar);
    QCOMPARE(bar->getPreview(), student);

    // The pointer goes straight to the teacher's seat: one bar, moved there.
    Q_EMIT teacherSeat->signal_enter(teacherSeat);
    QCOMPARE(barOn(teacherSeat), bar);
    QCOMPARE(bar->getPreview(), teacher);
    QVERIFY(!barOn(studentSeat));
    Q_EMIT teacherSeat->signal_left(teacherSeat);
    QCOMPARE(bar->getPreview(), static_cast<PreviewVideoHolder *>(nullptr));

    // A seat that goes to the core video, and a reset, let go of the bar.
    Q_EMIT studentSeat->signal_enter(studentSeat);
    m_column->changePreviewToCoreVideo(student);
    QCOMPARE(bar->getPreview(), static_cast<PreviewVideoHolder *>(nullptr));
    Q_EMIT studentSeat->signal_enter(studentSeat);
    m_column->reset();
    QCOMPARE(bar->getPreview(), static_cast<PreviewVideoHolder *>(nullptr));
    QVERIFY(!bar->isVisible());
}

QTEST_MAIN(tst_Actors1vs1PreviewFrame)
#include "tst_actors1vs1previewframe.moc"
