#include "../classboard/classboardfixture.h"
#include "loopbackcontext.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/serializationcenter.h"
#include "model/statelocalsaver.h"
#include "notificationcenter.h"
#include "utils/utility.h"
#include "view/exploreframe/smallclassdockexploreframe.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/exploreframe/xroompopup.h"
#include "view/mainwindow.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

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

QStringList itemNames(const ToolCasePopUp &menu)
{
    QStringList names;
    for (auto *item : menu.findChildren<SmallClassDockExploreFrameButton *>())
        names << item->objectName();
    return names;
}

} // namespace

/*
 * The teacher's tool case: the tools it offers by class mode and status, and
 * what its items do when clicked.
 */
class tst_ToolCasePopUp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void toolsByClass_data();
    void toolsByClass();
    void openerSizeIsIgnored();
    void exercisesStoresTheGuideFirst();
    void redPacketByMode_data();
    void redPacketByMode();
    void xSpaceKeepsTheToolCaseOpen();
    void itemsShowTheirWholeText_data();
    void itemsShowTheirWholeText();
    void itemsAreButtonsNamedByTheirText();

private:
    ToolCasePopUp *openMenu();

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<MainWindow> m_mainWindow;
};

void tst_ToolCasePopUp::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1024, 768);
    // The guide flag is stored with the signed-in user's data.
    QVERIFY(getSerializationCenter()->initialize());
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
}

void tst_ToolCasePopUp::cleanupTestCase()
{
    m_mainWindow.reset();
    StateLocalSaver::instance()->uninit();
    StateLocalSaver::destroyInstance();
    getSerializationCenter()->uninitialize();
    getSerializationCenter()->destory();
}

void tst_ToolCasePopUp::init()
{
    m_context = enterOngoingClass(m_loopback, QStringLiteral("teacher"));
}

void tst_ToolCasePopUp::cleanup()
{
    g_is_lightweight = false;
    m_mainWindow->unshareScreen();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<BasePopupView *>(widget))
            delete widget;
    }
}

ToolCasePopUp *tst_ToolCasePopUp::openMenu()
{
    auto *menu = new ToolCasePopUp(m_mainWindow.get());
    menu->setup();
    return menu;
}

void tst_ToolCasePopUp::toolsByClass_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("status");
    // The "smallClassMode" parameter, then the context's own small-class mode.
    QTest::addColumn<QString>("smallClassParameter");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<QString>("gatherEnable");
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<bool>("lightweight");
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<QStringList>("tools");

    const QStringList roomTools{"toolset_xspace",
                                "toolset_mass",
                                "toolset_exercises",
                                "toolset_onlinetest",
                                "toolset_redpacket",
                                "toolset_dice",
                                "toolset_responder",
                                "toolset_timer",
                                "toolset_randomrollcall"};
    const QStringList withoutExercises = roomTools.mid(0, 2) + roomTools.mid(3);
    const QStringList sharingTools = roomTools.mid(3);
    const QStringList defaults{
            "toolset_onlinetest", "toolset_redpacket", "toolset_dice", "toolset_timer"};
    const int oneToN = AppMode1vsN;
    const int small = AppModeSmallClass;
    QTest::newRow("one-to-N") << oneToN << 2 << ""
                              << ""
                              << "" << false << false << 0 << roomTools;
    QTest::newRow("one-to-N sharing") << oneToN << 2 << ""
                                      << ""
                                      << "" << true << false << 0 << sharingTools;
    QTest::newRow("one-to-N lightweight") << oneToN << 2 << ""
                                          << ""
                                          << "" << false << true << 0 << withoutExercises;
    QTest::newRow("one-to-N lesson type 2") << oneToN << 2 << ""
                                            << ""
                                            << "" << false << false << 2 << withoutExercises;
    QTest::newRow("open small class") << small << 2 << ""
                                      << ""
                                      << "" << false << false << 0 << roomTools;
    QTest::newRow("partial small class") << small << 2 << "partial"
                                         << ""
                                         << "" << false << false << 0 << defaults;
    QTest::newRow("super small class") << small << 2 << "super"
                                       << ""
                                       << "" << false << false << 0 << defaults;
    QTest::newRow("large-group class") << small << 2 << ""
                                       << "largeGroupClass"
                                       << "" << false << false << 0 << defaults;
    QTest::newRow("one-to-one") << int(AppMode1vs1) << 2 << ""
                                << ""
                                << "" << false << false << 0
                                << QStringList{
                                           "toolset_exercises", "toolset_dice", "toolset_timer"};
    QTest::newRow("one-to-one sharing")
            << int(AppMode1vs1) << 2 << ""
            << ""
            << "" << true << false << 0 << QStringList{"toolset_dice", "toolset_timer"};
    QTest::newRow("large class") << int(AppModeLargeClass) << 2 << ""
                                 << ""
                                 << "" << false << false << 0
                                 << QStringList{"toolset_onlinetest",
                                                "toolset_timer",
                                                "toolset_localmedia"};
    QTest::newRow("large class sharing")
            << int(AppModeLargeClass) << 2 << ""
            << ""
            << "" << true << false << 0 << QStringList{"toolset_onlinetest", "toolset_timer"};
    QTest::newRow("other mode") << 1000 << 2 << ""
                                << ""
                                << "" << false << false << 0 << defaults;
    QTest::newRow("waiting, gathering on")
            << oneToN << 1 << ""
            << ""
            << "1" << false << false << 0 << QStringList{"toolset_mass"};
    QTest::newRow("waiting open small class, gathering on")
            << small << 1 << ""
            << ""
            << "1" << false << false << 0 << QStringList{"toolset_mass"};
    QTest::newRow("waiting partial small class, gathering on")
            << small << 1 << "partial"
            << ""
            << "1" << false << false << 0 << QStringList{};
    QTest::newRow("waiting, gathering off") << oneToN << 1 << ""
                                            << ""
                                            << "0" << false << false << 0 << QStringList{};
    QTest::newRow("waiting, gathering unset") << oneToN << 1 << ""
                                              << ""
                                              << "" << false << false << 0 << QStringList{};
    QTest::newRow("finished") << oneToN << 3 << ""
                              << ""
                              << "1" << false << false << 0 << QStringList{};
}

void tst_ToolCasePopUp::toolsByClass()
{
    QFETCH(int, appMode);
    QFETCH(int, status);
    QFETCH(QString, smallClassParameter);
    QFETCH(QString, smallClassMode);
    QFETCH(QString, gatherEnable);
    QFETCH(bool, sharing);
    QFETCH(bool, lightweight);
    QFETCH(int, lessonType);
    QFETCH(QStringList, tools);
    m_context->appMode = appMode;
    m_context->currentClass->status = status;
    m_context->currentClass->lessonType = lessonType;
    m_context->setParameter(QStringLiteral("smallClassMode"), smallClassParameter);
    m_context->smallClassMode = smallClassMode;
    m_context->setParameter(QStringLiteral("gatherEnable"), gatherEnable);
    if (sharing)
        m_mainWindow->shareScreen();
    g_is_lightweight = lightweight;

    ToolCasePopUp *menu = openMenu();
    QCOMPARE(menu->toolList(), tools);
    // One item per tool, in the same order, each as high as the others.
    QCOMPARE(itemNames(*menu), tools);
    for (auto *item : menu->findChildren<SmallClassDockExploreFrameButton *>())
        QCOMPARE(item->height(), 34);
}

void tst_ToolCasePopUp::openerSizeIsIgnored()
{
    auto *sized = new ToolCasePopUp(m_mainWindow.get());
    sized->setInitWidth(500);
    sized->setInitHeigh(900);
    sized->setup();
    ToolCasePopUp *plain = openMenu();
    QCOMPARE(sized->size(), plain->size());
    QVERIFY(sized->height() < 900);

    // Without a class the menu is the empty frame.
    m_context->currentClass = nullptr;
    QVERIFY(openMenu()->toolList().isEmpty());
}

void tst_ToolCasePopUp::exercisesStoresTheGuideFirst()
{
    m_context->appMode = AppMode1vs1;
    Q_EMIT NotificationCenter::instance()->signal_userLogin(QStringLiteral("me"));
    QTRY_VERIFY_WITH_TIMEOUT(StateLocalSaver::isUserDataInit(), 10000);
    StateLocalSaver::saveGuideVisible(QStringLiteral("1"));
    ToolCasePopUp *menu = openMenu();
    menu->show();
    menu->setMarkLabelVisible(QStringLiteral("toolset_exercises"), true);
    auto *item = menu->findChild<SmallClassDockExploreFrameButton *>(
            QStringLiteral("toolset_exercises"));
    QVERIFY(item && item->isMarkLabelVisible());
    QSignalSpy closed(menu, &BasePopupView::signal_popClose);

    QString guideAtSignal;
    const auto seen = connect(NotificationCenter::instance(),
                              &NotificationCenter::signal_showExercise,
                              this,
                              [&] { guideAtSignal = StateLocalSaver::getGuideVisible(); });
    item->click();
    disconnect(seen);
    QCOMPARE(guideAtSignal, QStringLiteral("0"));
    QVERIFY(!item->isMarkLabelVisible());
    QCOMPARE(closed.count(), 1);
}

void tst_ToolCasePopUp::redPacketByMode_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassParameter");
    QTest::addColumn<bool>("sameCity");
    QTest::addColumn<int>("redPackets");
    QTest::addColumn<int>("normalRedPackets");
    QTest::newRow("one-to-N") << int(AppMode1vsN) << "" << false << 1 << 0;
    QTest::newRow("open small class") << int(AppModeSmallClass) << "" << false << 1 << 0;
    QTest::newRow("same-city partial class")
            << int(AppModeSmallClass) << "partial" << true << 0 << 1;
    QTest::newRow("partial class") << int(AppModeSmallClass) << "partial" << false << 0 << 0;
    QTest::newRow("large class") << int(AppModeLargeClass) << "" << true << 0 << 0;
}

void tst_ToolCasePopUp::redPacketByMode()
{
    QFETCH(int, appMode);
    QFETCH(QString, smallClassParameter);
    QFETCH(bool, sameCity);
    QFETCH(int, redPackets);
    QFETCH(int, normalRedPackets);
    m_context->appMode = appMode;
    m_context->setParameter(QStringLiteral("smallClassMode"), smallClassParameter);
    m_context->currentClass->sameCity = sameCity;
    QSignalSpy opened(NotificationCenter::instance(), &NotificationCenter::signal_redPacketClicked);
    QSignalSpy normal(NotificationCenter::instance(),
                      &NotificationCenter::signal_OpenNormalRedPacket);
    ToolCasePopUp *menu = openMenu();
    menu->show();
    QSignalSpy closed(menu, &BasePopupView::signal_popClose);
    menu->slot_RedPacketBtnClicked();
    QCOMPARE(opened.count(), redPackets);
    QCOMPARE(normal.count(), normalRedPackets);
    if (normalRedPackets)
        QCOMPARE(normal.first().first().toInt(), 1);
    QCOMPARE(closed.count(), 1);
}

void tst_ToolCasePopUp::xSpaceKeepsTheToolCaseOpen()
{
    m_mainWindow->show();
    QPointer<ToolCasePopUp> menu = openMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->move(600, 500);
    menu->show();
    QSignalSpy closed(menu.data(), &BasePopupView::signal_popClose);
    auto *xSpace
            = menu->findChild<SmallClassDockExploreFrameButton *>(QStringLiteral("toolset_xspace"));
    xSpace->click();
    // The item stays checked while its rooms are open, and keeps its
    // highlighted look when the pointer leaves it.
    QVERIFY(xSpace->isChecked());
    QEvent enter(QEvent::HoverEnter);
    QApplication::sendEvent(xSpace, &enter);
    QEvent leave(QEvent::HoverLeave);
    QApplication::sendEvent(xSpace, &leave);
    const QList<QLabel *> labels
            = xSpace->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    const auto text = std::find_if(labels.cbegin(), labels.cend(), [](const QLabel *label) {
        return label->text() == QLatin1String("X Space");
    });
    QVERIFY(text != labels.cend());
    QCOMPARE((*text)->styleSheet(), QStringLiteral("color: rgb(255, 255, 255)"));

    QPointer<XRoomPopUp> rooms = shownTopLevel<XRoomPopUp>();
    QVERIFY(rooms);
    QCOMPARE(rooms->size(), QSize(200, 423));
    // Left of the tool case, kept inside the main window's height.
    QCOMPARE(rooms->x(), menu->x() - 4 - (200 - 1));
    QCOMPARE(rooms->y(), m_mainWindow->height() - 423);

    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(menu, &deactivate);
    QVERIFY(menu->isVisible());
    QCOMPARE(closed.count(), 0);

    // Closing the rooms closes the tool case with them.
    rooms->hide();
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(!menu);
    QTRY_VERIFY(!rooms);
}

void tst_ToolCasePopUp::itemsShowTheirWholeText_data()
{
    QTest::addColumn<int>("appMode");
    QTest::newRow("one-to-N") << int(AppMode1vsN);
    QTest::newRow("large class") << int(AppModeLargeClass);
}

// No item's text is cut ("Random Ca"): each text label is as wide as its
// text, and each item as wide as its icon and text.
void tst_ToolCasePopUp::itemsShowTheirWholeText()
{
    QFETCH(int, appMode);
    m_context->appMode = appMode;
    m_context->setLanguage(QStringLiteral("en"));
    ToolCasePopUp *menu = openMenu();
    menu->show();
    const QList<SmallClassDockExploreFrameButton *> items
            = menu->findChildren<SmallClassDockExploreFrameButton *>();
    QCOMPARE(items.size(), menu->toolList().size());
    for (const SmallClassDockExploreFrameButton *item : items) {
        const QList<QLabel *> labels
                = item->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        const QLabel *text = nullptr;
        for (const QLabel *label : labels)
            if (!label->text().isEmpty())
                text = label;
        QVERIFY2(text, qPrintable(item->objectName()));
        const int needed = text->fontMetrics().horizontalAdvance(text->text());
        QVERIFY2(text->width() >= needed,
                 qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(text->text())
                                    .arg(text->width())
                                    .arg(needed)));
        QVERIFY2(item->rect().contains(text->geometry()), qPrintable(text->text()));
    }
}

// A screen reader (and the class stories' driver) finds each item as a
// button by the text it shows, and presses it.
void tst_ToolCasePopUp::itemsAreButtonsNamedByTheirText()
{
    m_context->appMode = AppMode1vsN;
    m_context->setLanguage(QStringLiteral("en"));
    ToolCasePopUp *menu = openMenu();
    menu->show();
    QStringList names;
    for (SmallClassDockExploreFrameButton *item :
         menu->findChildren<SmallClassDockExploreFrameButton *>()) {
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(item);
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QVERIFY(button->state().checkable);
        QVERIFY(!button->state().checked);
        names << button->text(QAccessible::Name);
    }
    QCOMPARE(names,
             QStringList({"X Space",
                          "Fall in",
                          "Exercises",
                          "Test",
                          "Red packets",
                          "Dice",
                          "Responder",
                          "Timer",
                          "Random Call"}));

    QSignalSpy responder(NotificationCenter::instance(),
                         &NotificationCenter::signal_responderClicked);
    QAccessibleInterface *item = QAccessible::queryAccessibleInterface(
            menu->findChild<SmallClassDockExploreFrameButton *>(ToolName::responder));
    QVERIFY(item && item->actionInterface());
    QCOMPARE(item->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::pressAction()});
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(responder.count(), 1);
    QVERIFY(item->state().checked);
}

QTEST_MAIN(tst_ToolCasePopUp)
#include "tst_toolcasepopup.moc"
