#include "clientcontext.h"
#include "controller/commandcontroller.h"
#include "mainfunctions.h"
#include "headviewfixture.h"
#include "mainfunctions.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "view/common/flickermanager.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/headview/classstatusframe.h"
#include "view/headview/closeconfirmview.h"
#include "view/headview/luclassboardactionframe.h"
#include "view/headview/luclassboardheaderbar.h"
#include "view/mainwindow.h"
#include "view/popup/luclassinfopopupview.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QScopeGuard>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

class tst_LuClassBoardHeaderBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void barIsBuiltDisabledAndFollowsTheCommandSwitch();
    void teacherExitOffersEndingNearTheEnd_data();
    void teacherExitOffersEndingNearTheEnd();
    void teacherLeavesAtOnceOutsideARunningClass_data();
    void teacherLeavesAtOnceOutsideARunningClass();
    void menuChoices_data();
    void menuChoices();
    void declinedEndFromTheMenuShowsTheMenuAgain();
    void otherUsersExit_data();
    void otherUsersExit();
    void titleIsCutByLanguage_data();
    void titleIsCutByLanguage();
    void clickOnTheTitleCopiesTheId();
    void startButtonFollowsTheStatus_data();
    void startButtonFollowsTheStatus();
    void minimiseReportsAndAsksTheWindow();
    void everyButtonShowsWhatItIs_data();
    void everyButtonShowsWhatItIs();
    void hoverOnTheCourseInfoOpensTheClassInfo();

    void closeConfirmViewShapes_data();
    void closeConfirmViewShapes();
    void closeConfirmViewClosesWhenDeactivated();

    void clockCountsFromTheElapsedTime();
    void clockWithoutRecord();
    void finishedClassHidesAClockThatNeverRan();
    void recordingMarkRegistersOnce();
    void experienceLessonAudienceGetsNoLayout();

private:
    void setUser(const QString &type);
    void setClass(int status, int secondsLeft = 3600);
    LuClassBoardHeaderBar *makeBar();
    QToolButton *exitButton() const
    {
        return m_bar->findChild<QToolButton *>(QStringLiteral("exitClassRoomButton"));
    }
    QPushButton *menuButton(const char *name) const
    {
        return m_bar->closeConfirmView()->findChild<QPushButton *>(QLatin1String(name));
    }

    const QDateTime m_now = QDateTime(QDate(2026, 3, 2), QTime(19, 0));
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<LuClassBoardHeaderBar> m_bar;
};

void tst_LuClassBoardHeaderBar::initTestCase()
{
    qRegisterMetaType<const ClassEntry *>("const ClassEntry*");
    qRegisterMetaType<eLeaveFrom>("eLeaveFrom");
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_LuClassBoardHeaderBar::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_window = std::make_unique<MainWindow>();
    m_window->resize(800, 600);
    ToastTipManager::instance()->init(m_window.get());
    setUser(QStringLiteral("teacher"));
    setClass(2);
}

void tst_LuClassBoardHeaderBar::cleanup()
{
    m_bar.reset();
    ToastTipManager::instance()->uninit();
    m_window.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_LuClassBoardHeaderBar::setUser(const QString &type)
{
    HeadViewFixture::setUser(m_context.get(), type);
}

void tst_LuClassBoardHeaderBar::setClass(int status, int secondsLeft)
{
    HeadViewFixture::setClass(m_context.get(), status)->localEndTime = m_now.addSecs(secondsLeft);
}

LuClassBoardHeaderBar *tst_LuClassBoardHeaderBar::makeBar()
{
    m_bar = std::make_unique<LuClassBoardHeaderBar>(m_window.get());
    m_bar->setClock([this] { return m_now; });
    m_bar->setup();
    m_context->classController->getCommandController()->enable(true);
    m_bar->show();
    return m_bar.get();
}

void tst_LuClassBoardHeaderBar::barIsBuiltDisabledAndFollowsTheCommandSwitch()
{
    m_bar = std::make_unique<LuClassBoardHeaderBar>(m_window.get());
    m_bar->setup();
    QCOMPARE(m_bar->objectName(), QStringLiteral("luClassBoardHeaderBar"));
    QCOMPARE(m_bar->height(), 44);
    QVERIFY(!m_bar->isEnabled());
    auto *actions = qobject_cast<LuClassBoardActionFrame *>(m_bar->getActionFrame());
    QVERIFY(actions);
    QCOMPARE(m_bar->getNetworButton(), actions->getNetworkButton());
    QVERIFY(m_bar->getNetworButton());
    for (const char *name : {"courseInfoButton",
                             "classNameLabel",
                             "classStatusFrameInHeaderBar",
                             "startButton",
                             "minimizeButton",
                             "exitClassRoomButton"})
        QVERIFY2(m_bar->findChild<QWidget *>(QLatin1String(name)), name);
    CommandController *commands = m_context->classController->getCommandController();
    commands->enable(true);
    QVERIFY(m_bar->isEnabled());
    commands->enable(false);
    QVERIFY(!m_bar->isEnabled());
}

void tst_LuClassBoardHeaderBar::teacherExitOffersEndingNearTheEnd_data()
{
    QTest::addColumn<int>("secondsLeft");
    QTest::addColumn<bool>("endOffered");
    QTest::newRow("301 s left") << 301 << false;
    QTest::newRow("exactly 300 s left") << 300 << false;
    QTest::newRow("299 s left") << 299 << true;
    QTest::newRow("past the end") << -60 << true;
}

void tst_LuClassBoardHeaderBar::teacherExitOffersEndingNearTheEnd()
{
    QFETCH(int, secondsLeft);
    QFETCH(bool, endOffered);
    setClass(2, secondsLeft);
    makeBar();
    QSignalSpy leave(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);

    QTest::mouseClick(exitButton(), Qt::LeftButton);

    QVERIFY(!m_bar->isEnabled());
    CloseConfirmView *menu = m_bar->closeConfirmView();
    QVERIFY(menu && menu->isVisible());
    QVERIFY(menu->width() >= 164);
    QCOMPARE(menu->height(), endOffered ? 151 : 115);
    QCOMPARE(!menuButton("CloseConfirmView_endclass")->isHidden(), endOffered);
    // The leave button is blue exactly when it is the first choice.
    QCOMPARE(menuButton("CloseConfirmView_exitClassBlue") != nullptr, !endOffered);
    QVERIFY(!menuButton("CloseConfirmView_cancel")->isHidden());
    QCOMPARE(leave.count(), 0);
}

void tst_LuClassBoardHeaderBar::teacherLeavesAtOnceOutsideARunningClass_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("waiting") << 1;
    QTest::newRow("finished") << 3;
}

void tst_LuClassBoardHeaderBar::teacherLeavesAtOnceOutsideARunningClass()
{
    QFETCH(int, status);
    setClass(status);
    makeBar();
    QSignalSpy leave(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);

    QTest::mouseClick(exitButton(), Qt::LeftButton);

    QVERIFY(!m_bar->closeConfirmView());
    QCOMPARE(leave.count(), 1);
    QCOMPARE(leave.at(0).at(0).value<const ClassEntry *>(), m_context->currentClass);
    QCOMPARE(leave.at(0).at(1).value<eLeaveFrom>(), eLeaveFromHeaderBar);
    QVERIFY(!m_context->classController->getCommandController()->isEnabled());
    QVERIFY(!m_bar->isEnabled());
}

void tst_LuClassBoardHeaderBar::menuChoices_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("leaves");
    QTest::addColumn<int>("toggles");
    QTest::newRow("cancel") << "CloseConfirmView_cancel" << 0 << 0;
    QTest::newRow("leave for now") << "CloseConfirmView_exitClass" << 1 << 0;
    QTest::newRow("end") << "CloseConfirmView_endclass" << 0 << 1;
}

void tst_LuClassBoardHeaderBar::menuChoices()
{
    QFETCH(QString, button);
    QFETCH(int, leaves);
    QFETCH(int, toggles);
    setClass(2, 60);
    makeBar();
    QSignalSpy leave(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);
    QSignalSpy toggle(m_bar.get(), &ClassBoardHeaderBar::signal_toggleClass);
    QTest::mouseClick(exitButton(), Qt::LeftButton);

    QTest::mouseClick(menuButton(qPrintable(button)), Qt::LeftButton);

    QVERIFY(!m_bar->closeConfirmView()->isVisible());
    QCOMPARE(leave.count(), leaves);
    QCOMPARE(toggle.count(), toggles);
    QCOMPARE(m_context->classController->getCommandController()->isEnabled(), leaves == 0);
    if (leaves == 0)
        QVERIFY(m_bar->isEnabled());
}

void tst_LuClassBoardHeaderBar::declinedEndFromTheMenuShowsTheMenuAgain()
{
    setClass(2, 60);
    makeBar();
    ClassEntry *entry = m_context->currentClass;
    NotificationCenter *center = NotificationCenter::instance();
    QTest::mouseClick(exitButton(), Qt::LeftButton);
    QTest::mouseClick(menuButton("CloseConfirmView_endclass"), Qt::LeftButton);
    CloseConfirmView *menu = m_bar->closeConfirmView();
    QVERIFY(!menu->isVisible());

    // The teacher declined the board's confirmation.
    emit center->signal_toggleClassResult(entry, 4);
    QVERIFY(!menu->isVisible()); // queued: after the board's handling
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->size(), QSize(164, 151));

    // Declining once more after the start button brings no menu.
    QTest::mouseClick(menuButton("CloseConfirmView_cancel"), Qt::LeftButton);
    auto *start = m_bar->findChild<QPushButton *>(QStringLiteral("startButton"));
    QSignalSpy toggle(m_bar.get(), &ClassBoardHeaderBar::signal_toggleClass);
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(toggle.count(), 1);
    QVERIFY(!start->isEnabled());
    emit center->signal_toggleClassResult(entry, 4);
    QVERIFY(start->isEnabled());
    QCoreApplication::processEvents();
    QVERIFY(!menu->isVisible());
}

void tst_LuClassBoardHeaderBar::otherUsersExit_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer"); // empty: no question
    QTest::addColumn<bool>("leaves");
    QTest::newRow("student, ongoing, yes") << "student" << 2 << "okButton" << true;
    QTest::newRow("student, ongoing, no") << "student" << 2 << "cancelButton" << false;
    QTest::newRow("student, waiting") << "student" << 1 << "" << true;
    QTest::newRow("assistant, ongoing") << "assistant" << 2 << "" << true;
}

void tst_LuClassBoardHeaderBar::otherUsersExit()
{
    QFETCH(QString, type);
    QFETCH(int, status);
    QFETCH(QString, answer);
    QFETCH(bool, leaves);
    setUser(type);
    setClass(status);
    makeBar();
    QVERIFY(!m_bar->findChild<QWidget *>(QStringLiteral("startButton")));
    DialogAnswerer answerer(DialogAnswerer::pressButton(answer.isEmpty() ? "okButton" : answer));
    QSignalSpy leave(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);

    QTest::mouseClick(exitButton(), Qt::LeftButton);

    QCOMPARE(answerer.texts(),
             answer.isEmpty() ? QStringList()
                              : QStringList{"Class in progress,are you sure to exit?"});
    QCOMPARE(leave.count(), leaves ? 1 : 0);
    QCOMPARE(m_bar->isEnabled(), !leaves);
    QVERIFY(!m_bar->closeConfirmView());
}

void tst_LuClassBoardHeaderBar::titleIsCutByLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");

    const QString letters23 = QString(23, QLatin1Char('a'));
    QTest::newRow("ch, 22 kept") << "ch" << letters23.left(22) << letters23.left(22);
    QTest::newRow("ch, 23 cut") << "ch" << letters23 << letters23.left(22) + "...";
    QTest::newRow("en, 23 kept") << "en" << letters23 << letters23;
    QTest::newRow("en, 51 cut") << "en" << QString(51, QLatin1Char('b'))
                                << QString(50, QLatin1Char('b')) + "...";
    QTest::newRow("markup stays text") << "en"
                                       << "<b>Maths</b>"
                                       << "<b>Maths</b>";
}

void tst_LuClassBoardHeaderBar::titleIsCutByLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    m_context->localData.insert("language", language);
    m_context->currentClass->title = title;
    makeBar();

    m_bar->setCurrentClass(m_context->currentClass);

    auto *label = m_bar->findChild<QLabel *>(QStringLiteral("classNameLabel"));
    QCOMPARE(label->text(), shown + " (ID: c1) ");
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
}

void tst_LuClassBoardHeaderBar::clickOnTheTitleCopiesTheId()
{
    makeBar();
    m_bar->setCurrentClass(m_context->currentClass);
    QGuiApplication::clipboard()->clear();

    QTest::mousePress(m_bar->findChild<QLabel *>(QStringLiteral("classNameLabel")), Qt::LeftButton);

    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("c1"));
    QStringList toasts;
    for (const QLabel *label : m_window->findChildren<QLabel *>(QStringLiteral("toastTipText")))
        toasts << label->text();
    QCOMPARE(toasts, QStringList{UISettings::soleInstance()->getString("copy")});

    m_bar->setCurrentClass(nullptr);
    QCOMPARE(m_bar->findChild<QLabel *>(QStringLiteral("classNameLabel"))->text(), QString());
}

void tst_LuClassBoardHeaderBar::startButtonFollowsTheStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("waiting") << 1 << true << "Start"
                             << "rgba(82,128,251,1)";
    QTest::newRow("ongoing") << 2 << true << "End"
                             << "rgba(87,93,123,1)";
    QTest::newRow("finished") << 3 << false << "End"
                              << "rgba(87,93,123,1)";
    QTest::newRow("expired keeps the look") << 4 << false << "Start"
                                            << "rgba(82,128,251,1)";
}

void tst_LuClassBoardHeaderBar::startButtonFollowsTheStatus()
{
    QFETCH(int, status);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    setClass(status);
    makeBar();
    auto *start = m_bar->findChild<QPushButton *>(QStringLiteral("startButton"));
    QCOMPARE(start->size(), QSize(70, 28));

    m_bar->classStatusUpdated(m_context->currentClass);

    QCOMPARE(!start->parentWidget()->isHidden(), shown);
    QCOMPARE(start->text(), text);
    QVERIFY(start->styleSheet().startsWith("QPushButton{background-color: " + colour));
    QVERIFY(start->isEnabled());

    m_bar->reset();
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QVERIFY(!start->isEnabled());
}

void tst_LuClassBoardHeaderBar::everyButtonShowsWhatItIs_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("status");
    for (const char *role : {"teacher", "student", "assistant"}) {
        for (int status : {1, 2, 3})
            QTest::newRow(qPrintable(QStringLiteral("%1, status %2").arg(role).arg(status)))
                    << QString::fromLatin1(role) << status;
    }
}

// Drawn with the program's style sheet, in the window, in every role and
// class status: each visible button of the bar shows its text or picture.
void tst_LuClassBoardHeaderBar::everyButtonShowsWhatItIs()
{
    QFETCH(QString, role);
    QFETCH(int, status);
    setUser(role);
    setClass(status);
    qApp->setStyleSheet(applicationStyleSheet());
    m_window->show();
    makeBar();
    m_bar->resize(800, m_bar->height());
    m_bar->classStatusUpdated(m_context->currentClass);
    QApplication::processEvents();
    int shown = 0;
    for (const QAbstractButton *button : m_bar->findChildren<QAbstractButton *>())
        shown += button->isVisible() ? 1 : 0;
    QVERIFY(shown >= 2);
    const QStringList blank = blankControls(m_bar->window());
    qApp->setStyleSheet(QString());
    QVERIFY2(blank.isEmpty(), qPrintable("blank: " + blank.join(", ")));
}

void tst_LuClassBoardHeaderBar::minimiseReportsAndAsksTheWindow()
{
    makeBar();
    ReportRecorder reports;
    QSignalSpy minimise(NotificationCenter::instance(), &NotificationCenter::signal_minimize);

    QTest::mouseClick(m_bar->findChild<QToolButton *>(QStringLiteral("minimizeButton")),
                      Qt::LeftButton);

    QCOMPARE(minimise.count(), 1);
    const QList<QVariantList> operations = reports.arguments("ReportUserOptWithParas");
    QCOMPARE(operations.size(), 1);
    QCOMPARE(operations.at(0).at(0).toString(), QStringLiteral("common"));
    QCOMPARE(operations.at(0).at(1).toString(), QStringLiteral("45"));
    QCOMPARE(operations.at(0).at(2).toString(), QStringLiteral("app_background"));
}

void tst_LuClassBoardHeaderBar::hoverOnTheCourseInfoOpensTheClassInfo()
{
    makeBar();
    auto *courseInfo = m_bar->findChild<QToolButton *>(QStringLiteral("courseInfoButton"));
    QEvent enter(QEvent::HoverEnter);
    QEvent leave(QEvent::HoverLeave);

    QCoreApplication::sendEvent(courseInfo, &enter);
    QPointer<LUClassInfoPopupView> popup = m_window->findChild<LUClassInfoPopupView *>();
    QVERIFY(popup);
    QCoreApplication::sendEvent(courseInfo, &leave);
    QTRY_VERIFY(!popup);
    // Leaving again, with the pop-up gone, is harmless.
    QCoreApplication::sendEvent(courseInfo, &leave);

    QCoreApplication::sendEvent(courseInfo, &enter);
    popup = m_window->findChild<LUClassInfoPopupView *>();
    QVERIFY(popup);
    m_bar->reset();
    QTRY_VERIFY(!popup);
}

// The menu on its own.

void tst_LuClassBoardHeaderBar::closeConfirmViewShapes_data()
{
    QTest::addColumn<QList<int>>("showings");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("visible");
    QTest::newRow("cancel only") << QList<int>{0} << 79 << QStringList{"CloseConfirmView_cancel"};
    QTest::newRow("leave and cancel")
            << QList<int>{2} << 115
            << QStringList{"CloseConfirmView_exitClassBlue", "CloseConfirmView_cancel"};
    QTest::newRow("all three after leave and cancel") << QList<int>{2, 3} << 151
                                                      << QStringList{"CloseConfirmView_endclass",
                                                                     "CloseConfirmView_exitClass",
                                                                     "CloseConfirmView_cancel"};
}

void tst_LuClassBoardHeaderBar::closeConfirmViewShapes()
{
    QFETCH(QList<int>, showings);
    QFETCH(int, height);
    QFETCH(QStringList, visible);
    // The client's own style sheet, whose rules for every dialog's buttons
    // the menu's buttons get too.
    qApp->setStyleSheet(applicationStyleSheet());
    auto plainAgain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    CloseConfirmView menu;
    QWidget anchor;
    anchor.setGeometry(300, 40, 20, 20);
    anchor.show();

    for (int bits : qAsConst(showings))
        menu.ShowType(bits, &anchor);

    // The drawn width, wider only where a text needs it; no text is cut.
    QVERIFY2(menu.width() >= 164, qPrintable(QString::number(menu.width())));
    QCOMPARE(menu.height(), height);
    QVERIFY(menu.styleSheet().contains("#CloseConfirmView_exitClassBlue"));
    QStringList shown;
    for (const QPushButton *button : menu.findChildren<QPushButton *>()) {
        if (button->isHidden())
            continue;
        shown << button->objectName();
        QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->text()));
        QVERIFY(menu.rect().contains(button->mapTo(&menu, button->rect().bottomRight())));
    }
    QCOMPARE(shown, visible);
    const QPoint corner = anchor.mapToGlobal(QPoint(0, 0));
    QCOMPARE(menu.pos(), QPoint(corner.x() + 20 - menu.width() + 13, corner.y() + 20 + 10));
    // Without an anchor it stays where it was.
    menu.move(5, 6);
    menu.ShowType(3, nullptr);
    QCOMPARE(menu.pos(), QPoint(5, 6));
}

void tst_LuClassBoardHeaderBar::closeConfirmViewClosesWhenDeactivated()
{
    CloseConfirmView menu;
    QSignalSpy finished(&menu, &QDialog::finished);
    QSignalSpy leave(&menu, &CloseConfirmView::signal_exitClass);
    QSignalSpy end(&menu, &CloseConfirmView::signal_endClass);
    QSignalSpy cancel(&menu, &CloseConfirmView::signal_cancel);
    menu.ShowType(3, nullptr);

    QEvent deactivate(QEvent::WindowDeactivate);
    QVERIFY(QCoreApplication::sendEvent(&menu, &deactivate));

    QVERIFY(!menu.isVisible());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(leave.count() + end.count() + cancel.count(), 0);

    menu.ShowType(2, nullptr);
    QTest::mouseClick(menu.findChild<QPushButton *>("CloseConfirmView_exitClassBlue"),
                      Qt::LeftButton);
    QCOMPARE(leave.count(), 1);
    QCOMPARE(finished.count(), 2);
    QVERIFY(!menu.isVisible());
}

// Clock and recording mark.

void tst_LuClassBoardHeaderBar::clockCountsFromTheElapsedTime()
{
    ClassStatusFrame frame;
    frame.setTimeScale(0.05);
    auto *clock = frame.findChild<QLabel *>(QStringLiteral("clockLabel"));
    ClassEntry *entry = m_context->currentClass;
    entry->elapsedSeconds = 3725;

    frame.classStart(entry);
    QCOMPARE(clock->text(), QStringLiteral("00 : 00 : 00"));
    QSignalSpy tick(frame.findChild<QTimer *>(), &QTimer::timeout);
    QVERIFY(tick.wait(10000));

    QCOMPARE(clock->text(), QStringLiteral("01 : 02 : 06"));
    QCOMPARE(entry->elapsedSeconds, 3726);
    frame.classEnd(entry);
    QCOMPARE(clock->text(), QStringLiteral("01 : 02 : 06"));
    frame.reset();
    QCOMPARE(clock->text(), QStringLiteral("00 : 00 : 00"));
}

void tst_LuClassBoardHeaderBar::clockWithoutRecord()
{
    ClassStatusFrame frame;
    auto *clock = frame.findChild<QLabel *>(QStringLiteral("clockLabel"));
    frame.classStart(nullptr);
    QVERIFY(!frame.findChild<QTimer *>());

    m_context->currentClass->elapsedSeconds = 99 * 3600 + 59 * 60 + 59;
    frame.classStart(m_context->currentClass);
    frame.updateClockLabel();
    QCOMPARE(clock->text(), QStringLiteral("100 : 00 : 00"));
    frame.classStart(nullptr);
    QCOMPARE(clock->text(), QStringLiteral("00 : 00 : 00"));
    QVERIFY(!frame.findChild<QTimer *>()->isActive());
}

void tst_LuClassBoardHeaderBar::finishedClassHidesAClockThatNeverRan()
{
    ClassStatusFrame frame;
    frame.show();
    ClassEntry *entry = m_context->currentClass;
    entry->status = 3;
    frame.classStatusUpdated(entry);
    QVERIFY(frame.isHidden());

    entry->status = 2;
    frame.classStatusUpdated(entry);
    QVERIFY(!frame.isHidden());
    frame.classStart(entry);
    frame.updateClockLabel();
    frame.classEnd(entry);
    entry->status = 4;
    frame.classStatusUpdated(entry);
    QVERIFY(!frame.isHidden());
}

void tst_LuClassBoardHeaderBar::recordingMarkRegistersOnce()
{
    ClassStatusFrame frame;
    frame.show();
    auto *dot = frame.findChild<QLabel *>(QStringLiteral("onRecordingLabel"));
    FlickerWork *group = FlickerManager::getFlickerManager(QStringLiteral("recordingView"));
    QCOMPARE(group->interval(), 1000);
    frame.RecordStop();
    QVERIFY(!group->isFlickering());

    frame.RecordStart();
    frame.RecordStart();
    QVERIFY(frame.isRecording());
    QVERIFY(group->isFlickering());
    // One registration: one stop ends the blinking.
    frame.RecordStop();
    QVERIFY(!group->isFlickering());
    QVERIFY(dot->isHidden());
    frame.RecordVisible(true);
    QVERIFY(!dot->isHidden());
    QVERIFY(!frame.isRecording());
}

void tst_LuClassBoardHeaderBar::experienceLessonAudienceGetsNoLayout()
{
    m_context->currentClass->lessonType = 2;
    setUser(QStringLiteral("student"));
    QVERIFY(!ClassStatusFrame().layout());
    setUser(QStringLiteral("teacher"));
    QVERIFY(ClassStatusFrame().layout());
}

QTEST_MAIN(tst_LuClassBoardHeaderBar)
#include "tst_luclassboardheaderbar.moc"
