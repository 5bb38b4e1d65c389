#include "../classboard/classboardfixture.h"
#include "loopbackcontext.h"
#include "reportrecorder.h"
#include "testenvironment.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/floatexploreframe.h"
#include "view/exploreframe/rewardpopviewright.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/exploreframe/usertoolcasepopup.h"
#include "view/mainwindow.h"
#include "view/popup/saveblackboradpopview.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The button words each class mode lists.
const char kProfile[]
        = R"({"1vs1":{"ui":{"controlBar":{"buttons":["saveblackboard","message"]}}},)"
          R"("largeClass":{"ui":{"controlBar":{"buttons":["saveblackboard","message",)"
          R"("openLocalMedia"]}}},)"
          R"("1vsN":{"ui":{"controlBar":{"buttons":["rewardAll"]}}},)"
          R"("smallClass":{"ui":{"controlBar":{"buttons":["muteAllAudio","authorizeAll","cloudbox",)"
          R"("studentRank","shareScreen","saveblackboard","message"]}}}})";

// The layout switch has no object name: it goes by its class.
QString nameOf(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

QStringList columnNames(const FloatExploreFrame *bar, bool shownOnly)
{
    QStringList names;
    QLayout *layout = bar->controlBar()->layout();
    for (int i = 0; i < layout->count(); ++i) {
        const QWidget *widget = layout->itemAt(i)->widget();
        if (widget && (!shownOnly || !widget->isHidden()))
            names << nameOf(widget);
    }
    return names;
}

// Records the key presses that reach a widget past the filters installed
// after it.
class KeyRecorder : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

class DerivedToolButton : public QToolButton
{
    Q_OBJECT
};

// The shown top-level widget of that class; null without one.
template<class Widget>
Widget *shownTopLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *found = qobject_cast<Widget *>(widget);
        if (found && found->isVisible())
            return found;
    }
    return nullptr;
}

void addStudents(int joined)
{
    for (int i = 0; i < joined; ++i) {
        const QString id = QStringLiteral("s%1").arg(i);
        UserManager::soleInstance->addUser(id, id, QStringLiteral("student"), {}, {});
        UserManager::soleInstance->getUserState(id)->setJoined(true);
    }
}

} // namespace

/*
 * The floating tool bar: the buttons it builds from the feature profile by
 * role and class mode, how the class's status shows and hides them, its
 * window behaviour, and the actions its buttons hand to the hub.
 */
class tst_FloatExploreFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void buttonsByRoleAndMode_data();
    void buttonsByRoleAndMode();
    void secondSetupBuildsNothing();
    void classEndHidesTheTools_data();
    void classEndHidesTheTools();
    void signInFollowsTheCurrentClass_data();
    void signInFollowsTheCurrentClass();
    void returnKey_data();
    void returnKey();
    void teacherWaitsForTheDocuments_data();
    void teacherWaitsForTheDocuments();
    void deactivationKeepsOpenOnce();
    void frameFollowsItsWindows();
    void rollCallOncePerView();
    void shareScreenHidesTheTools();
    void studentSavesTheBoardAtOnce();
    void muteAllDuringShare_data();
    void muteAllDuringShare();
    void authorizeAllLimit_data();
    void authorizeAllLimit();
    void menusShareOneOpenFlag();
    void userMenuFitsItsRows_data();
    void userMenuFitsItsRows();
    void toolCaseOffset_data();
    void toolCaseOffset();
    void rewardPopUpToggles();
    void mainStreamBlocksSaveAndShare_data();
    void mainStreamBlocksSaveAndShare();
    void saveBoardByRole_data();
    void saveBoardByRole();

private:
    FloatExploreFrame *makeBar(const QString &role, int appMode, int status);

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<QWidget> m_window;
    // The tips and the bar's pop-ups show over it.
    std::unique_ptr<MainWindow> m_mainWindow;
};

void tst_FloatExploreFrame::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    TestEnvironment::writeResource(QStringLiteral("profile.ini"), kProfile);
    QVERIFY(m_loopback.listen());
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1024, 768);
}

void tst_FloatExploreFrame::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    getSerializationCenter()->recoverDocDone(true, false);
}

void tst_FloatExploreFrame::cleanupTestCase()
{
    m_mainWindow.reset();
}

void tst_FloatExploreFrame::cleanup()
{
    m_window.reset();
    // The pop-ups of the bar are windows of their own.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<BasePopupView *>(widget) || qobject_cast<RewardPopViewRight *>(widget)
            || qobject_cast<SaveBlackboradPopView *>(widget))
            delete widget;
    }
}

FloatExploreFrame *tst_FloatExploreFrame::makeBar(const QString &role, int appMode, int status)
{
    m_context = enterOngoingClass(m_loopback, role);
    m_context->appMode = appMode;
    m_context->currentClass->status = status;
    auto *bar = new FloatExploreFrame(m_window.get());
    bar->setup();
    return bar;
}

void tst_FloatExploreFrame::buttonsByRoleAndMode_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<QStringList>("built");
    QTest::addColumn<QStringList>("shown");

    const QStringList both{"saveblackboard", "messageButton"};
    QTest::newRow("student, one-to-one")
            << "student" << int(AppMode1vs1) << 2 << "" << both << both;
    QTest::newRow("student, large class")
            << "student" << int(AppModeLargeClass) << 2 << "" << QStringList{"messageButton"}
            << QStringList{"messageButton"};
    QTest::newRow("student, small class: nothing applies")
            << "student" << int(AppModeSmallClass) << 2 << "" << QStringList{} << QStringList{};
    QTest::newRow("assistant, large class: no save board")
            << "assistant" << int(AppModeLargeClass) << 2 << "" << QStringList{"messageButton"}
            << QStringList{"messageButton"};
    QTest::newRow("assistant, one-to-N: the layout switch")
            << "assistant" << int(AppMode1vsN) << 1 << ""
            << QStringList{"SmallclassChangeLayoutBtn"} << QStringList{"SmallclassChangeLayoutBtn"};

    const QStringList rewardOnly{
            "SmallclassChangeLayoutBtn", "userMarButton", "signInButton", "toolcase"};
    QTest::newRow("teacher, reward only, waiting")
            << "teacher" << int(AppMode1vsN) << 1 << "" << rewardOnly << QStringList{};
    QTest::newRow("teacher, reward only, ongoing")
            << "teacher" << int(AppMode1vsN) << 2 << "" << rewardOnly
            << QStringList{"SmallclassChangeLayoutBtn", "userMarButton", "toolcase"};

    const QStringList small{"SmallclassChangeLayoutBtn",
                            "muteAllAudioButton",
                            "userMarButton",
                            "studentGroupButton",
                            "signInButton",
                            "shareScreenButton",
                            "saveblackboard",
                            "messageButton",
                            "toolcase"};
    QStringList smallWithCloud = small;
    smallWithCloud.insert(3, "cloudboxButton");
    // The roll call is for classes of its own mode.
    QStringList ongoing = smallWithCloud;
    ongoing.removeOne("signInButton");
    QTest::newRow("teacher, small class, ongoing")
            << "teacher" << int(AppModeSmallClass) << 2 << "" << smallWithCloud << ongoing;
    QStringList partial = smallWithCloud;
    partial.insert(5, "studentRankButton");
    QStringList partialOngoing = ongoing;
    partialOngoing.insert(5, "studentRankButton");
    QTest::newRow("teacher, partial small class lists the rank")
            << "teacher" << int(AppModeSmallClass) << 2 << "partial" << partial << partialOngoing;
    QTest::newRow("teacher, small class, waiting")
            << "teacher" << int(AppModeSmallClass) << 1 << "" << smallWithCloud
            << QStringList{
                       "muteAllAudioButton", "cloudboxButton", "saveblackboard", "messageButton"};
    QStringList finished = smallWithCloud;
    finished.removeOne("messageButton");
    QTest::newRow("teacher, small class, finished: no message button")
            << "teacher" << int(AppModeSmallClass) << 3 << "" << finished << QStringList{};
}

void tst_FloatExploreFrame::buttonsByRoleAndMode()
{
    QFETCH(QString, role);
    QFETCH(int, appMode);
    QFETCH(int, status);
    QFETCH(QString, smallClassMode);
    QFETCH(QStringList, built);
    QFETCH(QStringList, shown);
    m_context = enterOngoingClass(m_loopback, role);
    m_context->setParameter(QStringLiteral("smallClassMode"), smallClassMode);
    m_context->appMode = appMode;
    m_context->currentClass->status = status;
    auto *bar = new FloatExploreFrame(m_window.get());
    bar->setup();

    QCOMPARE(bar->controlBar()->parentWidget(), bar->innerFrame());
    QCOMPARE(bar->width(), Constants::floatExploerFrameCtrlBarWidth);
    QCOMPARE(columnNames(bar, false), built);
    QCOMPARE(bar->controlBar()->isHidden(), built.isEmpty());
    if (auto *message = bar->findChild<QToolButton *>(QStringLiteral("messageButton"))) {
        QCOMPARE(bar->unreadCountLabel()->parentWidget(), message);
        QVERIFY(bar->unreadCountLabel()->isHidden());
    }
    if (auto *toolCase = bar->findChild<QToolButton *>(QStringLiteral("toolcase")))
        QVERIFY(toolCase->isCheckable() && !toolCase->isChecked());

    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_context->currentClass);
    QCOMPARE(columnNames(bar, true), shown);
    QCOMPARE(bar->controlBar()->isHidden(), shown.isEmpty());
}

void tst_FloatExploreFrame::secondSetupBuildsNothing()
{
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), AppModeSmallClass, 2);
    const int buttons = bar->findChildren<QToolButton *>().size();
    QFrame *column = bar->controlBar();
    bar->setup();
    QCOMPARE(bar->findChildren<QToolButton *>().size(), buttons);
    QCOMPARE(bar->controlBar(), column);
    // One connection to the hub: the roll call is asked for once.
    QSignalSpy signIn(NotificationCenter::instance(), &NotificationCenter::signal_LargeClassSignIn);
    bar->findChild<QToolButton *>(QStringLiteral("signInButton"))->click();
    QCOMPARE(signIn.count(), 1);
}

void tst_FloatExploreFrame::classEndHidesTheTools_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("finished") << 3;
    QTest::newRow("expired") << 4;
}

void tst_FloatExploreFrame::classEndHidesTheTools()
{
    QFETCH(int, status);
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), AppModeSmallClass, 2);
    Q_EMIT NotificationCenter::instance()->signal_classStarted(m_context->currentClass);
    QVERIFY(columnNames(bar, true).contains(QStringLiteral("cloudboxButton")));

    m_context->currentClass->status = status;
    Q_EMIT NotificationCenter::instance()->signal_classEnd(m_context->currentClass);
    const QStringList shown = columnNames(bar, true);
    for (const char *name : {"muteAllAudioButton",
                             "cloudboxButton",
                             "saveblackboard",
                             "SmallclassChangeLayoutBtn",
                             "toolcase"})
        QVERIFY2(!shown.contains(QLatin1String(name)), name);
    // The chat stays reachable after the class.
    QCOMPARE(shown, QStringList{"messageButton"});
}

void tst_FloatExploreFrame::signInFollowsTheCurrentClass_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("currentStatus");
    QTest::addColumn<bool>("shown");
    QTest::newRow("roll-call class, ongoing") << "2" << 2 << true;
    QTest::newRow("roll-call class, waiting") << "2" << 1 << false;
    QTest::newRow("other class mode, ongoing") << "1vsN" << 2 << false;
}

void tst_FloatExploreFrame::signInFollowsTheCurrentClass()
{
    QFETCH(QString, scenario);
    QFETCH(int, currentStatus);
    QFETCH(bool, shown);
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), AppModeLargeClass, 2);
    m_context->currentClass->setScenario(scenario);
    m_context->currentClass->status = currentStatus;
    // Another record, ongoing in the roll-call mode, does not decide.
    ClassEntry other(QStringLiteral(R"({"id":"c2","roomid":"c2"})"));
    other.setScenario(QStringLiteral("2"));
    other.status = 2;
    m_context->appMode = AppModeLargeClass;
    bar->classStatusUpdated(&other);
    QCOMPARE(!bar->findChild<QToolButton *>(QStringLiteral("signInButton"))->isHidden(), shown);
}

void tst_FloatExploreFrame::returnKey_data()
{
    QTest::addColumn<QString>("widgetKind");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("clicks");
    QTest::newRow("Return on a tool button") << "tool button" << int(Qt::Key_Return) << true;
    QTest::newRow("Enter on a tool button") << "tool button" << int(Qt::Key_Enter) << false;
    QTest::newRow("Return on a derived tool button") << "derived" << int(Qt::Key_Return) << false;
    QTest::newRow("Return on a push button") << "push button" << int(Qt::Key_Return) << false;
}

void tst_FloatExploreFrame::returnKey()
{
    QFETCH(QString, widgetKind);
    QFETCH(int, key);
    QFETCH(bool, clicks);
    FloatExploreFrame *bar = makeBar(QStringLiteral("student"), AppMode1vs1, 2);
    QAbstractButton *button = nullptr;
    if (widgetKind == QLatin1String("tool button"))
        button = new QToolButton(m_window.get());
    else if (widgetKind == QLatin1String("derived"))
        button = new DerivedToolButton;
    else
        button = new QPushButton(m_window.get());
    button->setParent(m_window.get());
    KeyRecorder recorder;
    button->installEventFilter(&recorder);
    // Filters installed later run first: the bar sees the key before the
    // recorder, as it does on its own control buttons.
    button->installEventFilter(bar);
    QSignalSpy clicked(button, &QAbstractButton::clicked);

    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QCOMPARE(clicked.count(), clicks ? 1 : 0);
    QCOMPARE(recorder.presses, clicks ? 0 : 1);
}

void tst_FloatExploreFrame::teacherWaitsForTheDocuments_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("enabledAtSetup");
    QTest::newRow("teacher, waiting") << "teacher" << 1 << false << false;
    QTest::newRow("teacher, ongoing") << "teacher" << 2 << false << false;
    QTest::newRow("teacher, ongoing, restored") << "teacher" << 2 << true << true;
    QTest::newRow("teacher, finished") << "teacher" << 3 << false << true;
    QTest::newRow("student, ongoing") << "student" << 2 << false << true;
}

void tst_FloatExploreFrame::teacherWaitsForTheDocuments()
{
    QFETCH(QString, role);
    QFETCH(int, status);
    QFETCH(bool, restored);
    QFETCH(bool, enabledAtSetup);
    getSerializationCenter()->recoverDocDone(restored, false);
    FloatExploreFrame *bar = makeBar(role, AppMode1vs1, status);
    QCOMPARE(bar->isEnabled(), enabledAtSetup);

    NotificationCenter *hub = NotificationCenter::instance();
    const bool teacher = role == QLatin1String("teacher");
    Q_EMIT hub->signal_enable_user_operate(true);
    QVERIFY(bar->isEnabled());
    // Only a teacher's bar follows the join sequence.
    Q_EMIT hub->signal_enable_user_operate(false);
    QCOMPARE(bar->isEnabled(), !teacher);
}

void tst_FloatExploreFrame::deactivationKeepsOpenOnce()
{
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), AppMode1vs1, 2);
    m_window->show();
    bar->show();
    auto *save = bar->findChild<QToolButton *>(QStringLiteral("saveblackboard"));
    save->click();
    SaveBlackboradPopView *menu = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<SaveBlackboradPopView *>(widget))
            menu = found;
    }
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    const QPoint besideButton = menu->pos();
    const QPoint elsewhere = besideButton - QPoint(100, 100);

    // A file dialog of the cloud box takes the activation: the bar keeps its
    // pop-ups where they are once, and puts them back on the next.
    menu->move(elsewhere);
    bar->beforeUploadFileSelecting();
    QEvent deactivate(QEvent::WindowDeactivate);
    QVERIFY(QCoreApplication::sendEvent(bar, &deactivate));
    QCOMPARE(menu->pos(), elsewhere);
    QCoreApplication::sendEvent(bar, &deactivate);
    QCOMPARE(menu->pos(), besideButton);

    // Activation clears the flag too.
    menu->move(elsewhere);
    bar->beforeUploadFileSelecting();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(bar, &activate);
    QCoreApplication::sendEvent(bar, &deactivate);
    QCOMPARE(menu->pos(), besideButton);
    delete menu;
}

void tst_FloatExploreFrame::frameFollowsItsWindows()
{
    FloatExploreFrame *bar = makeBar(QStringLiteral("student"), AppMode1vs1, 2);
    bar->show();
    bar->setFixedHeight(480);
    QCOMPARE(bar->innerFrame()->height(), 480);
    QCOMPARE(bar->getDefaultWidth(), Constants::floatExploerFrameCtrlBarWidth);

    // The cloud-box window's background follows the window's size.
    QFrame cloudBox;
    cloudBox.setObjectName(QStringLiteral("cloudBoxFrame"));
    auto *background = new QFrame(&cloudBox);
    background->setObjectName(QStringLiteral("cloudBoxBgFrame"));
    cloudBox.installEventFilter(bar);
    cloudBox.resize(590, 684);
    cloudBox.show();
    QCOMPARE(background->size(), QSize(590, 684));
    cloudBox.resize(400, 500);
    QCOMPARE(background->size(), QSize(400, 500));
}

void tst_FloatExploreFrame::rollCallOncePerView()
{
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), AppModeLargeClass, 2);
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy asked(hub, &NotificationCenter::signal_LargeClassSignIn);
    auto *signIn = bar->findChild<QToolButton *>(QStringLiteral("signInButton"));
    signIn->click();
    // A second click while the view is coming only keeps the button checked.
    signIn->click();
    QCOMPARE(asked.count(), 1);
    QVERIFY(signIn->isChecked());

    Q_EMIT hub->signal_LargeClassSignInViewVisible(false);
    QVERIFY(!signIn->isChecked());
    signIn->click();
    QCOMPARE(asked.count(), 2);
}

void tst_FloatExploreFrame::shareScreenHidesTheTools()
{
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), AppModeSmallClass, 2);
    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_context->currentClass);
    QSignalSpy share(bar, &FloatExploreFrame::signal_shareScreen);
    bar->findChild<QToolButton *>(QStringLiteral("shareScreenButton"))->click();
    QCOMPARE(share.count(), 1);
    const QStringList during = columnNames(bar, true);
    for (const char *name : {"cloudboxButton", "shareScreenButton", "saveblackboard"})
        QVERIFY2(!during.contains(QLatin1String(name)), name);
    QVERIFY(during.contains(QStringLiteral("toolcase")));

    bar->onUnShareScreen();
    const QStringList after = columnNames(bar, true);
    for (const char *name : {"cloudboxButton", "shareScreenButton", "saveblackboard", "toolcase"})
        QVERIFY2(after.contains(QLatin1String(name)), name);
}

void tst_FloatExploreFrame::studentSavesTheBoardAtOnce()
{
    FloatExploreFrame *bar = makeBar(QStringLiteral("student"), AppMode1vs1, 2);
    QSignalSpy save(NotificationCenter::instance(),
                    &NotificationCenter::signal_saveSingleBlackBoard);
    bar->findChild<QToolButton *>(QStringLiteral("saveblackboard"))->click();
    QCOMPARE(save.count(), 1);
}

void tst_FloatExploreFrame::muteAllDuringShare_data()
{
    QTest::addColumn<QString>("via");
    QTest::addColumn<bool>("newScreenshare");
    QTest::addColumn<bool>("mutedBefore");
    QTest::addColumn<bool>("mutedAfter");
    QTest::addColumn<bool>("refused");

    QTest::newRow("unmute with computer sound: refused")
            << "button" << false << true << true << true;
    QTest::newRow("the hub's unmute of all: refused") << "all" << false << true << true << true;
    QTest::newRow("new screen share: toggles") << "button" << true << true << false << false;
    QTest::newRow("muting is never refused") << "button" << false << false << true << false;
    QTest::newRow("one actor is not the bar's") << "s1" << false << false << false << false;
}

void tst_FloatExploreFrame::muteAllDuringShare()
{
    QFETCH(QString, via);
    QFETCH(bool, newScreenshare);
    QFETCH(bool, mutedBefore);
    QFETCH(bool, mutedAfter);
    QFETCH(bool, refused);
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), AppModeSmallClass, 2);
    m_context->newScreenshareFlag = newScreenshare;
    auto *teacher = qobject_cast<TeacherClassController *>(m_context->classController);
    teacher->setAllAudioMuted(mutedBefore);
    teacher->setScreenSharing(true);
    teacher->setShareComputerSound(true);
    DialogAnswerer answerer;
    auto *button = bar->findChild<QToolButton *>(QStringLiteral("muteAllAudioButton"));

    if (via == QLatin1String("button")) {
        button->click();
    } else {
        QString actor = via;
        Q_EMIT NotificationCenter::instance()->signal_unmuteActor(actor);
    }

    QCOMPARE(teacher->isAllAudioMuted(), mutedAfter);
    QCOMPARE(answerer.texts(),
             refused ? QStringList{"Screen sharing,  when you need to turn on the computer "
                                   "voice, student microphone can not be turned on."}
                     : QStringList{});
    // A toggle restyles the button, which shows the state from then on.
    const bool toggled = mutedBefore != mutedAfter;
    QCOMPARE(button->isCheckable(), !toggled);
    if (toggled)
        QCOMPARE(button->toolTip(),
                 UISettings::soleInstance()->getString(mutedAfter ? "unmuteAllAudio"
                                                                  : "muteAllAudio"));
}

void tst_FloatExploreFrame::authorizeAllLimit_data()
{
    QTest::addColumn<QString>("maxAuthNumber");
    QTest::addColumn<int>("joined");
    QTest::addColumn<bool>("authorizedBefore");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("authorizedAfter");
    QTest::addColumn<QString>("limit");

    QTest::newRow("nine joined, eight by default") << "" << 9 << false << "grant" << false << "8";
    QTest::newRow("an unusable setting is eight")
            << "many" << 9 << false << "grant" << false << "8";
    QTest::newRow("eight joined") << "" << 8 << false << "grant" << true << "";
    QTest::newRow("the class's own limit") << "10" << 9 << false << "grant" << true << "";
    QTest::newRow("withdrawing is never limited") << "" << 9 << true << "withdraw" << false << "";
    QTest::newRow("revoking is never limited") << "" << 9 << true << "revoke" << false << "";
}

void tst_FloatExploreFrame::authorizeAllLimit()
{
    QFETCH(QString, maxAuthNumber);
    QFETCH(int, joined);
    QFETCH(bool, authorizedBefore);
    QFETCH(QString, action);
    QFETCH(bool, authorizedAfter);
    QFETCH(QString, limit);
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), AppModeSmallClass, 2);
    m_context->setParameter(QStringLiteral("maxAuthNumber"), maxAuthNumber);
    addStudents(joined);
    auto *teacher = qobject_cast<TeacherClassController *>(m_context->classController);
    if (authorizedBefore)
        teacher->authorizeAllUsers(true);
    DialogAnswerer answerer;

    if (action == QLatin1String("revoke"))
        bar->onRevokeAuthorizeAllUsers();
    else
        Q_EMIT NotificationCenter::instance()->signal_authorizeAll(action
                                                                   == QLatin1String("grant"));

    QCOMPARE(teacher->isAllUsersAuthorized(), authorizedAfter);
    QCOMPARE(answerer.texts(),
             limit.isEmpty()
                     ? QStringList{}
                     : QStringList{
                             UISettings::soleInstance()->getString("authMaxNumberTip").arg(limit)});
}

void tst_FloatExploreFrame::menusShareOneOpenFlag()
{
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), AppModeSmallClass, 2);
    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_context->currentClass);
    auto *userButton = bar->findChild<QToolButton *>(QStringLiteral("userMarButton"));
    auto *toolCase = bar->findChild<QToolButton *>(QStringLiteral("toolcase"));

    userButton->click();
    QPointer<UserToolCasePopup> userMenu = shownTopLevel<UserToolCasePopup>();
    QVERIFY(userMenu);

    // A tool-case click while the user menu is open only closes that menu;
    // its queued close unchecks the tool case the click checked.
    toolCase->click();
    QVERIFY(!shownTopLevel<ToolCasePopUp>());
    QTRY_VERIFY(!userMenu);
    QVERIFY(!toolCase->isChecked());

    toolCase->click();
    QPointer<ToolCasePopUp> toolMenu = shownTopLevel<ToolCasePopUp>();
    QVERIFY(toolMenu);
    QVERIFY(toolCase->isChecked());
    // Another tool closes the menu and the tool case comes back unchecked.
    bar->findChild<QToolButton *>(QStringLiteral("saveblackboard"))->click();
    QTRY_VERIFY(!toolMenu);
    QVERIFY(!toolCase->isChecked());
    toolCase->click();
    QVERIFY(shownTopLevel<ToolCasePopUp>());
}

void tst_FloatExploreFrame::userMenuFitsItsRows_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("height");
    // Authorise and withdraw for "authorizeAll", reward for "rewardAll".
    QTest::newRow("authorise all listed") << int(AppModeSmallClass) << 2 << 8 + 2 * 34;
    QTest::newRow("reward all listed") << int(AppMode1vsN) << 2 << 8 + 34;
    QTest::newRow("no row before the class") << int(AppMode1vsN) << 1 << 8;
}

void tst_FloatExploreFrame::userMenuFitsItsRows()
{
    QFETCH(int, appMode);
    QFETCH(int, status);
    QFETCH(int, height);
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), appMode, status);
    bar->slot_onClickUserToolCaseBtn(false);
    auto *menu = shownTopLevel<UserToolCasePopup>();
    QVERIFY(menu);
    QCOMPARE(menu->size(), QSize(120, height));
}

void tst_FloatExploreFrame::toolCaseOffset_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<int>("dy");
    QTest::newRow("one-to-N") << int(AppMode1vsN) << "" << -34;
    QTest::newRow("small class") << int(AppModeSmallClass) << "" << -34;
    QTest::newRow("one-to-one") << int(AppMode1vs1) << "" << 2;
    QTest::newRow("large class with local media") << int(AppModeLargeClass) << "" << 2 - 17;
    QTest::newRow("large class, backup mix stream") << int(AppModeLargeClass) << "true" << 2;
}

void tst_FloatExploreFrame::toolCaseOffset()
{
    QFETCH(int, appMode);
    QFETCH(QString, backupMixStream);
    QFETCH(int, dy);
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), appMode, 2);
    m_context->setParameter(QStringLiteral("backupMixStream"), backupMixStream);
    m_window->show();
    bar->show();
    auto *toolCase = bar->findChild<QToolButton *>(QStringLiteral("toolcase"));
    toolCase->show();
    bar->slot_onClickToolCaseBtn(true);
    auto *menu = shownTopLevel<ToolCasePopUp>();
    QVERIFY(menu);
    // Left of the button, 12 pixels further, centred on it and then shifted.
    const QPoint anchor = toolCase->mapToGlobal(QPoint(0, 0));
    const QPoint menuAt = menu->mapToGlobal(QPoint(0, 0));
    QCOMPARE(menuAt.x(), anchor.x() - menu->width() - 12);
    QCOMPARE(menuAt.y(), anchor.y() - (menu->height() - toolCase->height()) / 2 + dy);
}

void tst_FloatExploreFrame::rewardPopUpToggles()
{
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), AppMode1vsN, 2);
    m_window->show();
    bar->show();
    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_context->currentClass);
    auto *anchor = bar->findChild<QToolButton *>(QStringLiteral("userMarButton"));
    ReportRecorder reports;
    NotificationCenter *hub = NotificationCenter::instance();

    Q_EMIT hub->signal_rewardAll();
    QPointer<RewardPopViewRight> popUp = shownTopLevel<RewardPopViewRight>();
    QVERIFY(popUp);
    QVERIFY(popUp->wndStatus());
    // Its right edge meets the control bar's left edge, 14 pixels higher
    // than the button.
    const QPoint anchorAt = anchor->mapToGlobal(QPoint(0, 0));
    const QPoint popUpAt = popUp->mapToGlobal(QPoint(0, 0));
    QCOMPARE(popUpAt.x() + popUp->width() - 1,
             anchorAt.x() - Constants::floatExploerFrameCtrlBarWidth / 2 + anchor->width() / 2);
    QCOMPARE(popUpAt.y(), anchorAt.y() - 14);
    QList<QVariantList> clicks;
    for (const QVariantList &call : reports.arguments("ReportUserOptWithParas")) {
        if (call.value(2).toString() == QLatin1String("reward_all"))
            clicks << call;
    }
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.first().mid(0, 3), (QVariantList{"common", "58", "reward_all"}));

    // The next request closes the shown pop-up; the one after shows the same
    // pop-up again.
    QSignalSpy closed(popUp.data(), &RewardPopViewRight::signal_closed);
    Q_EMIT hub->signal_rewardAll();
    QVERIFY(!popUp->wndStatus());
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!popUp->isVisible());
    Q_EMIT hub->signal_rewardAll();
    QVERIFY(popUp->isVisible());
    QCOMPARE(shownTopLevel<RewardPopViewRight>(), popUp.data());

    bar->closeUnusedWnd();
    QTRY_COMPARE(closed.count(), 2);
}

void tst_FloatExploreFrame::mainStreamBlocksSaveAndShare_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("viaNavList");
    QTest::newRow("save board") << "saveblackboard" << false;
    QTest::newRow("share screen") << "shareScreenButton" << false;
    QTest::newRow("document list hidden") << "shareScreenButton" << true;
}

void tst_FloatExploreFrame::mainStreamBlocksSaveAndShare()
{
    QFETCH(QString, button);
    QFETCH(bool, viaNavList);
    FloatExploreFrame *bar = makeBar(QStringLiteral("teacher"), AppModeSmallClass, 2);
    bar->RespondToSwitchStream(true);
    auto *tool = bar->findChild<QToolButton *>(button);
    tool->setCheckable(true);
    tool->setChecked(true);
    DialogAnswerer answerer;
    QSignalSpy share(bar, &FloatExploreFrame::signal_shareScreen);
    QSignalSpy save(NotificationCenter::instance(),
                    &NotificationCenter::signal_saveSingleBlackBoard);

    if (viaNavList)
        bar->onDocNavListHidden();
    else
        tool->click();

    QCOMPARE(answerer.texts(), QStringList{"after closs stream"});
    QVERIFY(!tool->isChecked());
    QCOMPARE(share.count(), 0);
    QCOMPARE(save.count(), 0);
    QVERIFY(!shownTopLevel<SaveBlackboradPopView>());
    // The tools stay as they are.
    QVERIFY(!bar->findChild<QToolButton *>(QStringLiteral("saveblackboard"))->isHidden());
}

void tst_FloatExploreFrame::saveBoardByRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<bool>("savesAtOnce");
    QTest::addColumn<bool>("menu");
    QTest::newRow("teacher chooses in the menu") << "teacher" << 0 << false << true;
    QTest::newRow("teacher of an experience lesson") << "teacher" << 2 << true << false;
    QTest::newRow("assistant") << "assistant" << 0 << false << false;
    QTest::newRow("assistant of an experience lesson") << "assistant" << 2 << true << false;
}

void tst_FloatExploreFrame::saveBoardByRole()
{
    QFETCH(QString, role);
    QFETCH(int, lessonType);
    QFETCH(bool, savesAtOnce);
    QFETCH(bool, menu);
    FloatExploreFrame *bar = makeBar(role, AppMode1vs1, 2);
    m_context->currentClass->lessonType = lessonType;
    m_window->show();
    bar->show();
    QSignalSpy save(NotificationCenter::instance(),
                    &NotificationCenter::signal_saveSingleBlackBoard);
    bar->slot_saveSingleBlackBoard();
    QCOMPARE(save.count(), savesAtOnce ? 1 : 0);
    QCOMPARE(shownTopLevel<SaveBlackboradPopView>() != nullptr, menu);
}

QTEST_MAIN(tst_FloatExploreFrame)
#include "tst_floatexploreframe.moc"
