#include "../classboard/classboardfixture.h"
#include "analyticstap.h"
#include "loopbackcontext.h"
#include "testenvironment.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "view/exploreframe/usertoolcasepopup.h"
#include "view/exploreframe/xroompopup.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// The button words each class mode lists.
const char kProfile[]
        = R"({"1vsN":{"ui":{"controlBar":{"buttons":["rewardAll"]}}},)"
          R"("smallClass":{"ui":{"controlBar":{"buttons":["muteAllAudio","authorizeAll"]}}}})";

// The "xSpaceList" text of those members.
QString roomList(const QVariantMap &members)
{
    return QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(members)).toJson(QJsonDocument::Compact));
}

} // namespace

/*
 * The teacher's special-room menu (the rooms it opens and reports) and the
 * user-management menu (its rows and their actions).
 */
class tst_XRoomPopUp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void openRoom_data();
    void openRoom();
    void roomButtonsOpenTheirRooms();
    void hoverWhitensTheRoomName();
    void userMenuRows_data();
    void userMenuRows();
    void userMenuActions();

private:
    LoopbackContext m_loopback;
    AnalyticsTap m_analytics;
    ClientContext *m_context = nullptr;
};

void tst_XRoomPopUp::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    TestEnvironment::writeResource(QStringLiteral("profile.ini"), kProfile);
    QVERIFY(m_analytics.start());
    QVERIFY(m_loopback.listen());
}

void tst_XRoomPopUp::cleanupTestCase()
{
    m_analytics.stop();
}

void tst_XRoomPopUp::init()
{
    m_context = enterOngoingClass(m_loopback, QStringLiteral("teacher"));
    m_analytics.clear();
}

void tst_XRoomPopUp::openRoom_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("xSpaceList");
    QTest::addColumn<QString>("eyeExercises");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("analyticsType");

    const QString list = roomList({{"stage_space", "https://rooms.test/stage?id=1"},
                                   {"podium_space", "https://rooms.test/podium?lang=ch"},
                                   {"eye_exercises_space", "https://rooms.test/listed"}});
    const QString eye = QStringLiteral("https://rooms.test/eyes");
    QTest::newRow("stage, English")
            << 0 << "en" << list << eye << "https://rooms.test/stage?id=1&lang=en"
            << "Stage Room"
            << "xroom_type_stage";
    QTest::newRow("stage, Chinese") << 0 << "ch" << list << eye << "https://rooms.test/stage?id=1"
                                    << "Stage Room"
                                    << "xroom_type_stage";
    QTest::newRow("rostrum keeps its language")
            << 1 << "en" << list << eye << "https://rooms.test/podium?lang=ch"
            << "RostrumRoom"
            << "xroom_type_rostrum";
    QTest::newRow("eye exercises from their own parameter")
            << 2 << "en" << list << eye << "https://rooms.test/eyes?lang=en"
            << "Eye exercises"
            << "xroom_eyeexercises";
    QTest::newRow("unreadable list") << 0 << "en"
                                     << "{stage_space" << eye << ""
                                     << ""
                                     << "";
    QTest::newRow("room missing from the list")
            << 1 << "en" << roomList({{"stage_space", "https://rooms.test/stage"}}) << eye << ""
            << ""
            << "";
    QTest::newRow("no eye exercises") << 2 << "en" << list << ""
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("unknown room") << 5 << "en" << list << eye << ""
                                  << ""
                                  << "";
}

void tst_XRoomPopUp::openRoom()
{
    QFETCH(int, type);
    QFETCH(QString, language);
    QFETCH(QString, xSpaceList);
    QFETCH(QString, eyeExercises);
    QFETCH(QString, address);
    QFETCH(QString, name);
    QFETCH(QString, analyticsType);
    m_context->setParameter(QStringLiteral("language"), language);
    m_context->setParameter(QStringLiteral("xSpaceList"), xSpaceList);
    m_context->setParameter(QStringLiteral("eye_exercises_space"), eyeExercises);
    XRoomPopUp rooms(nullptr);
    QSignalSpy opened(NotificationCenter::instance(), &NotificationCenter::signal_openOnlineDoc);
    QSignalSpy cancelled(&rooms, &XRoomPopUp::signal_cancelCoursewareAuth);

    rooms.openRoom(type);
    // The courseware right goes before the eye exercises, opened or not.
    QCOMPARE(cancelled.count(), type == 2 ? 1 : 0);
    if (address.isEmpty()) {
        QCOMPARE(opened.count(), 0);
        QCOMPARE(m_analytics.events().count(), 0);
        return;
    }
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.first().at(0).toString(), address);
    QCOMPARE(opened.first().at(1).toString(), name);
    QVERIFY(opened.first().at(2).toStringList().isEmpty());
    QTRY_COMPARE(m_analytics.lastEvent(QStringLiteral("PC_Xroom_Stage_Click")),
                 AnalyticsTap::Properties({{QStringLiteral("xroom_type"), analyticsType}}));
}

void tst_XRoomPopUp::roomButtonsOpenTheirRooms()
{
    m_context->setParameter(QStringLiteral("language"), QStringLiteral("ch"));
    m_context->setParameter(QStringLiteral("xSpaceList"),
                            roomList({{"stage_space", "https://rooms.test/stage"},
                                      {"podium_space", "https://rooms.test/podium"}}));
    m_context->setParameter(QStringLiteral("eye_exercises_space"),
                            QStringLiteral("https://rooms.test/eyes"));
    const QStringList addresses{
            "https://rooms.test/stage", "https://rooms.test/podium", "https://rooms.test/eyes"};
    for (int room = 0; room < addresses.size(); ++room) {
        auto *rooms = new XRoomPopUp(nullptr);
        rooms->setAttribute(Qt::WA_DeleteOnClose);
        rooms->setInitWidth(200);
        rooms->setInitHeigh(423);
        rooms->setup();
        rooms->show();
        QSignalSpy closed(rooms, &BasePopupView::signal_popClose);
        QSignalSpy opened(NotificationCenter::instance(),
                          &NotificationCenter::signal_openOnlineDoc);
        const QList<XRoomButton *> buttons = rooms->findChildren<XRoomButton *>();
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons.at(room)->size(), QSize(154, 115));
        buttons.at(room)->click();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toString(), addresses.at(room));
    }
}

void tst_XRoomPopUp::hoverWhitensTheRoomName()
{
    XRoomButton button(QString(), QStringLiteral("Stage Room"), nullptr);
    auto *name = button.findChildren<QLabel *>().last();
    QCOMPARE(name->text(), QStringLiteral("Stage Room"));
    QCOMPARE(name->size(), QSize(154, 29));
    QVERIFY(name->styleSheet().contains(QLatin1String("color:#E0E1EC;")));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    QVERIFY(name->styleSheet().contains(QLatin1String("color:#ffffff;")));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QVERIFY(name->styleSheet().contains(QLatin1String("color:#E0E1EC;")));
}

void tst_XRoomPopUp::userMenuRows_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("authorise without reward")
            << "teacher" << int(AppModeSmallClass) << 2
            << QStringList{"authorizeAllButton", "unauthorizeAll"};
    QTest::newRow("reward only") << "teacher" << int(AppMode1vsN) << 2
                                 << QStringList{"rewardAllButton"};
    QTest::newRow("waiting class") << "teacher" << int(AppModeSmallClass) << 1 << QStringList{};
    QTest::newRow("finished class") << "teacher" << int(AppModeSmallClass) << 3 << QStringList{};
    QTest::newRow("student") << "student" << int(AppModeSmallClass) << 2 << QStringList{};
}

void tst_XRoomPopUp::userMenuRows()
{
    QFETCH(QString, role);
    QFETCH(int, appMode);
    QFETCH(int, status);
    QFETCH(QStringList, rows);
    m_context = enterOngoingClass(m_loopback, role);
    m_context->appMode = appMode;
    m_context->currentClass->status = status;
    UserToolCasePopup menu(nullptr);
    menu.setInitWidth(120);
    menu.setInitHeigh(8 + 34 * rows.size());
    menu.setup();
    QStringList names;
    for (auto *row : menu.findChildren<QToolButton *>()) {
        names << row->objectName();
        QCOMPARE(row->size(), QSize(120, 34));
    }
    QCOMPARE(names, rows);
}

void tst_XRoomPopUp::userMenuActions()
{
    m_context->appMode = AppModeSmallClass;
    auto *menu = new UserToolCasePopup(nullptr);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setup();
    menu->show();
    QPointer<UserToolCasePopup> alive = menu;
    QSignalSpy authorized(NotificationCenter::instance(), &NotificationCenter::signal_authorizeAll);
    QSignalSpy closed(menu, &BasePopupView::signal_popClose);
    menu->findChild<QToolButton *>(QStringLiteral("unauthorizeAll"))->click();
    QCOMPARE(authorized.count(), 1);
    QCOMPARE(authorized.first().first().toBool(), false);
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(!alive);
}

QTEST_MAIN(tst_XRoomPopUp)
#include "tst_xroompopup.moc"
