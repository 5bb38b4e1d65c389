#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "view/classroompage/classroomexecutivecenter.h"
#include "view/exploreframe/rewardpopviewright.h"
#include "view/previewcontainer/actorssmall32classteacherbtnframe.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

/*
 * The teacher's button column of the small-class strip: which buttons a
 * role gets, when the layout button shows, how it greys out and names the
 * layout, and the looks the state buttons take from the teacher's
 * controller.
 */
class tst_ActorsSmall32ClassTeacherBtnFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void buttonsOfARole_data();
    void buttonsOfARole();
    void layoutButtonFollowsTheClass_data();
    void layoutButtonFollowsTheClass();
    void layoutButtonGreysOutAndNamesTheLayout();
    void authorizeButtonShowsTheStateReached();
    void onlyTheButtonAuthorizesAll();

private:
    void enterAs(const QString &role);
    QToolButton *button(const char *name) const;

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<ActorsSmall32ClassTeacherBtnFrame> m_column;
};

void tst_ActorsSmall32ClassTeacherBtnFrame::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_ActorsSmall32ClassTeacherBtnFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = AppModeSmallClass;
}

void tst_ActorsSmall32ClassTeacherBtnFrame::cleanup()
{
    m_column.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_ActorsSmall32ClassTeacherBtnFrame::enterAs(const QString &role)
{
    m_context->currentUser = UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"9","name":"Me","type":"%1"})").arg(role));
    m_column = std::make_unique<ActorsSmall32ClassTeacherBtnFrame>(nullptr);
    m_column->setup();
}

QToolButton *tst_ActorsSmall32ClassTeacherBtnFrame::button(const char *name) const
{
    return m_column->findChild<QToolButton *>(QLatin1String(name));
}

void tst_ActorsSmall32ClassTeacherBtnFrame::buttonsOfARole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("teacher") << "teacher"
                             << QStringList{"5And16Exchange",
                                            "muteAllAudioButton",
                                            "authorizeButton",
                                            "rewardAllButton"};
    QTest::newRow("assistant") << "assistant" << QStringList{"5And16Exchange"};
}

void tst_ActorsSmall32ClassTeacherBtnFrame::buttonsOfARole()
{
    QFETCH(QString, role);
    enterAs(role);
    m_column->setup(); // once is enough

    QStringList names;
    for (const QToolButton *built : m_column->findChildren<QToolButton *>())
        names << built->objectName();
    QTEST(names, "buttons");
    QCOMPARE(m_column->width(), 40);
    QCOMPARE(button("5And16Exchange")->size(), QSize(28, 28));
    // A key without text gives an empty tip.
    QCOMPARE(button("5And16Exchange")->toolTip(), QString());

    // Nothing to find, nothing done.
    m_column->updateAuthorizeButton();
    m_column->slot_rewardAll();

    QSignalSpy switches(NotificationCenter::instance(), &NotificationCenter::signal_switchLayout);
    button("5And16Exchange")->click();
    QCOMPARE(switches.size(), 1);
}

void tst_ActorsSmall32ClassTeacherBtnFrame::layoutButtonFollowsTheClass_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("shown");
    QTest::newRow("waiting") << 1 << true;
    QTest::newRow("running") << 2 << true;
    QTest::newRow("finished") << 3 << false;
    QTest::newRow("expired") << 4 << false;
}

void tst_ActorsSmall32ClassTeacherBtnFrame::layoutButtonFollowsTheClass()
{
    QFETCH(int, status);
    QFETCH(bool, shown);
    enterAs(QStringLiteral("teacher"));
    QVERIFY(button("5And16Exchange")->isHidden());
    ClassEntry entry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    entry.status = status;

    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(&entry);
    QCOMPARE(!button("5And16Exchange")->isHidden(), shown);

    entry.status = 3;
    Q_EMIT NotificationCenter::instance()->signal_classEnd(&entry);
    QVERIFY(button("5And16Exchange")->isHidden());
    entry.status = status;
    Q_EMIT NotificationCenter::instance()->signal_classStarted(&entry);
    QCOMPARE(!button("5And16Exchange")->isHidden(), shown);
}

void tst_ActorsSmall32ClassTeacherBtnFrame::layoutButtonGreysOutAndNamesTheLayout()
{
    enterAs(QStringLiteral("teacher"));
    ClassEntry entry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    entry.status = 2;
    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(&entry);
    QToolButton *layoutButton = button("5And16Exchange");

    m_column->ShowChangeLayouBtn(false);
    QVERIFY(!layoutButton->isEnabled());
    QVERIFY(!layoutButton->isHidden());
    QVERIFY(layoutButton->styleSheet().contains(
            QLatin1String("teacherbar/icon_5And16Exchange_5_disabled.png")));

    m_column->updateChangeLayouBtn(false);
    QCOMPARE(layoutButton->toolTip(), QStringLiteral("16 Students"));
    QVERIFY(layoutButton->styleSheet().contains(QLatin1String("icon_5And16Exchange_16.png")));
    m_column->updateChangeLayouBtn(true);
    QCOMPARE(layoutButton->toolTip(), QStringLiteral("6 Students"));
    m_column->ShowChangeLayouBtn(true);
    QVERIFY(layoutButton->isEnabled());
    QCOMPARE(layoutButton->size(), QSize(28, 28));
}

void tst_ActorsSmall32ClassTeacherBtnFrame::authorizeButtonShowsTheStateReached()
{
    auto *controller = new TeacherClassController;
    m_context->classController = controller;
    enterAs(QStringLiteral("teacher"));

    // Not everyone authorised yet.
    QCOMPARE(button("authorizeButton")->toolTip(), QStringLiteral("Unauthorize all"));
    QVERIFY(button("authorizeButton")->styleSheet().contains(QLatin1String("icon_lu_user_unmgr")));
    m_column->updateMuteAudioButton();
    QCOMPARE(button("muteAllAudioButton")->toolTip(), QStringLiteral("Mute All"));
    // Every picture the looks name is in the bundle.
    for (const char *name : {"icon_5And16Exchange_5",
                             "icon_5And16Exchange_16",
                             "icon_lu_all_audio_muted_new",
                             "icon_lu_all_audio_unmuted_new",
                             "icon_lu_user_mgr",
                             "icon_lu_user_unmgr",
                             "icon_reward_all"}) {
        for (const char *look : {"", "_disabled"}) {
            const QString image = QStringLiteral(":/icon/images/preview/teacherbar/%1%2.png")
                                          .arg(QLatin1String(name), QLatin1String(look));
            QVERIFY2(QFile::exists(image), qPrintable(image));
        }
    }
}

void tst_ActorsSmall32ClassTeacherBtnFrame::onlyTheButtonAuthorizesAll()
{
    m_context->classController = new TeacherClassController;
    enterAs(QStringLiteral("teacher"));
    QSignalSpy toggled(ClassRoomExecutiveCenter::instance(),
                       &ClassRoomExecutiveCenter::signal_toggleAuthorizeAllEnd);

    QVERIFY(QMetaObject::invokeMethod(m_column.get(), "slot_authorizeAll"));
    QCOMPARE(toggled.count(), 0);

    button("authorizeButton")->click();
    QCOMPARE(toggled.count(), 1);
}

QTEST_MAIN(tst_ActorsSmall32ClassTeacherBtnFrame)
#include "tst_actorssmall32classteacherbtnframe.moc"
