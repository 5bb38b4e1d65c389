#include "../../view/classboard/classboardfixture.h"
#include "loopbackcontext.h"
#include "testenvironment.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "controller/studentclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "modules/large_group_class/groupmanager.h"
#include "modules/large_group_class/large_group_class_group_name_button.h"
#include "modules/large_group_class/large_group_class_next_group_button.h"
#include "modules/large_group_class/large_group_class_student_float_explore_frame.h"
#include "modules/large_group_class/large_group_class_teacher_float_explore_frame.h"
#include "modules/large_group_class/large_group_class_teacher_preview_frame.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Small classes (app mode 4) list every button; one-to-N lists no message.
const char kProfile[]
        = R"({"smallClass":{"ui":{"controlBar":{"buttons":)"
          R"(["muteAllAudio","rewardAll","cloudbox","saveblackboard","shareScreen","message"]}}},)"
          R"("1vsN":{"ui":{"controlBar":{"buttons":["cloudbox"]}}}})";

QStringList buttonNames(const QFrame *bar)
{
    QStringList names;
    QLayout *layout = bar->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (const QWidget *widget = layout->itemAt(i)->widget())
            names << widget->objectName();
    }
    return names;
}

QStringList shownNames(const QFrame *bar)
{
    QStringList names;
    QLayout *layout = bar->layout();
    for (int i = 0; i < layout->count(); ++i) {
        const QWidget *widget = layout->itemAt(i)->widget();
        if (widget && !widget->isHidden())
            names << widget->objectName();
    }
    return names;
}

} // namespace

/*
 * The large-group class's small widgets: the group name, the next-group
 * button with its cooldown, the teacher's seat strip and both tool bars.
 */
class tst_LargeGroupClassPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nameButtonShowsOnlyAName();
    void nextGroupCooldown();
    void nextGroupButtonNeedsTwoGroups();
    void teacherStripKeepsFiveSeats_data();
    void teacherStripKeepsFiveSeats();
    void teacherToolBar_data();
    void teacherToolBar();
    void teacherToolBarOfAnotherController();
    void muteAllButtonFollowsTheController();
    void studentToolBarIsTheBase();

private:
    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<QWidget> m_window;
};

void tst_LargeGroupClassPanels::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    TestEnvironment::writeResource(QStringLiteral("profile.ini"), kProfile);
    QVERIFY(m_loopback.listen());
}

void tst_LargeGroupClassPanels::init()
{
    GroupManager::instance()->reset();
    m_context = enterOngoingClass(m_loopback, QStringLiteral("teacher"));
    m_context->appMode = AppModeSmallClass;
    m_window = std::make_unique<QWidget>();
}

void tst_LargeGroupClassPanels::cleanup()
{
    m_window.reset();
    GroupManager::instance()->reset();
}

void tst_LargeGroupClassPanels::nameButtonShowsOnlyAName()
{
    m_window->show();
    auto *button = new LargeGroupClassGroupNameButton(m_window.get());
    QCOMPARE(button->size(), QSize(120, 30));
    button->setVisible(true);
    QVERIFY(!button->isVisible());

    // The main window announces the student's group through the manager.
    Q_EMIT GroupManager::instance()->signal_onUpdateGroupName(QStringLiteral("Lions"));
    QVERIFY(button->isVisible());
    QCOMPARE(button->groupName(), QStringLiteral("Lions"));
    button->setVisible(false);
    QVERIFY(!button->isVisible());

    GroupManager::instance()->reset();
    QCOMPARE(button->groupName(), QString());
    QVERIFY(!button->isVisible());
}

void tst_LargeGroupClassPanels::nextGroupCooldown()
{
    m_window->show();
    auto *next = new LargeGroupClassNextGroupButton(m_window.get());
    next->setFixedSize(40, 112);
    next->show();
    QCOMPARE(next->button()->size(), QSize(40, 112));
    QSignalSpy asked(GroupManager::instance(), &GroupManager::signal_onNextGroup);

    next->button()->click();
    QCOMPARE(asked.count(), 1);
    QCOMPARE(next->button()->text(), QStringLiteral("10s"));
    QVERIFY(!next->button()->isEnabled());
    QVERIFY(next->timer()->isActive());
    QCOMPARE(next->timer()->interval(), 1000);
    // Disabled, a second click asks nothing.
    next->button()->click();
    QCOMPARE(asked.count(), 1);

    // The timer's ticks, one a second.
    for (int tick = 1; tick <= 9; ++tick) {
        next->onTimer();
        QCOMPARE(next->button()->text(), QStringLiteral("%1s").arg(10 - tick));
        QVERIFY(!next->button()->isEnabled());
    }
    next->onTimer();
    QCOMPARE(next->button()->text(), QStringLiteral(">>"));
    QVERIFY(next->button()->isEnabled());
    QVERIFY(next->timer()->isActive());
    next->onTimer();
    QVERIFY(!next->timer()->isActive());
    QCOMPARE(next->button()->text(), QStringLiteral(">>"));
}

void tst_LargeGroupClassPanels::nextGroupButtonNeedsTwoGroups()
{
    m_window->show();
    auto *next = new LargeGroupClassNextGroupButton(m_window.get());
    next->hide();
    UserManager *users = UserManager::soleInstance;
    User *a = users->addUser(QStringLiteral("a"),
                             QStringLiteral("A"),
                             QStringLiteral("student"),
                             QString(),
                             QString());
    User *b = users->addUser(QStringLiteral("b"),
                             QStringLiteral("B"),
                             QStringLiteral("student"),
                             QString(),
                             QString());
    GroupManager::instance()->addUser(QStringLiteral("g1"), QStringLiteral("One"), a);
    QVERIFY(!next->isVisible());
    GroupManager::instance()->addUser(QStringLiteral("g2"), QStringLiteral("Two"), b);
    QVERIFY(next->isVisible());
    GroupManager::instance()->removeUser(QStringLiteral("b"));
    QVERIFY(!next->isVisible());
}

void tst_LargeGroupClassPanels::teacherStripKeepsFiveSeats_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("sixteen seats stored") << "0";
    QTest::newRow("five seats stored") << "1";
    QTest::newRow("nothing stored") << QString();
}

void tst_LargeGroupClassPanels::teacherStripKeepsFiveSeats()
{
    QFETCH(QString, stored);
    if (!stored.isNull())
        m_context->localData.insert(QStringLiteral("smallClassLayout"), stored);
    auto *strip = new LargeGroupClassTeacherPreviewFrame;
    strip->setParent(m_window.get());
    LargeGroupClassNextGroupButton *next = strip->nextGroupButton();
    QVERIFY(next->isHidden());
    QCOMPARE(next->size(), QSize(40, 112));

    strip->setup();
    QVERIFY(strip->is5SeatsLayout());
    QCOMPARE(strip->layoutType(), 1);
    QCOMPARE(strip->getSpacing(), 10);
    QCOMPARE(strip->getExtSpacing(), 40);
    QCOMPARE(strip->changePreviewToFloat(QStringLiteral("s1"), StreamType_Video), nullptr);

    next->show();
    strip->reset();
    QVERIFY(next->isHidden());
    strip->setup();
    QCOMPARE(strip->layoutType(), 1);
}

void tst_LargeGroupClassPanels::teacherToolBar_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("built");
    QTest::addColumn<QStringList>("shown");

    const QStringList all{"muteAllAudioButton",
                          "rewardAllButton",
                          "cloudboxButton",
                          "saveblackboard",
                          "groupSignInButton",
                          "shareScreenButton",
                          "messageButton",
                          "toolcase",
                          "groupManagerButton"};
    QTest::newRow("ongoing") << int(AppModeSmallClass) << 2 << all << all;
    QTest::newRow("waiting") << int(AppModeSmallClass) << 1 << all
                             << QStringList{"muteAllAudioButton",
                                            "cloudboxButton",
                                            "saveblackboard",
                                            "messageButton"};
    QTest::newRow("finished") << int(AppModeSmallClass) << 3 << all << QStringList{};
    QTest::newRow("expired") << int(AppModeSmallClass) << 4 << all << QStringList{};
    const QStringList few{"cloudboxButton", "groupSignInButton", "toolcase", "groupManagerButton"};
    QTest::newRow("no message listed, ongoing") << int(AppMode1vsN) << 2 << few << few;
    QTest::newRow("no message listed, waiting")
            << int(AppMode1vsN) << 1 << few << QStringList{"cloudboxButton"};
}

void tst_LargeGroupClassPanels::teacherToolBar()
{
    QFETCH(int, appMode);
    QFETCH(int, status);
    QFETCH(QStringList, built);
    QFETCH(QStringList, shown);
    m_context->appMode = appMode;
    m_context->currentClass->status = status;
    auto *bar = new LargeGroupClassTeacherFloatExploreFrame(m_window.get());
    bar->setup();
    QFrame *column = bar->controlBar();
    QVERIFY(column);
    QCOMPARE(column->parentWidget(), bar->innerFrame());
    QCOMPARE(column->width(), Constants::floatExploerFrameCtrlBarWidth);
    QCOMPARE(buttonNames(column), built);
    // The tool case starts hidden and unchecked, the reward-all button hidden.
    auto *toolCase = bar->findChild<QToolButton *>(QStringLiteral("toolcase"));
    QVERIFY(toolCase->isHidden());
    QVERIFY(toolCase->isCheckable());
    QVERIFY(!toolCase->isChecked());
    if (auto *reward = bar->findChild<QToolButton *>(QStringLiteral("rewardAllButton")))
        QVERIFY(reward->isHidden());
    auto *groups = bar->findChild<QToolButton *>(QStringLiteral("groupManagerButton"));
    QCOMPARE(groups->toolTip(), QStringLiteral("Group Manager"));
    QCOMPARE(groups->size(), QSize(40, 32));
    QVERIFY(groups->styleSheet().contains(QStringLiteral(":/icon/images/group_manage_ico.png")));
    const bool withMessage = built.contains(QStringLiteral("messageButton"));
    QCOMPARE(bar->unreadCountLabel() != nullptr, withMessage);
    if (withMessage) {
        QCOMPARE(bar->unreadCountLabel()->parentWidget(),
                 bar->findChild<QToolButton *>(QStringLiteral("messageButton")));
        QVERIFY(bar->unreadCountLabel()->isHidden());
    }

    bar->classStatusUpdated(m_context->currentClass);
    QCOMPARE(shownNames(column), shown);
    QCOMPARE(column->isHidden(), shown.isEmpty());
}

void tst_LargeGroupClassPanels::teacherToolBarOfAnotherController()
{
    delete m_context->classController;
    m_context->classController = new StudentClassController(m_context);
    auto *bar = new LargeGroupClassTeacherFloatExploreFrame(m_window.get());
    bar->setup();
    QCOMPARE(buttonNames(bar->controlBar()), QStringList());
    QVERIFY(!bar->controlBar()->isHidden());
}

void tst_LargeGroupClassPanels::muteAllButtonFollowsTheController()
{
    auto *bar = new LargeGroupClassTeacherFloatExploreFrame(m_window.get());
    bar->setup();
    auto *mute = bar->findChild<QToolButton *>(QStringLiteral("muteAllAudioButton"));
    QCOMPARE(mute->toolTip(), QStringLiteral("Mute All"));
    QVERIFY(!mute->isCheckable());

    auto *controller = qobject_cast<TeacherClassController *>(m_context->classController);
    controller->setAllAudioMuted(true);
    bar->updateToggleMuteAllAudionButton();
    QCOMPARE(mute->toolTip(), QStringLiteral("Unmute All"));
    QVERIFY(mute->styleSheet().contains(QStringLiteral("icon_lu_all_audio_muted.png")));
    controller->setAllAudioMuted(false);
    bar->updateToggleMuteAllAudionButton();
    QCOMPARE(mute->toolTip(), QStringLiteral("Mute All"));
    QVERIFY(mute->styleSheet().contains(QStringLiteral("icon_lu_all_audio_unmuted.png")));
}

void tst_LargeGroupClassPanels::studentToolBarIsTheBase()
{
    m_context = enterOngoingClass(m_loopback, QStringLiteral("student"));
    m_context->appMode = AppModeSmallClass;
    auto *bar = new LargeGroupClassStudentFloatExploreFrame(m_window.get());
    bar->setup();
    QVERIFY(bar->controlBar());
    QCOMPARE(buttonNames(bar->controlBar()), QStringList());
    QVERIFY(bar->controlBar()->isHidden());
}

QTEST_MAIN(tst_LargeGroupClassPanels)
#include "tst_largegroupclasspanels.moc"
