#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "controller/studentclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "devicestatus.h"
#include "loopbackimsession.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "testengine.h"
#include "uisupport.h"
#include "view/classreward/classreward.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/mainwindow.h"
#include "view/popup/micstatuspopupview.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/previewstatusbar.h"
#include "view/previewframe/previewuserinfobar.h"
#include "view/previewframe/videoforegroundframe.h"
#include "view/previewframe/videoholder.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const StreamType kCameraAndMicrophone = StreamType(StreamType_Video | StreamType_Audio);

QString text(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

// The pointer entering or leaving a widget, as the window system tells it.
void hover(QWidget *widget, bool enter)
{
    if (enter) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
}

} // namespace

/*
 * The two bars over a seat's video: the name bar (name, reward count, type
 * sizes of a small class) and the status bar (presence, courseware and
 * whiteboard rights with their toasts, camera, volume and the microphone
 * pop-up). Real seats in a main window, bound to holders that play the test
 * engine's players; device statuses go through the class controller's own
 * device controller, rewards through the business client's and the in-class
 * session's signals.
 */
class tst_PreviewBars : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void rewardCount_data();
    void rewardCount();
    void nameFollowsTheCamera();
    void coreSlotShowsTheBars();
    void longNameIsElided();
    void nameIsDrawnAsALabelDrawsIt_data();
    void nameIsDrawnAsALabelDrawsIt();
    void smallClassTypeSizes_data();
    void smallClassTypeSizes();

    void iconsOfTheClass_data();
    void iconsOfTheClass();
    void barFollowsTheSeat();
    void cameraIcon_data();
    void cameraIcon();
    void volumePictures_data();
    void volumePictures();
    void partialSmallClassVolume_data();
    void partialSmallClassVolume();
    void whiteboardRight_data();
    void whiteboardRight();
    void coursewareRight_data();
    void coursewareRight();
    void presence();
    void microphonePopupOnHover_data();
    void microphonePopupOnHover();
    void microphonePopupClosesWhenTheMicrophoneOpens();
    void microphonePopupPlacement_data();
    void microphonePopupPlacement();

private:
    // The own user "me" of that role in a class of that app mode, with
    // teacher t1, students s1 and s2 and assistant a1, the test engine
    // running unless told otherwise.
    void enterClass(const QString &role,
                    int appMode,
                    const QString &smallClassMode = QString(),
                    bool engine = true);
    // The user's seat at that size, its holder rendered with a player.
    PreviewFrame *renderedSeat(const QString &userId, const QSize &size = QSize(320, 180));
    PreviewVideoHolder *holderOf(const PreviewFrame *seat) const;
    UserState *state(const QString &id) const
    {
        return UserManager::soleInstance->getUserState(id);
    }

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<MainWindow> m_window;
    std::vector<std::unique_ptr<TestPlayerAdapter>> m_players;
    std::vector<std::unique_ptr<PreviewVideoHolder>> m_holders;
};

void tst_PreviewBars::initTestCase()
{
    qRegisterMetaType<StreamType>();
    qRegisterMetaType<StreamDeviceStatus>();
    qRegisterMetaType<StreamVolumeLevel>();
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_PreviewBars::cleanup()
{
    // Seats first: the registry's states announce their end to the bars.
    ToastTipManager::instance()->uninit();
    m_holders.clear();
    m_window.reset();
    m_players.clear();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    ImSession::imSession = nullptr;
    m_session.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_PreviewBars::enterClass(const QString &role,
                                 int appMode,
                                 const QString &smallClassMode,
                                 bool engine)
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = appMode;
    m_context->setParameter(QStringLiteral("smallClassMode"), smallClassMode);
    m_context->smallClassMode = smallClassMode;
    m_context->businessService = new DefaultBusinessService(m_context.get());
    m_context->classReward = QSharedPointer<ClassReward>::create(appMode);
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1"})").arg(role));
    if (role == QLatin1String("teacher"))
        m_context->classController = new TeacherClassController(m_context.get());
    else
        m_context->classController = new StudentClassController(m_context.get());
    for (const char *user : {R"({"id":"t1","name":"Ms Li","type":"teacher"})",
                             R"({"id":"s1","name":"Tom","type":"student"})",
                             R"({"id":"s2","name":"Ann","type":"student"})",
                             R"({"id":"a1","name":"Bob","type":"assistant"})"})
        UserManager::soleInstance->addUser(QString::fromLatin1(user));
    UserManager::soleInstance->addStudent(QStringLiteral("s1"), QStringLiteral("Tom"), {}, {});
    UserManager::soleInstance->addStudent(QStringLiteral("s2"), QStringLiteral("Ann"), {}, {});
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    ImSession::imSession = m_session.get();
    if (engine) {
        m_engine = std::make_unique<TestEngine>();
        StreamContext::streamContext = m_engine.get();
    }
    m_window = std::make_unique<MainWindow>();
    m_window->resize(800, 600);
    ToastTipManager::instance()->init(m_window.get());
}

PreviewFrame *tst_PreviewBars::renderedSeat(const QString &userId, const QSize &size)
{
    User *user = UserManager::soleInstance->getUser(userId);
    m_players.push_back(std::make_unique<TestPlayerAdapter>(kCameraAndMicrophone));
    auto *seat = new PreviewFrame(m_window.get(), false);
    seat->setGeometry(QRect(QPoint(20, 20), size));
    m_holders.push_back(std::make_unique<PreviewVideoHolder>(
            user, VideoSourcePlayer, m_players.back().get(), nullptr, kCameraAndMicrophone, false));
    m_holders.back()->setVideoFrame(seat);
    m_holders.back()->render();
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get()) ? seat : nullptr;
}

PreviewVideoHolder *tst_PreviewBars::holderOf(const PreviewFrame *seat) const
{
    for (const auto &holder : m_holders) {
        if (holder->getVideoFrame() == seat)
            return holder.get();
    }
    return nullptr;
}

// The name bar.

void tst_PreviewBars::rewardCount_data()
{
    QTest::addColumn<QString>("seatUser");
    QTest::addColumn<QString>("rewarded");
    QTest::addColumn<bool>("fromSession");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");

    QTest::newRow("none") << "s1"
                          << "s1" << false << 0 << "";
    QTest::newRow("five") << "s1"
                          << "s1" << false << 5 << "5";
    QTest::newRow("999") << "s1"
                         << "s1" << true << 999 << "999";
    QTest::newRow("1000") << "s1"
                          << "s1" << true << 1000 << "999+";
    QTest::newRow("teacher") << "t1"
                             << "t1" << false << 5 << "";
    QTest::newRow("assistant") << "a1"
                               << "a1" << true << 5 << "";
    QTest::newRow("another student") << "s1"
                                     << "s2" << false << 5 << "";
}

void tst_PreviewBars::rewardCount()
{
    QFETCH(QString, seatUser);
    QFETCH(QString, rewarded);
    QFETCH(bool, fromSession);
    QFETCH(int, count);
    QFETCH(QString, shown);
    enterClass(QStringLiteral("teacher"), AppMode1vsN);
    PreviewFrame *seat = renderedSeat(seatUser);
    QVERIFY(seat);
    PreviewUserInfoBar *bar = seat->getUserInfoBar();
    const int starsBefore = state(seatUser)->getStarNum();

    if (fromSession)
        Q_EMIT m_session->signal_rewardCountChanged(rewarded, 42, count);
    else
        Q_EMIT m_context->businessService->signal_classRewardCountChanged(
                rewarded, 42, count, QString());

    // Every update carries the class's count, whoever it is for.
    QCOMPARE(m_context->classReward->classRewardCount(), 42);
    QCOMPARE(!bar->rewardIcon()->isHidden(), !shown.isEmpty());
    QCOMPARE(!bar->rewardCount()->isHidden(), !shown.isEmpty());
    if (!shown.isEmpty())
        QCOMPARE(bar->rewardCount()->text(), shown);
    // The own student's stars follow the in-class count too (the registry
    // hears the business client's count itself).
    const bool forThisStudent = seatUser == rewarded && seatUser.startsWith('s');
    if (fromSession)
        QCOMPARE(state(seatUser)->getStarNum(), forThisStudent ? count : starsBefore);
}

void tst_PreviewBars::nameFollowsTheCamera()
{
    enterClass(QStringLiteral("teacher"), AppMode1vsN);
    PreviewFrame *seat = renderedSeat(QStringLiteral("s1"));
    QVERIFY(seat);
    PreviewUserInfoBar *bar = seat->getUserInfoBar();
    QTRY_COMPARE(bar->nameLabel()->text(), QStringLiteral("Tom"));

    deviceStatus(QStringLiteral("s1"), StreamType_Video, StreamDeviceStatus_Muted);
    QCOMPARE(bar->nameLabel()->text(), QString());
    deviceStatus(QStringLiteral("s1"), StreamType_Video, StreamDeviceStatus_Normal);
    QCOMPARE(bar->nameLabel()->text(), QStringLiteral("Tom"));

    Q_EMIT m_session->signal_rewardCountChanged(QStringLiteral("s1"), 3, 3);
    QVERIFY(!bar->rewardIcon()->isHidden());
    holderOf(seat)->reset();
    QCOMPARE(bar->nameLabel()->text(), QString());
    QVERIFY(bar->rewardIcon()->isHidden());
    QVERIFY(bar->rewardCount()->isHidden());
}

void tst_PreviewBars::coreSlotShowsTheBars()
{
    enterClass(QStringLiteral("teacher"), AppMode1vsN);
    auto *slot = new CoreVideoFrame(m_window.get());
    slot->setGeometry(0, 0, 640, 360);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The board's holder of the slot is a plain VideoHolder.
    VideoHolder holder;
    m_players.push_back(std::make_unique<TestPlayerAdapter>(kCameraAndMicrophone));
    slot->attachVideo(&holder);
    holder.setUser(UserManager::soleInstance->getUser(QStringLiteral("s1")));
    holder.setVideoSource(VideoSourcePlayer, m_players.back().get());
    holder.setStreamType(kCameraAndMicrophone);
    holder.setVideoFrame(slot->getPreviewFrame());
    holder.render();
    PreviewFrame *seat = slot->getPreviewFrame();

    QTRY_COMPARE(seat->getUserInfoBar()->nameLabel()->text(), QStringLiteral("Tom"));
    QVERIFY(!seat->getStatusBar()->isHidden());
    deviceStatus(QStringLiteral("s1"), StreamType_Audio, StreamDeviceStatus_Normal);
    Q_EMIT StreamContext::signalObject()->signal_streamVolumedChanged(
            {{m_players.back().get(), StreamVolumeLevel(3)}});
    QVERIFY(!seat->getStatusBar()->volumeIcon()->isHidden());
    deviceStatus(QStringLiteral("s1"), StreamType_Video, StreamDeviceStatus_Muted);
    QVERIFY(!seat->getStatusBar()->cameraCloseIcon()->isHidden());
    slot->detachVideo();
}

void tst_PreviewBars::longNameIsElided()
{
    enterClass(QStringLiteral("teacher"), AppMode1vsN);
    const QString name = QStringLiteral("Maximilian Alexander von Hohenberg");
    UserManager::soleInstance->getUser(QStringLiteral("s1"))->name = name;
    PreviewFrame *seat = renderedSeat(QStringLiteral("s1"), QSize(110, 80));
    QVERIFY(seat);
    ActorNameLabel *label = seat->getUserInfoBar()->nameLabel();
    QTRY_VERIFY(label->text().endsWith(QChar(0x2026)));
    const int narrowLength = label->text().size();

    seat->setGeometry(QRect(QPoint(20, 20), QSize(700, 300)));
    seat->resize();

    QTRY_COMPARE(label->text(), name);
    QVERIFY(narrowLength < name.size());
    QCOMPARE(label->entireText(), name);
}

void tst_PreviewBars::nameIsDrawnAsALabelDrawsIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("shownBefore");

    const QString sized = QStringLiteral(
            "background-color:rgba(255,255,255,0);color:#ffffff;border: none;font: 12px;");
    QTest::newRow("short name") << QStringLiteral("Tom") << 159 << QString() << QString();
    QTest::newRow("descenders") << QStringLiteral("Ms Lin, gypsy") << 159 << QString() << QString();
    QTest::newRow("elided") << QStringLiteral("Maximilian Alexander von Hohenberg") << 90
                            << QString() << QString();
    QTest::newRow("Chinese") << QStringLiteral("王小明") << 159 << QString() << QString();
    QTest::newRow("Chinese and Latin") << QStringLiteral("Tom 王") << 159 << QString() << QString();
    QTest::newRow("written right to left")
            << QStringLiteral("سارة") << 159 << QString() << QString();
    QTest::newRow("small class type") << QStringLiteral("Tom") << 159 << sized << QString();
    QTest::newRow("renamed after a paint")
            << QStringLiteral("Ms Lin") << 159 << QString() << QStringLiteral("Tom");
    QTest::newRow("restyled after a paint")
            << QStringLiteral("Tom") << 159 << sized << QStringLiteral("Tom");
}

// The name bar's label lays its text out once; what it draws over a seat's
// picture is what a plain label with its style draws, to the pixel.
void tst_PreviewBars::nameIsDrawnAsALabelDrawsIt()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(QString, style);
    QFETCH(QString, shownBefore);
    PreviewUserInfoBar bar;
    bar.setup();
    ActorNameLabel *label = bar.nameLabel();
    // Over a seat's picture: a backdrop of its colour under each, owning
    // what it shows (the bar's label goes back to the bar at the end).
    const auto onBackdrop = [width](QLabel *shown) {
        auto backdrop = std::make_unique<QWidget>();
        backdrop->setFixedSize(width + 12, 24);
        backdrop->setAutoFillBackground(true);
        QPalette colours = backdrop->palette();
        colours.setColor(QPalette::Window, QColor(0, 0, 200));
        backdrop->setPalette(colours);
        shown->setParent(backdrop.get());
        shown->setGeometry(6, 2, width, 20);
        return backdrop;
    };
    auto *plain = new QLabel;
    plain->setTextFormat(Qt::PlainText);
    plain->setStyleSheet(label->styleSheet());
    const std::unique_ptr<QWidget> plainBackdrop = onBackdrop(plain);
    const std::unique_ptr<QWidget> labelBackdrop = onBackdrop(label);
    const auto giveBack = qScopeGuard([&] { label->setParent(&bar); });
    if (!shownBefore.isEmpty()) {
        label->setText(shownBefore);
        labelBackdrop->grab();
    }
    if (!style.isEmpty()) {
        label->setStyleSheet(style);
        plain->setStyleSheet(style);
    }
    const QString shown = label->fontMetrics().elidedText(name, Qt::ElideRight, width);
    label->setText(shown);
    plain->setText(shown);

    const QImage drawn = labelBackdrop->grab().toImage();
    QCOMPARE(drawn, plainBackdrop->grab().toImage());
    // A label with no text shows nothing of it: the two are not alike by
    // chance.
    plain->clear();
    QVERIFY(drawn != plainBackdrop->grab().toImage());
}

void tst_PreviewBars::smallClassTypeSizes_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("namePixels");
    QTest::addColumn<int>("countPixels");

    QTest::newRow("small class, mode 0") << int(AppModeSmallClass) << 0 << 12 << 10;
    QTest::newRow("small class, mode 1") << int(AppModeSmallClass) << 1 << 14 << 12;
    QTest::newRow("one-to-N keeps its sizes") << int(AppMode1vsN) << 0 << 14 << 12;
}

void tst_PreviewBars::smallClassTypeSizes()
{
    QFETCH(int, appMode);
    QFETCH(int, mode);
    enterClass(QStringLiteral("teacher"), appMode);
    PreviewFrame *seat = renderedSeat(QStringLiteral("s1"));
    QVERIFY(seat);
    PreviewUserInfoBar *bar = seat->getUserInfoBar();

    seat->updateDisplay(mode);

    QCOMPARE(seat->getUpdateDisplay(), mode);
    bar->nameLabel()->ensurePolished();
    bar->rewardCount()->ensurePolished();
    QTEST(bar->nameLabel()->font().pixelSize(), "namePixels");
    QTEST(bar->rewardCount()->font().pixelSize(), "countPixels");
    QCOMPARE(bar->nameLabel()->text(), QStringLiteral("Tom"));
}

// The status bar.

void tst_PreviewBars::iconsOfTheClass_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<bool>("engine");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("authorized");
    QTest::addColumn<bool>("volume");

    QTest::newRow("one-to-N") << int(AppMode1vsN) << "" << true << true << true << true;
    QTest::newRow("large class") << int(AppModeLargeClass) << "" << true << false << false << true;
    QTest::newRow("large-group class")
            << int(AppModeSmallClass) << "largeGroupClass" << true << true << false << true;
    QTest::newRow("small class") << int(AppModeSmallClass) << "super" << true << true << true
                                 << true;
    QTest::newRow("no engine") << int(AppMode1vsN) << "" << false << true << true << false;
}

void tst_PreviewBars::iconsOfTheClass()
{
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(bool, engine);
    enterClass(QStringLiteral("teacher"), appMode, smallClassMode, engine);
    auto *seat = new PreviewFrame(m_window.get(), false);
    PreviewStatusBar *bar = seat->getStatusBar();

    QTEST(bar->offlineIcon() != nullptr, "offline");
    QTEST(bar->authorizedIcon() != nullptr, "authorized");
    QTEST(bar->volumeIcon() != nullptr, "volume");
    QVERIFY(bar->coursewareIcon() && bar->cameraCloseIcon());
    QCOMPARE(bar->height(), 18);
    // Every icon waits for its state; the bar for a holder.
    for (QLabel *icon : bar->findChildren<QLabel *>()) {
        QVERIFY2(icon->isHidden(), qPrintable(icon->objectName()));
        QCOMPARE(icon->size(), QSize(12, 12));
    }
    QVERIFY(bar->isHidden());
    QVERIFY(bar->isWantVisible());
    for (const char *name :
         {"someoneoffline", "bar_coursware_authorize3", "bar_authorized", "bar_camera_close"})
        QVERIFY(!QPixmap(QStringLiteral(":/icon/images/preview/%1.png").arg(name)).isNull());
    QVERIFY(!QPixmap(QStringLiteral(":/icon/images/preview/status_rewardnum.png")).isNull());
}

void tst_PreviewBars::barFollowsTheSeat()
{
    enterClass(QStringLiteral("teacher"), AppMode1vsN);
    PreviewFrame *seat = renderedSeat(QStringLiteral("s1"));
    QVERIFY(seat);
    PreviewStatusBar *bar = seat->getStatusBar();
    PreviewVideoHolder *holder = holderOf(seat);
    QVERIFY(bar->isVisible());
    // The status bar along the top of the video, the name bar along its bottom.
    QTRY_COMPARE(bar->geometry(), QRect(0, 0, 320, 18));
    QTRY_COMPARE(seat->getUserInfoBar()->geometry(), QRect(0, 180 - 22, 320, 22));

    holder->reset();
    QVERIFY(bar->isHidden());
    QVERIFY(bar->isWantVisible());

    // A seat told to hide its bars keeps them hidden through the next render.
    holder->setUser(UserManager::soleInstance->getUser(QStringLiteral("s1")));
    holder->setVideoSource(VideoSourcePlayer, m_players.back().get());
    holder->setVideoFrame(seat);
    seat->showPreviewFrameBar(false);
    holder->render();
    QVERIFY(bar->isHidden());
    QVERIFY(!bar->isWantVisible());
}

void tst_PreviewBars::cameraIcon_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("shown");

    QTest::newRow("unknown") << 0 << false;
    QTest::newRow("open") << 1 << false;
    QTest::newRow("closed") << 2 << true;
    QTest::newRow("not found") << 3 << true;
    QTest::newRow("failed") << 4 << true;
    QTest::newRow("not allowed") << 5 << true;
}

void tst_PreviewBars::cameraIcon()
{
    QFETCH(int, status);
    enterClass(QStringLiteral("teacher"), AppMode1vsN);
    PreviewFrame *seat = renderedSeat(QStringLiteral("s1"));
    QVERIFY(seat);
    QLabel *icon = seat->getStatusBar()->cameraCloseIcon();
    deviceStatus(QStringLiteral("s1"), StreamType_Video, StreamDeviceStatus_Muted);
    QVERIFY(!icon->isHidden());

    deviceStatus(QStringLiteral("s1"), StreamType_Video, status);

    QTEST(!icon->isHidden(), "shown");
    holderOf(seat)->reset();
    QVERIFY(icon->isHidden());
}

void tst_PreviewBars::volumePictures_data()
{
    QTest::addColumn<int>("micStatus");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("picture");

    QTest::newRow("silent") << 1 << 0 << "preview_volume_level0.png";
    QTest::newRow("level 1") << 1 << 1 << "preview_volume_level1.png";
    QTest::newRow("level 2") << 1 << 2 << "preview_volume_level2.png";
    QTest::newRow("level 3") << 1 << 3 << "preview_volume_level3.png";
    QTest::newRow("level 4") << 1 << 4 << "preview_volume_level3.png";
    QTest::newRow("level 5") << 1 << 5 << "preview_volume_level4.png";
    QTest::newRow("level 6") << 1 << 6 << "preview_volume_level4.png";
    QTest::newRow("level 7") << 1 << 7 << "preview_volume_level5.png";
    QTest::newRow("level 8") << 1 << 8 << "preview_volume_level5.png";
    QTest::newRow("closed microphone") << 2 << 8 << "bar_mic_close.png";
    QTest::newRow("no microphone") << 3 << 0 << "bar_mic_close.png";
}

void tst_PreviewBars::volumePictures()
{
    QFETCH(int, micStatus);
    QFETCH(int, level);
    enterClass(QStringLiteral("teacher"), AppMode1vsN);
    PreviewFrame *seat = renderedSeat(QStringLiteral("s1"));
    QVERIFY(seat);
    VolumeIndicationLabel *icon = seat->getStatusBar()->volumeIcon();
    deviceStatus(QStringLiteral("s1"), StreamType_Audio, micStatus);

    Q_EMIT StreamContext::signalObject()->signal_streamVolumedChanged(
            {{m_players.back().get(), StreamVolumeLevel(level)}});

    QVERIFY(!icon->isHidden());
    QFETCH(QString, picture);
    QCOMPARE(icon->imagePath(), QStringLiteral(":/icon/images/preview/") + picture);
    QVERIFY(!QPixmap(icon->imagePath()).isNull());
    // Painted scaled into the icon's square.
    const QImage painted = icon->grab().toImage();
    QCOMPARE(painted.size(), QSize(12, 12));
    QVERIFY(painted != QImage(QSize(12, 12), painted.format()));
}

void tst_PreviewBars::partialSmallClassVolume_data()
{
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<QString>("seatUser");
    QTest::addColumn<QList<int>>("grants");
    QTest::addColumn<bool>("shown");

    const QList<int> none;
    QTest::newRow("teacher, no grant") << "teacher"
                                       << "partial"
                                       << "s1" << none << false;
    QTest::newRow("teacher, granted") << "teacher"
                                      << "partial"
                                      << "s1" << QList<int>{3} << true;
    QTest::newRow("teacher, microphone granted") << "teacher"
                                                 << "partial"
                                                 << "s1" << QList<int>{2} << true;
    QTest::newRow("teacher, grant withdrawn") << "teacher"
                                              << "partial"
                                              << "s1" << QList<int>{3, 0} << false;
    QTest::newRow("teacher's own seat") << "teacher"
                                        << "partial"
                                        << "me" << none << true;
    QTest::newRow("student, another student") << "student"
                                              << "partial"
                                              << "s1" << none << true;
    QTest::newRow("student, own seat") << "student"
                                       << "partial"
                                       << "me" << none << false;
    QTest::newRow("teacher, every stream on") << "teacher"
                                              << "super"
                                              << "s1" << none << true;
}

void tst_PreviewBars::partialSmallClassVolume()
{
    QFETCH(QString, viewer);
    QFETCH(QString, smallClassMode);
    QFETCH(QString, seatUser);
    QFETCH(QList<int>, grants);
    enterClass(viewer, AppModeSmallClass, smallClassMode);
    PreviewFrame *seat = renderedSeat(seatUser);
    QVERIFY(seat);

    for (int grant : grants)
        Q_EMIT NotificationCenter::instance()->signal_userStreamAuthorizationAccept(
                seatUser, StreamType(grant));

    QTEST(!seat->getStatusBar()->volumeIcon()->isHidden(), "shown");
}

void tst_PreviewBars::whiteboardRight_data()
{
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<QString>("seatUser");
    QTest::addColumn<QList<bool>>("changes");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<bool>("iconShown");

    QTest::newRow("revoked without a grant")
            << "student"
            << "me" << QList<bool>{false} << QStringList() << false;
    QTest::newRow("granted") << "student"
                             << "me" << QList<bool>{true}
                             << QStringList{text("studentcanusescribble")} << true;
    QTest::newRow("granted and revoked")
            << "student"
            << "me" << QList<bool>{true, false}
            << QStringList{text("studentcanusescribble"), text("studentcannotusescribble")}
            << false;
    QTest::newRow("another student's seat") << "student"
                                            << "s1" << QList<bool>{true} << QStringList() << true;
    QTest::newRow("teacher") << "teacher"
                             << "s1" << QList<bool>{true, false} << QStringList() << false;
}

void tst_PreviewBars::whiteboardRight()
{
    QFETCH(QString, viewer);
    QFETCH(QString, seatUser);
    QFETCH(QList<bool>, changes);
    enterClass(viewer, AppMode1vsN);
    PreviewFrame *seat = renderedSeat(seatUser);
    QVERIFY(seat);
    QLabel *icon = seat->getStatusBar()->authorizedIcon();

    // As the teacher's command (or the student's acknowledgement) arrives.
    for (bool authorize : changes)
        state(seatUser)->updateStates(
                QStringLiteral(R"({"cmd":"authorize","result":"%1"})").arg(authorize ? 1 : 0));

    QTEST(shownToastTexts(), "toasts");
    QTEST(!icon->isHidden(), "iconShown");
}

void tst_PreviewBars::coursewareRight_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("seatUser");
    QTest::addColumn<QStringList>("toasts");

    QTest::newRow("own seat") << int(AppMode1vsN) << "me"
                              << QStringList{text("studentAuthorizeCoursware"),
                                             text("studentUnAuthorizeCoursware")};
    QTest::newRow("another student's seat") << int(AppMode1vsN) << "s1" << QStringList();
    QTest::newRow("large class") << int(AppModeLargeClass) << "me" << QStringList();
}

void tst_PreviewBars::coursewareRight()
{
    QFETCH(int, appMode);
    QFETCH(QString, seatUser);
    enterClass(QStringLiteral("student"), appMode);
    // A right held before the seat rendered shows at once.
    state(seatUser)->setAuthorizeCoursware(true);
    PreviewFrame *seat = renderedSeat(seatUser);
    QVERIFY(seat);
    QLabel *icon = seat->getStatusBar()->coursewareIcon();
    QVERIFY(!icon->isHidden());

    state(seatUser)->setAuthorizeCoursware(false);
    state(seatUser)->notifyAuthorizeCourswareStatus();
    QVERIFY(icon->isHidden());
    state(seatUser)->setAuthorizeCoursware(true);
    state(seatUser)->notifyAuthorizeCourswareStatus();
    QVERIFY(!icon->isHidden());
    state(seatUser)->setAuthorizeCoursware(false);
    state(seatUser)->notifyAuthorizeCourswareStatus();

    // The first revocation's toast made way for the same text again.
    QTEST(shownToastTexts(), "toasts");
}

void tst_PreviewBars::presence()
{
    enterClass(QStringLiteral("assistant"), AppMode1vsN);
    PreviewFrame *studentSeat = renderedSeat(QStringLiteral("s1"));
    PreviewFrame *teacherSeat = renderedSeat(QStringLiteral("t1"));
    QVERIFY(studentSeat && teacherSeat);
    QLabel *student = studentSeat->getStatusBar()->offlineIcon();
    QLabel *teacher = teacherSeat->getStatusBar()->offlineIcon();
    OnlineListCommunicator *members = MsgChannelManager::instance()->getOnlineListCommunicator();
    NotificationCenter *hub = NotificationCenter::instance();

    Q_EMIT members->signal_StudentOffline(QStringLiteral("s1"), false);
    // Through the event loop.
    QVERIFY(student->isHidden());
    QTRY_VERIFY(!student->isHidden());
    QVERIFY(teacher->isHidden());
    OnlineMemberItem member;
    member.uid = QStringLiteral("s2");
    Q_EMIT members->signal_StudentEnterRoom(member);
    member.uid = QStringLiteral("s1");
    Q_EMIT members->signal_StudentEnterRoom(member);
    QTRY_VERIFY(student->isHidden());

    Q_EMIT hub->signal_TeacherOffLine();
    QTRY_VERIFY(!teacher->isHidden());
    QVERIFY(student->isHidden());
    Q_EMIT hub->signal_TeacherJoin();
    QTRY_VERIFY(teacher->isHidden());
    Q_EMIT hub->signal_TeacherLeave();
    QTRY_VERIFY(!teacher->isHidden());

    // A reset seat hears no presence any more.
    holderOf(teacherSeat)->reset();
    QVERIFY(teacher->isHidden());
    Q_EMIT hub->signal_TeacherOffLine();
    Q_EMIT members->signal_StudentOffline(QStringLiteral("s1"), true);
    QTRY_VERIFY(!student->isHidden());
    QVERIFY(teacher->isHidden());
}

void tst_PreviewBars::microphonePopupOnHover_data()
{
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<QString>("seatUser");
    QTest::addColumn<int>("micStatus");
    QTest::addColumn<QString>("tip");

    QTest::newRow("teacher, closed") << "teacher"
                                     << "s1" << 2 << text("mic_closed");
    QTest::newRow("teacher, open") << "teacher"
                                   << "s1" << 1 << "";
    QTest::newRow("student, own") << "student"
                                  << "me" << 3 << text("mic_notfound");
    QTest::newRow("student, another's") << "student"
                                        << "s1" << 2 << "";
}

void tst_PreviewBars::microphonePopupOnHover()
{
    QFETCH(QString, viewer);
    QFETCH(QString, seatUser);
    QFETCH(int, micStatus);
    QFETCH(QString, tip);
    enterClass(viewer, AppMode1vsN);
    PreviewFrame *seat = renderedSeat(seatUser);
    QVERIFY(seat);
    PreviewStatusBar *bar = seat->getStatusBar();
    deviceStatus(seatUser, StreamType_Audio, micStatus);

    hover(bar->volumeIcon(), true);

    QPointer<MicStatusPopupView> popup = bar->micStatusPopup();
    QCOMPARE(popup.isNull(), tip.isEmpty());
    if (!popup)
        return;
    QCOMPARE(popup->text(), tip);
    QCOMPARE(popup->parentWidget(), m_window.get());
    QVERIFY(popup->isVisible());
    const QPoint below = bar->volumeIcon()->mapToGlobal(QPoint(0, bar->volumeIcon()->height()));
    QCOMPARE(popup->geometry().top(), below.y() + 2);
    // A second enter keeps the one tip.
    hover(bar->volumeIcon(), true);
    QCOMPARE(bar->micStatusPopup(), popup.data());

    hover(bar->volumeIcon(), false);
    QVERIFY(popup.isNull());
}

void tst_PreviewBars::microphonePopupClosesWhenTheMicrophoneOpens()
{
    enterClass(QStringLiteral("teacher"), AppMode1vsN);
    PreviewFrame *seat = renderedSeat(QStringLiteral("s1"));
    QVERIFY(seat);
    PreviewStatusBar *bar = seat->getStatusBar();
    deviceStatus(QStringLiteral("s1"), StreamType_Audio, StreamDeviceStatus_Muted);
    hover(bar->volumeIcon(), true);
    QPointer<MicStatusPopupView> popup = bar->micStatusPopup();
    QVERIFY(popup);

    deviceStatus(QStringLiteral("s1"), StreamType_Audio, StreamDeviceStatus_Failed);
    QCOMPARE(popup->text(), text("mic_error"));
    deviceStatus(QStringLiteral("s1"), StreamType_Audio, StreamDeviceStatus_Normal);

    QVERIFY(!bar->micStatusPopup());
    QTRY_VERIFY(popup.isNull());
    QCOMPARE(bar->volumeIcon()->imagePath(),
             QStringLiteral(":/icon/images/preview/preview_volume_level0.png"));
}

void tst_PreviewBars::microphonePopupPlacement_data()
{
    QTest::addColumn<int>("anchorX");
    QTest::addColumn<QString>("side");

    QTest::newRow("centred") << 200 << "centre";
    QTest::newRow("at the screen's left edge") << 0 << "left";
    QTest::newRow("at the parent's right edge") << 388 << "right";
}

void tst_PreviewBars::microphonePopupPlacement()
{
    QFETCH(int, anchorX);
    QFETCH(QString, side);
    QWidget parent;
    parent.setGeometry(0, 100, 400, 300);
    auto *anchor = new QWidget(&parent);
    anchor->setGeometry(anchorX, 50, 12, 12);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    auto *popup = new MicStatusPopupView(&parent);
    QPointer<MicStatusPopupView> alive = popup;
    popup->setup();
    popup->setStatus(StreamDeviceStatus_NotAuthorized);

    popup->show(anchor);

    const int width = popup->width();
    const QLabel *label = popup->findChild<QLabel *>();
    QCOMPARE(label->text(), text("mic_unauthorized"));
    QCOMPARE(width, label->fontMetrics().horizontalAdvance(label->text()) + 8);
    const QPoint anchorAt = anchor->mapToGlobal(QPoint(0, 0));
    const int expectedX = side == QLatin1String("left")    ? anchorAt.x()
                          : side == QLatin1String("right") ? anchorAt.x() - width + 12
                                                           : anchorAt.x() - ((width - 12) >> 1);
    QCOMPARE(popup->geometry().topLeft(), QPoint(expectedX, anchorAt.y() + 14));

    // An unknown status: an empty tip as wide as its padding.
    popup->setStatus(StreamDeviceStatus_Background);
    QCOMPARE(popup->text(), QString());
    QCOMPARE(popup->width(), 8);
    // Deactivation closes it, and closing deletes it.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(popup, &deactivate);
    QTRY_VERIFY(alive.isNull());
}

QTEST_MAIN(tst_PreviewBars)
#include "tst_previewbars.moc"
