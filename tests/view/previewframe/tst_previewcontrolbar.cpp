#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "seatcontrolroom.h"
#include "testenvironment.h"
#include "userstatestore.h"
#include "view/common/uisettings.h"
#include "view/previewframe/floatpreviewcontrolbar.h"
#include "view/previewframe/lianmaipreviewcontrolbar.h"
#include "view/previewframe/previewcontrolbar.h"
#include "view/previewframe/previewcontrolbardropdownmenu.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoforegroundframe.h"
#include "view/previewframe/videoholder.h"

#include <QDateTime>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Names = QStringList;
using Params = QMap<QString, QString>;

const QString kTeacher = QStringLiteral("teacher");
const QString kAssistant = QStringLiteral("assistant");
const QString kStudent = QStringLiteral("student");

// The bar's buttons in layout order, by object name.
Names buttonNames(const PreviewControlBar *bar)
{
    Names names;
    for (const QPushButton *button :
         bar->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        names << button->objectName();
    return names;
}

// The buttons a user would see on the shown bar.
Names shownButtons(const PreviewControlBar *bar)
{
    Names names;
    for (const QPushButton *button :
         bar->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (button->isVisibleTo(bar))
            names << button->objectName();
    }
    return names;
}

QPushButton *button(const PreviewControlBar *bar, const QString &name)
{
    return bar->findChild<QPushButton *>(name);
}

// The arguments of each report of that name, its parameter map as a
// QVariantMap, which compares by value.
QList<QVariantList> reported(const ReportRecorder &reports, const char *name)
{
    QList<QVariantList> calls = reports.arguments(QLatin1String(name));
    for (QVariantList &arguments : calls) {
        for (QVariant &argument : arguments) {
            if (argument.userType() == qMetaTypeId<Params>()) {
                QVariantMap map;
                const Params params = argument.value<Params>();
                for (auto it = params.cbegin(); it != params.cend(); ++it)
                    map.insert(it.key(), it.value());
                argument = map;
            }
        }
    }
    return calls;
}

QString text(const QString &key)
{
    return UISettings::soleInstance()->getString(key);
}

} // namespace

/*
 * The seat control bars over a real seat in a class room whose controller,
 * devices and sessions are the program's own: the buttons each role gets,
 * which of them show on which seat and when, where the bar sits, and what
 * each click asks of the class (stream and in-class messages, reward
 * requests to a business server on the loopback) and reports.
 */
class tst_PreviewControlBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void buttonsByRole_data();
    void buttonsByRole();
    void shownButtonsFollowSeatAndClass_data();
    void shownButtonsFollowSeatAndClass();
    void classStartShowsStudentButtonsInPlace();
    void barSitsAtTheSeatsBottom_data();
    void barSitsAtTheSeatsBottom();
    void deviceClicksSwitchAndReport_data();
    void deviceClicksSwitchAndReport();
    void iconsFollowTheDeviceStatus();
    void microphoneClicksThatChangeNothing_data();
    void microphoneClicksThatChangeNothing();
    void authorisationGrantsAndRevokes();
    void authorisationLimitInSmallClass();
    void rewardOneReports_data();
    void rewardOneReports();
    void rewardMenuRewardsAndHoldsTheBar();
    void assistantChecksDesktopClientsOnly_data();
    void assistantChecksDesktopClientsOnly();
    void coHostBarEndsTheTalk_data();
    void coHostBarEndsTheTalk();

private:
    // A bar of that kind made as a container makes it, for the current user.
    template<class Bar = PreviewControlBar>
    Bar *makeBar();

    SeatControlRoom m_room;
};

void tst_PreviewControlBar::initTestCase()
{
    qRegisterMetaType<StreamType>();
    qRegisterMetaType<StreamDeviceStatus>();
    loadShippedUiTables(QStringLiteral("en"));
    // One-to-one classes of this installation give no rewards.
    TestEnvironment::writeResource(QStringLiteral("profile.ini"),
                                   R"({"1vs1":{"control":{"reward":"disabled"}}})");
    QVERIFY(UserStateStore::start());
    QVERIFY(m_room.start());
}

void tst_PreviewControlBar::cleanupTestCase()
{
    m_room.stop();
    UserStateStore::stop();
}

void tst_PreviewControlBar::cleanup()
{
    StateLocalSaver::instance()->clearDataInMemory(QStringLiteral("lianmaistart"));
    m_room.leave();
}

template<class Bar>
Bar *tst_PreviewControlBar::makeBar()
{
    auto *bar = new Bar(m_room.window());
    bar->setup();
    bar->hide();
    return bar;
}

void tst_PreviewControlBar::buttonsByRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<Names>("buttons");

    const Names teacherAll{"rewardButton",
                           "authorizeButton",
                           "controlCameraButton",
                           "controlMicButton",
                           "previewControlbarMoreButton"};
    QTest::newRow("teacher, one-to-N") << kTeacher << int(AppMode1vsN) << "" << 0 << teacherAll;
    QTest::newRow("teacher, small class")
            << kTeacher << int(AppModeSmallClass) << "super" << 0 << teacherAll;
    QTest::newRow("teacher, large class") << kTeacher << int(AppModeLargeClass) << "" << 0
                                          << Names{"controlCameraButton", "controlMicButton"};
    QTest::newRow("teacher, large-group class")
            << kTeacher << int(AppModeSmallClass) << "largeGroupClass" << 0
            << Names{"rewardButton",
                     "controlCameraButton",
                     "controlMicButton",
                     "previewControlbarMoreButton"};
    QTest::newRow("teacher, rewards off in the profile") << kTeacher << int(AppMode1vs1) << "" << 0
                                                         << Names{"authorizeButton",
                                                                  "controlCameraButton",
                                                                  "controlMicButton",
                                                                  "previewControlbarMoreButton"};
    QTest::newRow("assistant") << kAssistant << int(AppMode1vsN) << "" << 0
                               << Names{"checkDevicesButton"};
    QTest::newRow("assistant, large class")
            << kAssistant << int(AppModeLargeClass) << "" << 0 << Names{};
    QTest::newRow("assistant, experience lesson")
            << kAssistant << int(AppMode1vsN) << "" << 2 << Names{};
    QTest::newRow("student") << kStudent << int(AppMode1vsN) << "" << 0 << Names{};
}

void tst_PreviewControlBar::buttonsByRole()
{
    QFETCH(QString, role);
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(int, lessonType);
    QFETCH(Names, buttons);
    m_room.enter(role, appMode);
    m_room.context()->smallClassMode = smallClassMode;
    m_room.context()->currentClass->lessonType = lessonType;

    PreviewControlBar *bar = makeBar();

    QCOMPARE(buttonNames(bar), buttons);
    QCOMPARE(bar->height(), 34);
    // Setup shows no button of a student's seat before a seat is known.
    for (const char *name :
         {"rewardButton", "authorizeButton", "previewControlbarMoreButton", "checkDevicesButton"}) {
        if (QPushButton *hidden = button(bar, QLatin1String(name)))
            QVERIFY(hidden->isHidden());
    }
    PreviewVideoHolder *seat = m_room.seatOf(QStringLiteral("s1"));
    UserManager::soleInstance->getUser(QStringLiteral("s1"))->clientType = QStringLiteral("mac");
    bar->attach(seat);
    // Only the class's teacher and assistants ever see the bar.
    const bool controls = role != kStudent;
    QCOMPARE(bar->getPreview(), controls ? seat : nullptr);
    QCOMPARE(bar->isVisible(), controls);
}

void tst_PreviewControlBar::shownButtonsFollowSeatAndClass_data()
{
    QTest::addColumn<QString>("seatUser");
    QTest::addColumn<int>("streamType");
    QTest::addColumn<int>("classStatus");
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<bool>("gathering");
    QTest::addColumn<Names>("shown");

    const QString self = QStringLiteral("T");
    const QString student = QStringLiteral("s1");
    const Names devices{"controlCameraButton", "controlMicButton"};
    const Names all{"rewardButton",
                    "authorizeButton",
                    "controlCameraButton",
                    "controlMicButton",
                    "previewControlbarMoreButton"};
    const Names withoutAuthorize{"rewardButton",
                                 "controlCameraButton",
                                 "controlMicButton",
                                 "previewControlbarMoreButton"};
    QTest::newRow("student before class") << student << 3 << 1 << false << false << devices;
    QTest::newRow("student in class") << student << 3 << 2 << false << false << all;
    QTest::newRow("student after class") << student << 3 << 3 << false << false << devices;
    QTest::newRow("own seat in class") << self << 3 << 2 << false << false << devices;
    QTest::newRow("student while sharing")
            << student << 3 << 2 << true << false << withoutAuthorize;
    QTest::newRow("own seat while sharing")
            << self << 3 << 2 << true << false << Names{"controlMicButton"};
    QTest::newRow("student in gather mode")
            << student << 3 << 2 << false << true << withoutAuthorize;
    QTest::newRow("student without camera stream") << student << 2 << 2 << false << false
                                                   << Names{"rewardButton",
                                                            "authorizeButton",
                                                            "controlCameraButton",
                                                            "previewControlbarMoreButton"};
    QTest::newRow("own seat without camera stream") << self << 2 << 2 << false << false << Names{};
}

void tst_PreviewControlBar::shownButtonsFollowSeatAndClass()
{
    QFETCH(QString, seatUser);
    QFETCH(int, streamType);
    QFETCH(int, classStatus);
    QFETCH(bool, sharing);
    QFETCH(bool, gathering);
    QFETCH(Names, shown);
    m_room.enter(kTeacher, AppMode1vsN, classStatus);
    m_room.context()->classController->setScreenSharing(sharing);
    m_room.context()->classController->setGatherMode(gathering);
    PreviewControlBar *bar = makeBar();

    bar->attach(m_room.seatOf(seatUser, streamType));

    QVERIFY(bar->isVisible());
    QCOMPARE(shownButtons(bar), shown);
}

void tst_PreviewControlBar::classStartShowsStudentButtonsInPlace()
{
    m_room.enter(kTeacher, AppMode1vsN, 1);
    PreviewControlBar *bar = makeBar();
    bar->attach(m_room.seatOf(QStringLiteral("s1")));
    QCOMPARE(shownButtons(bar), (Names{"controlCameraButton", "controlMicButton"}));

    ClassEntry *entry = m_room.context()->currentClass;
    entry->status = 2;
    Q_EMIT NotificationCenter::instance()->signal_classStarted(entry);
    QCOMPARE(shownButtons(bar).size(), 5);

    entry->status = 3;
    Q_EMIT NotificationCenter::instance()->signal_classEnd(entry);
    QCOMPARE(shownButtons(bar), (Names{"controlCameraButton", "controlMicButton"}));
}

void tst_PreviewControlBar::barSitsAtTheSeatsBottom_data()
{
    QTest::addColumn<bool>("floating");
    QTest::addColumn<int>("seatWidth");
    QTest::addColumn<int>("barWidth");

    QTest::newRow("strip seat") << false << 320 << 320;
    QTest::newRow("floating seat") << true << 200 << 112;
    QTest::newRow("floating seat, 320 px") << true << 320 << 180;
}

void tst_PreviewControlBar::barSitsAtTheSeatsBottom()
{
    QFETCH(bool, floating);
    QFETCH(int, seatWidth);
    QFETCH(int, barWidth);
    m_room.enter(kTeacher, AppMode1vsN);
    QPointer<PreviewControlBar> bar = floating ? makeBar<FloatPreviewControlBar>() : makeBar();
    PreviewVideoHolder *holder = m_room.seatOf(QStringLiteral("s1"), 3, QSize(seatWidth, 180));
    PreviewFrame *seat = holder->getVideoFrame();

    bar->attach(holder);

    QCOMPARE(bar->parentWidget(), seat->foregroundLayer());
    QCOMPARE(seat->findChild<QFrame *>(QStringLiteral("previewControlBar")), bar.data());
    QCOMPARE(bar->geometry(), QRect((seatWidth - barWidth) / 2, 180 - 34, barWidth, 34));

    // The bar follows its seat's size.
    seat->resize(2 * seatWidth, 240);
    const int grownWidth = floating ? 2 * seatWidth * 180 / 320 : 2 * seatWidth;
    QCOMPARE(bar->geometry(), QRect((2 * seatWidth - grownWidth) / 2, 240 - 34, grownWidth, 34));

    bar->detach(holder);
    QVERIFY(bar->isHidden());
    QCOMPARE(bar->getPreview(), nullptr);
    seat->resize(seatWidth, 180);
    QCOMPARE(bar->width(), grownWidth);

    // A disabled bar refuses seats until it is enabled again.
    bar->enableControl(false);
    bar->attach(holder);
    QCOMPARE(bar->getPreview(), nullptr);
    bar->enableControl(true);
    bar->attach(holder);
    QCOMPARE(bar->getPreview(), holder);

    // A seat that goes hands the bar back to the main window.
    bar->endDetach();
    delete seat;
    QVERIFY(bar);
    QCOMPARE(bar->parentWidget(), m_room.window());
}

void tst_PreviewControlBar::deviceClicksSwitchAndReport_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("seatUser");
    QTest::addColumn<QString>("api");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("eventKey");
    QTest::addColumn<QVariantList>("muteReport");
    QTest::addColumn<QVariantList>("unmuteReport");

    const QVariantMap muteStudent{{"studentid", "s1"}, {"btnname", "off"}};
    const QVariantMap unmuteStudent{{"studentid", "s1"}, {"btnname", "on"}};
    QTest::newRow("student microphone") << "controlMicButton"
                                        << "s1"
                                        << "muteAudio"
                                        << "PC_Mute_Audio_Click"
                                        << "mute_auido"
                                        << QVariantList{"common",
                                                        "4",
                                                        "toggle_mic_student",
                                                        muteStudent,
                                                        0,
                                                        "toggleMic-close-student:s1",
                                                        ""}
                                        << QVariantList{"common",
                                                        "4",
                                                        "toggle_mic_student",
                                                        unmuteStudent,
                                                        0,
                                                        "toggleMic-open-student:s1",
                                                        ""};
    QTest::newRow("student camera") << "controlCameraButton"
                                    << "s1"
                                    << "muteVideo"
                                    << "PC_Mute_Video_Click"
                                    << "mute_video"
                                    << QVariantList{"common",
                                                    "5",
                                                    "toggle_camera_student",
                                                    muteStudent,
                                                    0,
                                                    "toggleCamera-close-student:s1",
                                                    ""}
                                    << QVariantList{"common",
                                                    "5",
                                                    "toggle_camera_student",
                                                    unmuteStudent,
                                                    0,
                                                    "toggleCamera-open-student:s1",
                                                    ""};
    QTest::newRow("own camera") << "controlCameraButton"
                                << "T"
                                << ""
                                << "PC_Mute_Video_Click"
                                << "mute_video"
                                << QVariantList{"common",
                                                "3",
                                                "toggle_camera_self",
                                                QVariantMap({{"btnname", "off"}}),
                                                0,
                                                "toggleCamera-close-self",
                                                ""}
                                << QVariantList{"common",
                                                "3",
                                                "toggle_camera_self",
                                                QVariantMap({{"btnname", "on"}}),
                                                0,
                                                "toggleCamera-open-self",
                                                ""};
}

void tst_PreviewControlBar::deviceClicksSwitchAndReport()
{
    QFETCH(QString, buttonName);
    QFETCH(QString, seatUser);
    QFETCH(QString, api);
    QFETCH(QString, event);
    QFETCH(QString, eventKey);
    QFETCH(QVariantList, muteReport);
    QFETCH(QVariantList, unmuteReport);
    m_room.enter(kTeacher, AppMode1vsN);
    PreviewControlBar *bar = makeBar();
    bar->attach(m_room.seatOf(seatUser));
    QSignalSpy teacherCamera(NotificationCenter::instance(),
                             &NotificationCenter::signal_teacherToggleCamera);

    // Each click reads the device state again: mute, then unmute.
    QTest::mouseClick(button(bar, buttonName), Qt::LeftButton);
    QTest::mouseClick(button(bar, buttonName), Qt::LeftButton);

    QCOMPARE(reported(m_room.reports(), "ReportKeyInfoWithParas"),
             (QList<QVariantList>{muteReport, unmuteReport}));
    if (!api.isEmpty()) {
        // The student's client hears the teacher's decision on the stream
        // session.
        const QList<QJsonObject> sent = m_room.sent(api);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].value("actorId").toString(), seatUser);
        QCOMPARE(sent[0].value("muted").toInt(), 1);
        QCOMPARE(sent[1].value("muted").toInt(), 0);
    }
    const bool ownCamera
            = seatUser == QLatin1String("T") && buttonName == QLatin1String("controlCameraButton");
    QCOMPARE(teacherCamera.count(), ownCamera ? 2 : 0);
    if (ownCamera) {
        QCOMPARE(teacherCamera[0].first().toBool(), false);
        QCOMPARE(teacherCamera[1].first().toBool(), true);
    }
    QTRY_COMPARE(m_room.events().size(), 2);
    QCOMPARE(m_room.events()[0], qMakePair(event, Params{{eventKey, "mute"}, {"id", seatUser}}));
    QCOMPARE(m_room.events()[1], qMakePair(event, Params{{eventKey, "unmute"}, {"id", seatUser}}));
}

void tst_PreviewControlBar::iconsFollowTheDeviceStatus()
{
    m_room.enter(kTeacher, AppMode1vsN);
    PreviewControlBar *bar = makeBar();
    bar->attach(m_room.seatOf(QStringLiteral("s1")));
    QPushButton *camera = button(bar, QStringLiteral("controlCameraButton"));
    QPushButton *microphone = button(bar, QStringLiteral("controlMicButton"));
    QVERIFY(camera->styleSheet().contains(QLatin1String("bar_camera_open2.png")));
    QVERIFY(microphone->styleSheet().contains(QLatin1String("bar_mic_open2.png")));

    m_room.deviceStatus(QStringLiteral("s1"), StreamType_Audio, StreamDeviceStatus_Muted);
    QVERIFY(microphone->styleSheet().contains(QLatin1String("bar_mic_close2.png")));
    QVERIFY(camera->styleSheet().contains(QLatin1String("bar_camera_open2.png")));
    m_room.deviceStatus(QStringLiteral("s1"), StreamType_Video, StreamDeviceStatus_NoDevice);
    QVERIFY(camera->styleSheet().contains(QLatin1String("bar_camera_close2.png")));

    // Every icon the bar names ships with the program.
    for (const char *icon : {"preview/bar_reward2",
                             "preview/bar_authorize_close2",
                             "preview/bar_camera_open2",
                             "preview/bar_mic_open2",
                             "preview/bar_more",
                             "icon_assist_test_device",
                             "icon_stop_stream_talk",
                             "preview/bar_authorize_open2.png",
                             "preview/bar_camera_close2.png",
                             "preview/bar_mic_close2.png"})
        QVERIFY2(!QImage(QStringLiteral(":/icon/images/") + QLatin1String(icon)).isNull(), icon);
}

void tst_PreviewControlBar::microphoneClicksThatChangeNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("computerSound");
    QTest::addColumn<bool>("newScreenShare");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<QString>("toastKey");
    QTest::addColumn<QString>("tipKey");

    QTest::newRow("no microphone")
            << int(StreamDeviceStatus_NoDevice) << false << false << false << ""
            << "noAvailableMic"
            << "";
    QTest::newRow("microphone not allowed")
            << int(StreamDeviceStatus_NotAuthorized) << false << false << false << ""
            << "unauthorizedMic"
            << "";
    QTest::newRow("unmute over the computer's sound") << 1 << true << true << false << ""
                                                      << ""
                                                      << "ShareScreenMuteTipsText";
    QTest::newRow("super small class") << 1 << false << false << false << "super"
                                       << ""
                                       << "";
}

void tst_PreviewControlBar::microphoneClicksThatChangeNothing()
{
    QFETCH(int, status);
    QFETCH(bool, muted);
    QFETCH(bool, computerSound);
    QFETCH(QString, smallClassMode);
    QFETCH(QString, toastKey);
    QFETCH(QString, tipKey);
    m_room.enter(kTeacher, smallClassMode.isEmpty() ? AppMode1vsN : AppModeSmallClass);
    m_room.context()->setParameter(QStringLiteral("smallClassMode"), smallClassMode);
    ClassController *controller = m_room.context()->classController;
    controller->setScreenSharing(computerSound);
    controller->setShareComputerSound(computerSound);
    if (muted)
        controller->getDeviceController()->muteAudio(true, QStringLiteral("s1"), true, false, true);
    if (status != StreamDeviceStatus_Normal)
        m_room.deviceStatus(QStringLiteral("s1"), StreamType_Audio, status);
    PreviewControlBar *bar = makeBar();
    bar->attach(m_room.seatOf(QStringLiteral("s1")));
    m_room.clearRecords();
    DeviceController *devices = controller->getDeviceController();
    const bool mutedBefore = devices->isAudioMuted(QStringLiteral("s1"));

    QTest::mouseClick(button(bar, QStringLiteral("controlMicButton")), Qt::LeftButton);

    QCOMPARE(m_room.sent(QStringLiteral("muteAudio")).size(), 0);
    QCOMPARE(devices->isAudioMuted(QStringLiteral("s1")), mutedBefore);
    QCOMPARE(reported(m_room.reports(), "ReportKeyInfoWithParas").size(), 0);
    QCOMPARE(shownToastTexts(), toastKey.isEmpty() ? QStringList() : QStringList{text(toastKey)});
    QCOMPARE(m_room.dialogs().texts(),
             tipKey.isEmpty() ? QStringList() : QStringList{text(tipKey)});

    // The new screen share has no such refusal.
    if (!tipKey.isEmpty()) {
        m_room.context()->newScreenshareFlag = true;
        QTest::mouseClick(button(bar, QStringLiteral("controlMicButton")), Qt::LeftButton);
        QCOMPARE(m_room.sent(QStringLiteral("muteAudio")).size(), 1);
    }
}

void tst_PreviewControlBar::authorisationGrantsAndRevokes()
{
    m_room.enter(kTeacher, AppMode1vsN);
    PreviewControlBar *bar = makeBar();
    PreviewVideoHolder *holder = m_room.seatOf(QStringLiteral("s1"));
    bar->attach(holder);
    QPushButton *authorize = button(bar, QStringLiteral("authorizeButton"));
    QCOMPARE(authorize->toolTip(), text("preview_control_bar_tooltip_authorize"));

    QTest::mouseClick(authorize, Qt::LeftButton);

    // The student is asked and acknowledges.
    QList<QJsonObject> commands = m_room.commandsTo(QStringLiteral("s1"));
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands[0].value("cmd").toString(), QStringLiteral("authorize"));
    QCOMPARE(commands[0].value("result").toInt(), 1);
    QCOMPARE(commands[0].value("needAck").toInt(), 1);
    QCOMPARE(m_room.reports().arguments("ReportScribbleInfo::reportAuthorizeOp"),
             (QList<QVariantList>{{true, "s1"}}));
    QCOMPARE(shownToastTexts(), QStringList{text("usercanusescribble").arg("Tom")});
    QCOMPARE(authorize->toolTip(), text("preview_control_bar_tooltip_unauthorize"));
    UserState *state = UserManager::soleInstance->getUserState(QStringLiteral("s1"));
    state->updateStates(QStringLiteral(R"({"cmd":"authorizeAck","result":"1"})"));
    holder->getVideoFrame()->updateUserState(state);
    QVERIFY(authorize->styleSheet().contains(QLatin1String("bar_authorize_open2.png")));

    // The next click takes the authorisation back.
    m_room.clearRecords();
    QTest::mouseClick(authorize, Qt::LeftButton);
    commands = m_room.commandsTo(QStringLiteral("s1"));
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands[0].value("result").toInt(), 0);
    QCOMPARE(authorize->toolTip(), text("preview_control_bar_tooltip_authorize"));
}

void tst_PreviewControlBar::authorisationLimitInSmallClass()
{
    m_room.enter(kTeacher, AppModeSmallClass);
    m_room.context()->setParameter(QStringLiteral("maxAuthNumber"), QStringLiteral("1"));
    UserState *authorised = UserManager::soleInstance->getUserState(QStringLiteral("s2"));
    authorised->setJoined(true);
    authorised->setAuthorize(true, false, false);
    PreviewControlBar *bar = makeBar();
    bar->attach(m_room.seatOf(QStringLiteral("s1")));
    m_room.clearRecords();

    QTest::mouseClick(button(bar, QStringLiteral("authorizeButton")), Qt::LeftButton);

    QCOMPARE(m_room.dialogs().texts(), QStringList{text("authMaxNumberTipSingle").arg(1)});
    QVERIFY(m_room.commandsTo(QStringLiteral("s1")).isEmpty());
    QVERIFY(m_room.reports().arguments("ReportScribbleInfo::reportAuthorizeOp").isEmpty());

    // Revoking is never limited.
    authorised->setAuthorize(false, false, false);
    m_room.context()->setParameter(QStringLiteral("maxAuthNumber"), QStringLiteral("0"));
    bar->updateAuthorizeState(QStringLiteral("s1"), 0, true);
    QTest::mouseClick(button(bar, QStringLiteral("authorizeButton")), Qt::LeftButton);
    QCOMPARE(m_room.dialogs().count(), 1);
    QCOMPARE(m_room.commandsTo(QStringLiteral("s1")).size(), 1);
}

void tst_PreviewControlBar::rewardOneReports_data()
{
    QTest::addColumn<bool>("gathering");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("subOperation");

    QTest::newRow("seat strip") << false << "48"
                                << "reward_single";
    QTest::newRow("gather mode") << true << "69"
                                 << "AggregationMode_Click_ThumbsUp";
}

void tst_PreviewControlBar::rewardOneReports()
{
    QFETCH(bool, gathering);
    QFETCH(QString, code);
    QFETCH(QString, subOperation);
    m_room.enter(kTeacher, AppMode1vsN);
    m_room.context()->classController->setGatherMode(gathering);
    PreviewControlBar *bar = makeBar();
    bar->attach(m_room.seatOf(QStringLiteral("s1")));

    QPushButton *reward = button(bar, QStringLiteral("rewardButton"));
    QTest::mouseClick(reward, Qt::LeftButton);

    QTRY_COMPARE(m_room.rewardRequests(), (QList<QPair<QString, QString>>{{"s1", "1"}}));
    QCOMPARE(reported(m_room.reports(), "ReportUserOptWithParas"),
             (QList<QVariantList>{{"common",
                                   code,
                                   subOperation,
                                   QVariantMap({{"student_id", "s1"}}),
                                   "teacher_click_reward_single_s1",
                                   0}}));
    QTRY_COMPARE(m_room.events().size(), 1);
    QCOMPARE(m_room.events()[0],
             qMakePair(QStringLiteral("PC_Reward_Click"), Params{{"id", "s1"}}));
    QVERIFY(reward->isEnabled());
}

void tst_PreviewControlBar::rewardMenuRewardsAndHoldsTheBar()
{
    m_room.enter(kTeacher, AppMode1vsN);
    PreviewControlBar *bar = makeBar();
    PreviewVideoHolder *holder = m_room.seatOf(QStringLiteral("s1"));
    bar->attach(holder);
    QPushButton *more = button(bar, QStringLiteral("previewControlbarMoreButton"));

    QTest::mouseClick(more, Qt::LeftButton);
    PreviewControlBarDropdownMenu *menu = bar->dropdownMenu();
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->parent(), bar);

    // Leaving the seat while the menu is open keeps the bar on it.
    bar->detach(holder);
    QCOMPARE(bar->getPreview(), holder);
    QVERIFY(bar->isVisible());

    // The second item rewards ten, without a report, and closes the menu.
    QTest::mouseClick(menu->findChildren<QPushButton *>().at(1), Qt::LeftButton);
    QTRY_COMPARE(m_room.rewardRequests(), (QList<QPair<QString, QString>>{{"s1", "10"}}));
    QVERIFY(!menu->isVisible());
    QVERIFY(reported(m_room.reports(), "ReportUserOptWithParas").isEmpty());

    // A second click on more closes what the first opened; a press on the
    // bar closes it too.
    QTest::mouseClick(more, Qt::LeftButton);
    QTest::mouseClick(more, Qt::LeftButton);
    QVERIFY(!menu->isVisible());
    QTest::mouseClick(more, Qt::LeftButton);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!menu->isVisible());

    // hideBar leaves the seat whatever the menu shows.
    QTest::mouseClick(more, Qt::LeftButton);
    bar->hideBar(holder);
    QVERIFY(!menu->isVisible());
    QCOMPARE(bar->getPreview(), nullptr);
}

void tst_PreviewControlBar::assistantChecksDesktopClientsOnly_data()
{
    QTest::addColumn<QString>("clientType");
    QTest::addColumn<bool>("shown");

    QTest::newRow("windows") << "windows" << true;
    QTest::newRow("mac") << "mac" << true;
    QTest::newRow("web") << "web" << false;
    QTest::newRow("unknown") << "" << false;
}

void tst_PreviewControlBar::assistantChecksDesktopClientsOnly()
{
    QFETCH(QString, clientType);
    QFETCH(bool, shown);
    m_room.enter(kAssistant, AppMode1vsN);
    UserManager::soleInstance->getUser(QStringLiteral("s1"))->clientType = clientType;
    PreviewControlBar *bar = makeBar();
    QSignalSpy checks(NotificationCenter::instance(),
                      &NotificationCenter::signal_remoteCheckDevices);

    bar->attach(m_room.seatOf(QStringLiteral("s1")));

    QCOMPARE(bar->isVisible(), shown);
    if (!shown)
        return;
    QTest::mouseClick(button(bar, QStringLiteral("checkDevicesButton")), Qt::LeftButton);
    QCOMPARE(checks.count(), 1);
    QCOMPARE(checks.first().first().toString(), QStringLiteral("s1"));
}

void tst_PreviewControlBar::coHostBarEndsTheTalk_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("talkStart");
    // When set, the talk started this long before the bar is pressed;
    // talkStart is then unused.
    QTest::addColumn<int>("startedMsAgo");
    QTest::addColumn<QString>("seconds");

    QTest::newRow("teacher, no start known") << kTeacher << "" << 0 << "0";
    QTest::newRow("teacher, start no number") << kTeacher << "soon" << 0 << "0";
    QTest::newRow("teacher, start ahead of the clock")
            << kTeacher << QString::number(QDateTime::currentMSecsSinceEpoch() + 600'000) << 0
            << "0";
    QTest::newRow("teacher, after 65 s") << kTeacher << "" << 65'400 << "65";
    QTest::newRow("student, after 65 s") << kStudent << "" << 65'400 << "65";
}

void tst_PreviewControlBar::coHostBarEndsTheTalk()
{
    QFETCH(QString, role);
    QFETCH(QString, talkStart);
    QFETCH(int, startedMsAgo);
    QFETCH(QString, seconds);
    m_room.enter(role, AppMode1vsN);
    auto *bar = makeBar<LianMaiPreviewControlBar>();
    QCOMPARE(buttonNames(bar), Names{});
    QCOMPARE(bar->height(), 34);
    PreviewVideoHolder *holder = m_room.seatOf(QStringLiteral("s1"), 3, QSize(200, 150));
    bar->attach(holder);
    bar->hide();
    // Shown for every role once the holder has rendered.
    holder->render();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->geometry(), QRect(44, 150 - 34, 112, 34));
    QSignalSpy ends(NotificationCenter::instance(), &NotificationCenter::signal_controlUserStream);
    // The talk's start, read when the talk ends: set just before, as the
    // steps above may take more than a second in a sanitized build.
    if (startedMsAgo > 0)
        talkStart = QString::number(QDateTime::currentMSecsSinceEpoch() - startedMsAgo);
    StateLocalSaver::instance()->saveDataInMemory(QStringLiteral("lianmaistart"), talkStart, false);

    QTest::mouseClick(bar, Qt::RightButton);
    QCOMPARE(ends.count(), 0);
    // A release alone ends the talk.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(10, 10));

    QCOMPARE(reported(m_room.reports(), "ReportUserOptWithParas"),
             (QList<QVariantList>{
                     {"media",
                      "1012",
                      "end_lianmaiStu",
                      QVariantMap({{"guestid", "s1"}, {"reason", "1"}, {"sktime", seconds}}),
                      "click_end_lianmaiStu:s1",
                      0}}));
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends[0][0].toString(), QStringLiteral("s1"));
    QCOMPARE(ends[0][1].value<StreamType>(), StreamType_None);
    holder->reset();
    QVERIFY(bar->isHidden());
}

QTEST_MAIN(tst_PreviewControlBar)
#include "tst_previewcontrolbar.moc"
