#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "seatlists.h"
#include "testengine.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actors1vsnpreviewframe.h"
#include "view/previewcontainer/actorssmall32classpreviewframeflexible.h"
#include "view/previewcontainer/actorssmallclasspreviewframeflexible.h"
#include "view/previewframe/floatpreviewautoadjustmgr.h"
#include "view/previewframe/floatpreviewframe.h"
#include "view/previewframe/previewcontrolbar.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoforegroundframe.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

using namespace SeatLists;

namespace {

const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);

enum class Kind { OneToN, Small32, SmallTeacher };

void sendMouse(QWidget *widget, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type,
                      at,
                      widget->mapToGlobal(at),
                      Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// The pointer entering a seat, as the window system reports it; it leaves
// when the seat's hover poll finds it outside.
void enterSeat(PreviewFrame *seat)
{
    QWidget *layer = seat->foregroundLayer();
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(layer->mapToGlobal(QPoint(5, 5))));
    QCoreApplication::sendEvent(layer, &event);
}

QStringList shownButtons(const PreviewControlBar *bar)
{
    QStringList names;
    for (const QPushButton *button : bar->findChildren<QPushButton *>()) {
        if (!button->isHidden())
            names.append(button->objectName());
    }
    names.sort();
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

/*
 * Every seat container the teacher's and the assistant's boards build,
 * driven as the board drives it: students seated through the container's
 * own path, the pointer entering a seat (the hover bar with the role's
 * buttons), a seat floated over the board and sent back by a double click
 * or a drop (the students told), every floating seat sent back at once.
 */
class tst_SeatContainers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void hoverShowsTheRolesBar_data();
    void hoverShowsTheRolesBar();
    void floatingSeatGoesBack_data();
    void floatingSeatGoesBack();
    void allStepDown_data();
    void allStepDown();
    void resetWithTheBarOnASeat_data();
    void resetWithTheBarOnASeat();

private:
    void kinds();
    // A class of that kind in progress, the own user of that role, the
    // students 100 to 102 seated with the test engine's players; the strip
    // inside a main window, or on its own.
    void enterClass(Kind kind, const QString &role, bool mainWindow = true);
    PreviewVideoHolder *seatOf(const QString &userId) const
    {
        return m_strip->getActorPreview(userId, kCamera);
    }

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<Actors1vsNPreviewFrame> m_strip;
    std::vector<std::unique_ptr<TestPlayerAdapter>> m_players;
};

void tst_SeatContainers::initTestCase()
{
    qputenv("XDG_DATA_HOME", TestEnvironment::freshDir("home").toUtf8());
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(getSerializationCenter()->initialize());
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
}

void tst_SeatContainers::cleanupTestCase()
{
    StateLocalSaver::instance()->uninit();
    StateLocalSaver::destroyInstance();
    getSerializationCenter()->uninitialize();
    getSerializationCenter()->destory();
}

void tst_SeatContainers::cleanup()
{
    if (m_strip)
        m_strip->reset();
    m_strip.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window.reset();
    m_players.clear();
    FloatPreviewAutoAdjustMgr::instance()->reset();
    UserManager::soleInstance->reset();
    UserManager::soleInstance->setStudents({}, UserManager::OrderAsGiven);
    if (m_context) {
        delete std::exchange(m_context->currentClass, nullptr);
        delete std::exchange(m_context->classController, nullptr);
    }
    ClientContext::clientContext = nullptr;
    m_context.reset();
}

void tst_SeatContainers::kinds()
{
    QTest::addColumn<Kind>("kind");
}

void tst_SeatContainers::enterClass(Kind kind, const QString &role, bool mainWindow)
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = kind == Kind::OneToN ? AppMode1vsN : AppModeSmallClass;
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1"})").arg(role));
    m_context->classController = new TeacherClassController(m_context.get());
    m_context->currentClass = new ClassEntry(
            QStringLiteral(R"({"id":"%1"})").arg(QLatin1String(QTest::currentTestFunction())));
    m_context->currentClass->status = 2;
    if (mainWindow) {
        m_window = std::make_unique<MainWindow>(); // the bars' and floating seats' home
        m_window->setGeometry(100, 100, 1280, 720);
        m_window->show();
    }
    switch (kind) {
    case Kind::OneToN:
        m_strip = std::make_unique<Actors1vsNPreviewFrame>();
        break;
    case Kind::Small32:
        m_strip = std::make_unique<ActorsSmall32ClassPreviewFrameFlexible>();
        break;
    case Kind::SmallTeacher:
        m_strip = std::make_unique<ActorsSmallClassPreviewFrameFlexible>();
        break;
    }
    UserManager::soleInstance->setStudents(roster(ids(0, 3)), UserManager::OrderAsGiven);
    m_strip->setup();
    m_strip->setStudents(UserManager::soleInstance->getStudents());
    for (const QString &id : ids(0, 3)) {
        User *student = UserManager::soleInstance->getStudent(id);
        // A desktop client: the assistant may check its devices.
        student->clientType = QStringLiteral("windows");
        m_players.push_back(std::make_unique<TestPlayerAdapter>(kCamera));
        PreviewVideoHolder *holder = m_strip->addActorPreview(
                student, m_players.back().get(), VideoSourcePlayer, kCamera);
        QVERIFY(holder && holder->getVideoFrame());
        holder->render();
    }
    m_strip->setParent(m_window.get());
    m_strip->setGeometry(mainWindow ? QRect(0, 0, 1280, 200) : QRect(100, 100, 1280, 200));
    m_strip->show();
}

void tst_SeatContainers::hoverShowsTheRolesBar_data()
{
    kinds();
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("buttons");
    const QStringList teacher{"authorizeButton",
                              "controlCameraButton",
                              "controlMicButton",
                              "previewControlbarMoreButton",
                              "rewardButton"};
    const QStringList assistant{"checkDevicesButton"};
    QTest::newRow("one-to-N, teacher") << Kind::OneToN << "teacher" << teacher;
    QTest::newRow("32 students, teacher") << Kind::Small32 << "teacher" << teacher;
    QTest::newRow("32 students, assistant") << Kind::Small32 << "assistant" << assistant;
    QTest::newRow("small class, teacher") << Kind::SmallTeacher << "teacher" << teacher;
    QTest::newRow("small class, assistant") << Kind::SmallTeacher << "assistant" << assistant;
}

void tst_SeatContainers::hoverShowsTheRolesBar()
{
    QFETCH(Kind, kind);
    QFETCH(QString, role);
    QFETCH(QStringList, buttons);
    enterClass(kind, role);
    PreviewVideoHolder *holder = seatOf(QStringLiteral("101"));
    PreviewFrame *seat = holder->getVideoFrame();

    enterSeat(seat);

    auto *bar = seat->findChild<PreviewControlBar *>(QStringLiteral("previewControlBar"));
    QVERIFY(bar);
    QCOMPARE(bar->getPreview(), holder);
    QVERIFY(!bar->isHidden());
    QCOMPARE(shownButtons(bar), buttons);

    QCursor::setPos(0, 0); // off the main window
    QTRY_VERIFY(bar->isHidden());
    QCOMPARE(bar->getPreview(), static_cast<PreviewVideoHolder *>(nullptr));
}

void tst_SeatContainers::floatingSeatGoesBack_data()
{
    kinds();
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("logged"); // by the strip as the seat goes back
    const QString small32 = QStringLiteral(
            "upplatform:ActorsSmall32ClassPreviewFrameFlexible::onDoubleClickFloatPreviewFrame:");
    QTest::newRow("one-to-N, double click") << Kind::OneToN << false << QString();
    QTest::newRow("one-to-N, drop") << Kind::OneToN << true << QString();
    QTest::newRow("32 students, double click") << Kind::Small32 << false << small32;
    QTest::newRow("32 students, drop") << Kind::Small32 << true << QString();
    QTest::newRow("small class, double click") << Kind::SmallTeacher << false << QString();
    QTest::newRow("small class, drop") << Kind::SmallTeacher << true << QString();
}

void tst_SeatContainers::floatingSeatGoesBack()
{
    QFETCH(Kind, kind);
    QFETCH(bool, drop);
    QFETCH(QString, logged);
    enterClass(kind, QStringLiteral("teacher"));
    QPointer<FloatPreviewFrame> frame = m_strip->changePreviewToFloat("101", kCamera);
    LogCapture log;
    QVERIFY(frame && frame->getPreviewFrame());
    QVERIFY(!seatOf(QStringLiteral("101")) || !seatOf(QStringLiteral("101"))->getStream());
    QSignalSpy told(m_strip.get(), &ActorsPreviewFrame::signal_changeFloatToPreview);

    if (drop) {
        // Dragged a little and let go where no board takes it.
        QWidget *layer = frame->getPreviewFrame()->foregroundLayer();
        sendMouse(layer, QEvent::MouseButtonPress, QPoint(10, 10));
        sendMouse(layer, QEvent::MouseMove, QPoint(40, 40));
        sendMouse(layer, QEvent::MouseButtonRelease, QPoint(40, 40));
    } else {
        PreviewFrame *floating = frame->getPreviewFrame();
        Q_EMIT floating->signal_doubleClicked(floating);
    }

    QTRY_COMPARE(told.count(), 1);
    QCOMPARE(told.constFirst().at(0).toString(), QStringLiteral("101"));
    if (!logged.isEmpty())
        QCOMPARE(log.count(logged), 1);
    QVERIFY(!m_strip->hasFloatPreviews());
    PreviewVideoHolder *back = seatOf(QStringLiteral("101"));
    QVERIFY(back && back->getVideoFrame());
    QCOMPARE(back->getStream(), m_players.at(1).get());
    QTRY_VERIFY(!frame);
}

void tst_SeatContainers::allStepDown_data()
{
    kinds();
    QTest::newRow("one-to-N") << Kind::OneToN;
    QTest::newRow("32 students") << Kind::Small32;
    QTest::newRow("small class") << Kind::SmallTeacher;
}

void tst_SeatContainers::allStepDown()
{
    QFETCH(Kind, kind);
    enterClass(kind, QStringLiteral("teacher"));
    QPointer<FloatPreviewFrame> first = m_strip->changePreviewToFloat("100", kCamera);
    QPointer<FloatPreviewFrame> second = m_strip->changePreviewToFloat("102", kCamera);
    QVERIFY(first && second);
    QSignalSpy told(m_strip.get(), &ActorsPreviewFrame::signal_changeFloatToPreview);

    m_strip->changeAllFloatToPreview();

    QCOMPARE(told.count(), 2);
    QVERIFY(!m_strip->hasFloatPreviews());
    for (const char *id : {"100", "102"}) {
        PreviewVideoHolder *back = seatOf(QLatin1String(id));
        QVERIFY2(back && back->getVideoFrame() && back->getStream(), id);
    }
    // No window is left on screen.
    QTRY_VERIFY(!first && !second);
}

void tst_SeatContainers::resetWithTheBarOnASeat_data()
{
    kinds();
    QTest::addColumn<bool>("mainWindow");
    QTest::newRow("one-to-N") << Kind::OneToN << true;
    QTest::newRow("one-to-N, no main window") << Kind::OneToN << false;
    QTest::newRow("32 students") << Kind::Small32 << true;
}

void tst_SeatContainers::resetWithTheBarOnASeat()
{
    QFETCH(Kind, kind);
    QFETCH(bool, mainWindow);
    enterClass(kind, QStringLiteral("teacher"), mainWindow);
    PreviewFrame *seat = seatOf(QStringLiteral("101"))->getVideoFrame();
    enterSeat(seat);
    QPointer<PreviewControlBar> bar
            = seat->findChild<PreviewControlBar *>(QStringLiteral("previewControlBar"));
    QVERIFY(bar);

    // The class is left with the pointer on the seat.
    m_strip->reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(bar);
    QVERIFY(bar->isHidden());
    QCOMPARE(bar->getPreview(), static_cast<PreviewVideoHolder *>(nullptr));
}

QTEST_MAIN(tst_SeatContainers)
#include "tst_seatcontainers.moc"
