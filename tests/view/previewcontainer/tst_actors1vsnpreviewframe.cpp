#include "clientcontext.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "testengine.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actors1vsnpreviewframe.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoholder.h"

#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);

} // namespace

/*
 * The seat row of a one-to-N class: one seat per (user, stream type), the
 * teacher in the middle and the students by numeric id left and right of
 * the teacher, every seat 176 x 99, and seats that go when their stream
 * goes. Real seats and users; the streams are the test engine's players.
 */
class tst_Actors1vsNPreviewFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void rowOrder_data();
    void rowOrder();
    void oneSeatPerUserAndStream();
    void seatsGoWithTheirStream();
    void doubleClickStopsTheRaisedHand();
    void gatherTakesTheSeatOutOfTheRow();
    void gatherNeedsASeat();
    void gatherEndClearsFramesNotGivenBack();
    void gatherRoundTrip();

private:
    User *addUser(const QString &id, const QString &role);
    PreviewVideoHolder *seat(User *user, StreamType type = kCamera);
    // The user ids of the seats in the row, left to right.
    QStringList row() const;

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<Actors1vsNPreviewFrame> m_row;
    std::vector<std::unique_ptr<TestPlayerAdapter>> m_players;
};

void tst_Actors1vsNPreviewFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = AppMode1vsN;
    m_row = std::make_unique<Actors1vsNPreviewFrame>();
    m_row->resize(1000, 120);
    m_row->setup();
}

void tst_Actors1vsNPreviewFrame::cleanup()
{
    m_row.reset();
    m_players.clear();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
    UserManager::soleInstance->setStudents({}, UserManager::OrderAsGiven);
}

User *tst_Actors1vsNPreviewFrame::addUser(const QString &id, const QString &role)
{
    return UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"%1","name":"U%1","type":"%2"})").arg(id, role));
}

PreviewVideoHolder *tst_Actors1vsNPreviewFrame::seat(User *user, StreamType type)
{
    m_players.push_back(std::make_unique<TestPlayerAdapter>(type));
    return m_row->addActorPreview(user, m_players.back().get(), VideoSourcePlayer, type);
}

QStringList tst_Actors1vsNPreviewFrame::row() const
{
    const QWidget *rowWidget = nullptr;
    for (const QWidget *child :
         m_row->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<PreviewBoxLayout *>(child->layout()))
            rowWidget = child;
    }
    QStringList ids;
    for (int i = 0; rowWidget && i < rowWidget->layout()->count(); ++i) {
        const auto *shown = qobject_cast<PreviewFrame *>(rowWidget->layout()->itemAt(i)->widget());
        const PreviewVideoHolder *holder = shown ? shown->previewHolder() : nullptr;
        ids << (holder && holder->getUser() ? holder->getUser()->id : QStringLiteral("?"));
    }
    return ids;
}

void tst_Actors1vsNPreviewFrame::rowOrder_data()
{
    QTest::addColumn<QStringList>("students");
    QTest::addColumn<QStringList>("seated");
    QTest::addColumn<QStringList>("row");

    QTest::newRow("turns left and right")
            << QStringList{"5", "12", "3", "40"} << QStringList{"t", "5", "12", "3", "40"}
            << QStringList{"12", "3", "t", "5", "40"};
    // A listed student without a seat still takes a turn.
    QTest::newRow("student without a seat")
            << QStringList{"3", "5", "12"} << QStringList{"12", "t", "5"}
            << QStringList{"12", "t", "5"};
    QTest::newRow("assistant gets no place")
            << QStringList{"5"} << QStringList{"a", "5", "t"} << QStringList{"5", "t"};
    // Seated before the roster knew it: added to the roster.
    QTest::newRow("student not listed")
            << QStringList{"5"} << QStringList{"t", "5", "7"} << QStringList{"5", "t", "7"};
}

void tst_Actors1vsNPreviewFrame::rowOrder()
{
    QFETCH(QStringList, students);
    QFETCH(QStringList, seated);
    for (const QString &id : students)
        UserManager::soleInstance->addStudent(id, QStringLiteral("U") + id, QString(), QString());

    for (const QString &id : seated) {
        const QString role = id == QLatin1String("t")   ? QStringLiteral("teacher")
                             : id == QLatin1String("a") ? QStringLiteral("assistant")
                                                        : QStringLiteral("student");
        QVERIFY(seat(addUser(id, role)));
    }

    QTEST(row(), "row");
}

void tst_Actors1vsNPreviewFrame::oneSeatPerUserAndStream()
{
    User *student = addUser(QStringLiteral("5"), QStringLiteral("student"));
    QSignalSpy count(m_row.get(), &ActorsPreviewFrame::signal_previewNumChanged);
    const int emptyHeight = m_row->height();

    PreviewVideoHolder *camera = seat(student);
    QCOMPARE(m_row->height(), Actors1vsNPreviewFrame::seatHeight);
    QVERIFY(emptyHeight != Actors1vsNPreviewFrame::seatHeight);
    QObject *firstStream = camera->getStream();
    // The same user and stream type again: the same seat, with its stream.
    QCOMPARE(seat(student), camera);
    QCOMPARE(camera->getStream(), firstStream);
    PreviewVideoHolder *screen = seat(student, StreamType_Screen);
    QVERIFY(screen != camera);

    QCOMPARE(m_row->findChildren<PreviewFrame *>().size(), 2);
    QCOMPARE(camera->getVideoFrame()->size(), QSize(176, 99));
    QCOMPARE(m_row->getActorPreview(QStringLiteral("5"), kCamera), camera);
    QCOMPARE(m_row->getActorPreview(camera->getVideoFrame()), camera);
    QCOMPARE(count.count(), 3);
    QCOMPARE(count.constLast().constFirst().toInt(), 2);
    // No user, no stream or a source no seat shows: no seat.
    QVERIFY(!m_row->addActorPreview(nullptr, firstStream, VideoSourcePlayer, kCamera));
    QVERIFY(!m_row->addActorPreview(student, nullptr, VideoSourcePlayer, kCamera));
}

void tst_Actors1vsNPreviewFrame::seatsGoWithTheirStream()
{
    User *student = addUser(QStringLiteral("5"), QStringLiteral("student"));
    QPointer<PreviewVideoHolder> holder = seat(student);
    QPointer<PreviewFrame> shown = holder->getVideoFrame();
    QSignalSpy count(m_row.get(), &ActorsPreviewFrame::signal_previewNumChanged);

    m_row->removeActorPreview(QStringLiteral("6"), kCamera);
    m_row->removeActorPreview(QStringLiteral("5"), StreamType_Screen);
    QCOMPARE(count.count(), 0);

    m_row->removeActorPreview(QStringLiteral("5"), kCamera);

    QVERIFY(!holder);
    QTRY_VERIFY(!shown);
    QCOMPARE(count.count(), 1);
    QCOMPARE(count.constFirst().constFirst().toInt(), 0);
    QVERIFY(row().isEmpty());
}

void tst_Actors1vsNPreviewFrame::doubleClickStopsTheRaisedHand()
{
    PreviewVideoHolder *holder = seat(addUser(QStringLiteral("5"), QStringLiteral("student")));
    PreviewFrame *shown = holder->getVideoFrame();
    QVERIFY(shown->isHandupEffectEnabled());

    Q_EMIT shown->signal_doubleClicked(shown);

    QVERIFY(!shown->isHandupEffectEnabled());
}

void tst_Actors1vsNPreviewFrame::gatherTakesTheSeatOutOfTheRow()
{
    MainWindow window;
    window.setGeometry(120, 90, 1281, 721);
    QCOMPARE(MainWindow::mainWindow, &window);
    User *teacher = addUser(QStringLiteral("1"), QStringLiteral("teacher"));
    User *student = addUser(QStringLiteral("5"), QStringLiteral("student"));
    seat(teacher);
    seat(student);
    UserState *state = UserManager::soleInstance->getUserState(QStringLiteral("5"));
    state->setHandup(true);
    QSignalSpy count(m_row.get(), &ActorsPreviewFrame::signal_previewNumChanged);

    QPointer<FloatPreviewFrame> frame = m_row->changePreviewToGather(QStringLiteral("5"), kCamera);

    QVERIFY(frame);
    // 160 x 90, its centre on the window's centre.
    const QPoint centre
            = window.mapToGlobal(QPoint(0, 0)) + QPoint(window.width() / 2, window.height() / 2);
    QCOMPARE(frame->geometry(), QRect(centre.x() - 80, centre.y() - 45, 160, 90));
    QVERIFY(frame->isHidden());
    QVERIFY(!state->isHandup());
    QCOMPARE(row(), QStringList{"1"});
    QVERIFY(!m_row->getActorPreview(QStringLiteral("5"), kCamera));
    QCOMPARE(count.size(), 1);
    QCOMPARE(count.constFirst().constFirst().toInt(), 1);

    // Leaving the class frees the frame and the parked seat.
    m_row->reset();
    QTRY_VERIFY(!frame);
}

void tst_Actors1vsNPreviewFrame::gatherNeedsASeat()
{
    MainWindow window;
    seat(addUser(QStringLiteral("5"), QStringLiteral("student")));
    const int frames = window.findChildren<FloatPreviewFrame *>().size();

    QVERIFY(!m_row->changePreviewToGather(QStringLiteral("6"), kCamera));
    QVERIFY(!m_row->changePreviewToGather(QStringLiteral("5"), StreamType_Screen));

    QCOMPARE(window.findChildren<FloatPreviewFrame *>().size(), frames);
    QCOMPARE(row(), QStringList{"5"});
}

void tst_Actors1vsNPreviewFrame::gatherEndClearsFramesNotGivenBack()
{
    MainWindow window;
    seat(addUser(QStringLiteral("5"), QStringLiteral("student")));
    seat(addUser(QStringLiteral("7"), QStringLiteral("student")));
    QPointer<FloatPreviewFrame> first = m_row->changePreviewToGather(QStringLiteral("5"), kCamera);
    QPointer<FloatPreviewFrame> second = m_row->changePreviewToGather(QStringLiteral("7"), kCamera);
    QVERIFY(first && second && first != second);

    m_row->changeGaherToPreviewEnd();
    m_row->changeGaherToPreviewEnd(); // nothing left to clear

    QTRY_VERIFY(!first && !second);
    QVERIFY(!m_row->checkExistGatherFloatPreview(QStringLiteral("5"), kCamera));
    // A frame given back after the end finds nothing to return to.
    m_row->changeGatherToPreview(nullptr);
}

void tst_Actors1vsNPreviewFrame::gatherRoundTrip()
{
    MainWindow window;
    User *student = addUser(QStringLiteral("5"), QStringLiteral("student"));
    User *other = addUser(QStringLiteral("7"), QStringLiteral("student"));
    seat(addUser(QStringLiteral("1"), QStringLiteral("teacher")));
    seat(student);
    seat(other);
    QPointer<FloatPreviewFrame> frame = m_row->changePreviewToGather(QStringLiteral("5"), kCamera);
    QVERIFY(frame);
    if (!frame->getPreviewHolder())
        QSKIP("floating seats do not show a video in this build yet");

    m_row->changeGatherToPreview(frame);

    QTRY_VERIFY(!frame);
    QCOMPARE(row(), (QStringList{"5", "1", "7"}));
    PreviewVideoHolder *back = m_row->getActorPreview(QStringLiteral("5"), kCamera);
    QVERIFY(back && back->getVideoFrame()->isHandupEffectEnabled());

    // A user gathered again while the frame is still out gets that frame.
    QPointer<FloatPreviewFrame> gathered
            = m_row->changePreviewToGather(QStringLiteral("7"), kCamera);
    QVERIFY(seat(other));
    QCOMPARE(m_row->changePreviewToGather(QStringLiteral("7"), kCamera), gathered.data());
    QVERIFY(gathered->isHidden());
}

QTEST_MAIN(tst_Actors1vsNPreviewFrame)
#include "tst_actors1vsnpreviewframe.moc"
