#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "testengine.h"
#include "testenvironment.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/previewseatstatusframe.h"
#include "view/previewframe/videoholder.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);

} // namespace

// The base container in a plain row, recording which floating and gather
// seats it was asked to close.
class RowSeats : public ActorsPreviewFrame
{
public:
    void setup() override
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        previewLayout = row;
    }
    void removeFloatActorPreview(const QString &userId, StreamType type) override
    {
        floatClosed << QStringLiteral("%1/%2").arg(userId, QString::number(type));
    }
    void removeGatherActorPreview(const QString &userId, StreamType type) override
    {
        gatherClosed << QStringLiteral("%1/%2").arg(userId, QString::number(type));
    }
    // A seat of a fixed layout, vacant until a stream comes.
    PreviewVideoHolder *addFixedSeat()
    {
        auto *holder = new PreviewVideoHolder(
                nullptr, VideoSourceNone, nullptr, nullptr, StreamType_None, true);
        previews.append(holder);
        return holder;
    }
    void takeOut(const PreviewVideoHolder *holder, bool destroy)
    {
        removeActorPreviewInternal(holder, destroy);
    }
    const QList<PreviewVideoHolder *> &seats() const { return previews; }
    int seatWidgets() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return findChildren<PreviewFrame *>(QString(), Qt::FindDirectChildrenOnly).size();
    }

    QStringList floatClosed;
    QStringList gatherClosed;
};

/*
 * The seat container base: one seat per (user, stream type) at the width and
 * aspect ratio of the container, the teacher first and students by numeric
 * id, fixed seats that stay vacant, seats taken out of the strip, focus by
 * double click and the stage limit. Real seats, users and profile; the
 * streams are the test engine's players.
 */
class tst_ActorsPreviewFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void constructedBare();
    void sameSeatTwice();
    void refusesWhatNoSeatShows();
    void seatSize_data();
    void seatSize();
    void order();
    void removeSeat();
    void removeFixedStudentSeat();
    void takeOutOfStrip();
    void focusByDoubleClick_data();
    void focusByDoubleClick();
    void stageLimit();
    void resetEndsEverySeat();

private:
    User *addUser(const QString &id, const QString &role);
    PreviewVideoHolder *seat(User *user, StreamType type = kCamera);
    // Seats user in the vacant fixed seat, taking it as the containers with
    // fixed seats do.
    PreviewVideoHolder *seatFixed(User *user);
    QStringList rowIds() const;
    // The focus requests a double click on seat makes.
    QList<const PreviewVideoHolder *> focusRequests(PreviewFrame *seat);

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<RowSeats> m_seats;
    std::vector<std::unique_ptr<TestPlayerAdapter>> m_players;
};

void tst_ActorsPreviewFrame::initTestCase()
{
    // One-to-N classes have wide seats; IBL seats never take the main picture.
    TestEnvironment::writeResource(QStringLiteral("profile.ini"),
                                   R"({"1vsN":{"ui":{"preview":{"aspectRatio":"16:9"}}},)"
                                   R"("IBL":{"ui":{"preview":{"primaryable":"false"}}}})");
}

void tst_ActorsPreviewFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = AppMode1vs1;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->status = 2;
    m_seats = std::make_unique<RowSeats>();
    m_seats->resize(320, 240);
    m_seats->setup();
}

void tst_ActorsPreviewFrame::cleanup()
{
    m_seats.reset();
    m_players.clear();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
    UserManager::soleInstance->setStudents({}, UserManager::OrderAsGiven);
}

User *tst_ActorsPreviewFrame::addUser(const QString &id, const QString &role)
{
    return UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"%1","name":"U%1","type":"%2"})").arg(id, role));
}

PreviewVideoHolder *tst_ActorsPreviewFrame::seat(User *user, StreamType type)
{
    m_players.push_back(std::make_unique<TestPlayerAdapter>(type));
    return m_seats->addActorPreview(user, m_players.back().get(), VideoSourcePlayer, type);
}

PreviewVideoHolder *tst_ActorsPreviewFrame::seatFixed(User *user)
{
    PreviewVideoHolder *fixed = m_seats->addFixedSeat();
    if (seat(user) != fixed)
        return nullptr;
    fixed->setUser(user);
    fixed->setVideoSource(VideoSourcePlayer, m_players.back().get());
    fixed->setStreamType(kCamera);
    return fixed;
}

QList<const PreviewVideoHolder *> tst_ActorsPreviewFrame::focusRequests(PreviewFrame *seat)
{
    QList<const PreviewVideoHolder *> requests;
    const QMetaObject::Connection heard
            = connect(m_seats.get(),
                      &ActorsPreviewFrame::signal_focusPreview,
                      this,
                      [&requests](const PreviewVideoHolder *holder) { requests << holder; });
    Q_EMIT seat->signal_doubleClicked(seat);
    disconnect(heard);
    return requests;
}

QStringList tst_ActorsPreviewFrame::rowIds() const
{
    QStringList ids;
    QLayout *row = m_seats->layout();
    for (int i = 0; i < row->count(); ++i) {
        const auto *shown = qobject_cast<PreviewFrame *>(row->itemAt(i)->widget());
        const PreviewVideoHolder *holder = shown ? m_seats->getActorPreview(shown) : nullptr;
        ids << (holder && holder->getUser() ? holder->getUser()->id : QStringLiteral("-"));
    }
    return ids;
}

void tst_ActorsPreviewFrame::constructedBare()
{
    QCOMPARE(m_seats->objectName(), QStringLiteral("actorsFrame"));
    QVERIFY(m_seats->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!m_seats->parent());
}

void tst_ActorsPreviewFrame::sameSeatTwice()
{
    User *student = addUser("5", "student");
    PreviewVideoHolder *first = seat(student);
    QObject *firstStream = first->getStream();
    QCOMPARE(seat(student), first);
    QCOMPARE(first->getStream(), firstStream);
    QCOMPARE(m_seats->seats().size(), 1);
    QCOMPARE(m_seats->seatWidgets(), 1);
    // Another stream type of the same user is another seat.
    QVERIFY(seat(student, StreamType_Screen) != first);
    QCOMPARE(m_seats->seatWidgets(), 2);
    QCOMPARE(m_seats->getActorPreview("5"), first);
}

void tst_ActorsPreviewFrame::refusesWhatNoSeatShows()
{
    User *student = addUser("5", "student");
    TestPlayerAdapter player(kCamera);
    QVERIFY(!m_seats->addActorPreview(nullptr, &player, VideoSourcePlayer, kCamera));
    QVERIFY(!m_seats->addActorPreview(student, nullptr, VideoSourcePlayer, kCamera));
    QVERIFY(!m_seats->addActorPreview(student, &player, VideoSourceNotSeated, kCamera));
    QVERIFY(m_seats->seats().isEmpty());
    QCOMPARE(m_seats->seatWidgets(), 0);
}

void tst_ActorsPreviewFrame::seatSize_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QSize>("size");
    QTest::newRow("16:9 profile") << int(AppMode1vsN) << QSize(320, 180);
    QTest::newRow("4:3 default") << int(AppMode1vs1) << QSize(320, 240);
}

void tst_ActorsPreviewFrame::seatSize()
{
    QFETCH(int, appMode);
    QFETCH(QSize, size);
    m_context->appMode = appMode;
    const PreviewFrame *shown = seat(addUser("5", "student"))->getVideoFrame();
    QCOMPARE(shown->minimumSize(), size);
    QCOMPARE(shown->maximumSize(), size);
}

void tst_ActorsPreviewFrame::order()
{
    m_seats->resize(100, 75);
    for (const auto &[id, role] : std::vector<std::pair<QString, QString>>{
                 {"12", "student"}, {"t", "teacher"}, {"3", "student"}, {"40", "student"}})
        seat(addUser(id, role));
    QCOMPARE(rowIds(), (QStringList{"t", "3", "12", "40"}));

    // A vacant seat takes the next stream; without a user it sorts last.
    PreviewVideoHolder *vacant = m_seats->addFixedSeat();
    QCOMPARE(seat(addUser("7", "student")), vacant);
    QCOMPARE(rowIds(), (QStringList{"t", "3", "12", "40", "-"}));
}

void tst_ActorsPreviewFrame::removeSeat()
{
    User *student = addUser("5", "student");
    QPointer<PreviewVideoHolder> holder = seat(student);
    m_seats->removeActorPreview("5", StreamType_Screen);
    QVERIFY(holder);
    m_seats->removeActorPreview("5", kCamera);
    QVERIFY(!holder);
    QCOMPARE(m_seats->seatWidgets(), 0);
    // Floating and gather seats go with it, also when the strip had none.
    m_seats->removeActorPreview("9", kCamera);
    const QStringList closed{"5/4", "5/3", "9/3"};
    QCOMPARE(m_seats->floatClosed, closed);
    QCOMPARE(m_seats->gatherClosed, closed);
}

void tst_ActorsPreviewFrame::removeFixedStudentSeat()
{
    UserManager::soleInstance->addStudent("5", "Roster five", QString(), QString());
    User *registered = UserManager::soleInstance->getStudent("5");
    PreviewVideoHolder *fixed = seatFixed(addUser("5", "student"));
    QVERIFY(fixed);
    PreviewFrame *shown = fixed->getVideoFrame();

    m_seats->removeActorPreview("5", kCamera);
    QCOMPARE(m_seats->seats(), QList<PreviewVideoHolder *>{fixed});
    QCOMPARE(fixed->getUser(), registered);
    QCOMPARE(fixed->getVideoSource(), VideoSourceNone);
    QVERIFY(!fixed->getStream());
    QCOMPARE(fixed->getStreamType(), StreamType_None);
    QCOMPARE(fixed->getVideoFrame(), shown);
    QCOMPARE(shown->getUserSeatStatus(), int(PreviewSeatStatusFrame::UserStatus_Left));
    QCOMPARE(m_seats->floatClosed, QStringList{"5/3"});
}

void tst_ActorsPreviewFrame::takeOutOfStrip()
{
    QPointer<PreviewVideoHolder> kept = seat(addUser("5", "student"));
    QPointer<PreviewVideoHolder> destroyed = seat(addUser("6", "student"));

    // The floating and core-video moves keep the holder for the seat's new place.
    m_seats->takeOut(kept, false);
    QVERIFY(kept);
    QVERIFY(!kept->getVideoFrame());
    QVERIFY(!m_seats->getActorPreview("5", kCamera));
    m_seats->changeToCoreVideoRemoveActorPreview(destroyed);
    QVERIFY(!destroyed);
    QCOMPARE(m_seats->seatWidgets(), 0);
    QVERIFY(m_seats->floatClosed.isEmpty());

    // A holder outside the strip has its floating seat closed.
    m_seats->takeOut(kept, false);
    QCOMPARE(m_seats->floatClosed, QStringList{"5/3"});
    delete kept;
}

void tst_ActorsPreviewFrame::focusByDoubleClick_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("status"); // 0: no current class
    QTest::addColumn<QString>("forbidMaxTeacherVideo");
    QTest::addColumn<bool>("focus");

    QTest::newRow("ongoing") << int(AppMode1vs1) << 2 << "" << true;
    QTest::newRow("no class") << int(AppMode1vs1) << 0 << "" << true;
    QTest::newRow("waiting") << int(AppMode1vs1) << 1 << "" << false;
    QTest::newRow("finished") << int(AppMode1vs1) << 3 << "" << false;
    QTest::newRow("profile forbids") << int(AppModeIBL) << 2 << "" << false;
    QTest::newRow("large class forbids") << int(AppModeLargeClass) << 2 << "true" << false;
    QTest::newRow("large class allows") << int(AppModeLargeClass) << 2 << "false" << true;
}

void tst_ActorsPreviewFrame::focusByDoubleClick()
{
    QFETCH(int, appMode);
    QFETCH(int, status);
    QFETCH(QString, forbidMaxTeacherVideo);
    QFETCH(bool, focus);
    m_context->appMode = appMode;
    m_context->setParameter(QStringLiteral("forbidMaxTeacherVideo"), forbidMaxTeacherVideo);
    if (status)
        m_context->currentClass->status = status;
    else
        delete std::exchange(m_context->currentClass, nullptr);
    PreviewVideoHolder *holder = seat(addUser("5", "student"));
    const QList<const PreviewVideoHolder *> focused = focusRequests(holder->getVideoFrame());
    QCOMPARE(focused,
             focus ? QList<const PreviewVideoHolder *>{holder}
                   : QList<const PreviewVideoHolder *>{});
}

void tst_ActorsPreviewFrame::stageLimit()
{
    // Nobody floats, and the base lets no student on stage.
    QCOMPARE(m_seats->getUpPlatformStudentNum(true), 0);
    QCOMPARE(m_seats->getUpPlatformStudentNum(false), 0);
    QVERIFY(m_seats->upToPlatformOK(addUser("t", "teacher"), false));
    QVERIFY(!m_seats->upToPlatformOK(addUser("5", "student"), false));
    QVERIFY(!m_seats->upToPlatformOK(addUser("6", "student"), true));
    QList<QString> ids{"kept"};
    m_seats->getUpPlatformStudentsID(ids);
    QCOMPARE(ids, QList<QString>{"kept"});

    // A student's double click is a stage request in a small class.
    m_context->appMode = AppModeSmallClass;
    m_context->currentUser = addUser("t", "teacher");
    PreviewFrame *shown = seat(addUser("5", "student"))->getVideoFrame();
    QVERIFY(focusRequests(shown).isEmpty());
}

void tst_ActorsPreviewFrame::resetEndsEverySeat()
{
    PreviewVideoHolder *fixed = seatFixed(addUser("5", "student"));
    QVERIFY(fixed);
    QPointer<PreviewFrame> fixedSeat = fixed->getVideoFrame();
    QPointer<PreviewVideoHolder> other = seat(addUser("6", "student"));
    QPointer<PreviewFrame> otherSeat = other->getVideoFrame();

    m_seats->reset();
    QVERIFY(m_seats->seats().isEmpty());
    QVERIFY(!other);
    QVERIFY(!otherSeat);
    // A fixed seat's widget stays for the next class.
    QVERIFY(fixedSeat);
    QCOMPARE(m_seats->seatWidgets(), 1);
}

QTEST_MAIN(tst_ActorsPreviewFrame)
#include "tst_actorspreviewframe.moc"
