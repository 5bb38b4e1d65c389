#include "analyticstap.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/statelocalsaver.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "utils/utility.h"
#include "view/dialog/student_group_dialog.h"
#include "view/exploreframe/smallclassdockexploreframe.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/mainwindow.h"
#include "view/popup/saveblackboradpopview.h"

#include <cefmanager.h>

#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

/*
 * The docked tool bar of a small class over a main window, and its
 * icon-and-text button: its hover and checked look, its tooltip while the
 * bar stands expanded, its mark and its text width.
 */
class tst_SmallClassDockExploreFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void widthsByLanguage_data();
    void widthsByLanguage();
    void buttonsByRole_data();
    void buttonsByRole();
    void toolCaseByStatus_data();
    void toolCaseByStatus();
    void collapseRefusedUnderPopUps();
    void exercisesGuideMark();
    void groupingWindowAndClassEnd();

    void checkedKeepsTheHoverLook();
    void noTooltipWhileExpanded();
    void markOnIconOrText();
    void textWidthByLanguage_data();
    void textWidthByLanguage();

private:
    // A set-up bar for a user of that role in an ongoing small class.
    SmallClassDockExploreFrame *makeBar(const QString &role);
    void setStatus(int status)
    {
        m_context->currentClass->status = status;
        m_bar->classStatusUpdated(m_context->currentClass);
    }
    // Slides and waits for the slide's end.
    void slide(bool open);
    bool shown(const char *name) const
    {
        const QWidget *widget = m_bar->findChild<QWidget *>(QLatin1String(name));
        return widget && widget->isVisibleTo(m_bar.get());
    }

    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<SmallClassDockExploreFrame> m_bar;
    AnalyticsTap m_analytics;
    // The colour the button's icon shows.
    static QRgb iconColour(const SmallClassDockExploreFrameButton &button);
    static QString textStyle(const SmallClassDockExploreFrameButton &button);

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    QTemporaryDir m_images;
    QString m_normal;
    QString m_hover;
};

void tst_SmallClassDockExploreFrame::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_analytics.start());
    QVERIFY(m_loopback.listen());
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->setGeometry(0, 0, 1280, 720);
    // The guide flag is stored with the signed-in user's data.
    QVERIFY(getSerializationCenter()->initialize());
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
    QVERIFY(m_images.isValid());
    m_normal = m_images.filePath(QStringLiteral("normal.png"));
    m_hover = m_images.filePath(QStringLiteral("hover.png"));
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(m_normal));
    image.fill(Qt::red);
    QVERIFY(image.save(m_hover));
}

void tst_SmallClassDockExploreFrame::cleanupTestCase()
{
    m_mainWindow.reset();
    StateLocalSaver::instance()->uninit();
    StateLocalSaver::destroyInstance();
    getSerializationCenter()->uninitialize();
    getSerializationCenter()->destory();
    m_analytics.stop();
}

void tst_SmallClassDockExploreFrame::init()
{
    m_context = m_loopback.reset();
    m_analytics.clear();
}

void tst_SmallClassDockExploreFrame::cleanup()
{
    m_bar.reset();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<BasePopupView *>(widget) || qobject_cast<SaveBlackboradPopView *>(widget))
            delete widget;
    }
    SmallClassDockExploreFrame::expend = false;
}

SmallClassDockExploreFrame *tst_SmallClassDockExploreFrame::makeBar(const QString &role)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1","token":"t&k=1"})").arg(role));
    if (role == QLatin1String("teacher"))
        m_context->classController = new TeacherClassController(m_context);
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"3001","roomid":"3001"})"));
    m_context->currentClass->setParent(m_context);
    m_context->currentClass->status = 2;
    m_context->appMode = AppModeSmallClass;
    m_bar = std::make_unique<SmallClassDockExploreFrame>(m_mainWindow.get());
    m_bar->resize(m_bar->width(), 600);
    m_bar->setup();
    // The class's documents are restored.
    m_bar->enableUserOperate(true);
    m_bar->show();
    return m_bar.get();
}

void tst_SmallClassDockExploreFrame::slide(bool open)
{
    QSignalSpy ended(m_bar->findChild<QPropertyAnimation *>(), &QAbstractAnimation::finished);
    if (open)
        m_bar->slot_expendBar();
    else
        m_bar->slot_collapseBar();
    QVERIFY(ended.wait(10000));
}

void tst_SmallClassDockExploreFrame::widthsByLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("expanded");
    QTest::addColumn<int>("collapsedX");
    QTest::addColumn<int>("buttonWidth");
    QTest::newRow("English") << "en" << 141 << 85 << 129;
    QTest::newRow("Chinese") << "ch" << 121 << 65 << 109;
}

void tst_SmallClassDockExploreFrame::widthsByLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, expanded);
    QFETCH(int, collapsedX);
    QFETCH(int, buttonWidth);
    m_context->setParameter(QStringLiteral("language"), language);
    makeBar(QStringLiteral("teacher"));
    auto *separator = m_bar->findChild<QLabel *>(QStringLiteral("separatorLabel"));

    QCOMPARE(m_bar->width(), expanded);
    QCOMPARE(m_bar->getDefaultWidth(), 56);
    QCOMPARE(m_bar->innerFrame()->geometry(), QRect(collapsedX, 0, 56, m_bar->height()));
    QCOMPARE(m_bar->findChild<QWidget *>(QStringLiteral("cloudboxButton"))->size(),
             QSize(buttonWidth, 32));
    QCOMPARE(m_bar->findChild<QWidget *>(QStringLiteral("controlBar"))->width(), buttonWidth);
    QCOMPARE(separator->size(), QSize(24, 1));
    QVERIFY(!m_bar->isExpend());

    slide(true);
    QCOMPARE(m_bar->innerFrame()->geometry(), QRect(0, 0, expanded, m_bar->height()));
    QVERIFY(SmallClassDockExploreFrame::expend);
    QCOMPARE(separator->size(), QSize(buttonWidth - 20, 1));
    QCOMPARE(m_analytics.plainEvents().count(), 1);
    QCOMPARE(m_analytics.plainEvents().last().at(0).toString(), QStringLiteral("PCLeftToolShow"));

    slide(false);
    QCOMPARE(m_bar->innerFrame()->geometry().x(), collapsedX);
    QVERIFY(!SmallClassDockExploreFrame::expend);
    QCOMPARE(m_analytics.plainEvents().last().at(0).toString(), QStringLiteral("PCLeftToolHide"));
}

void tst_SmallClassDockExploreFrame::buttonsByRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("buttons");
    const QStringList teachers{"cloudboxButton",
                               "noteBoardButton",
                               "shareScreenButton",
                               "saveblackboard",
                               "studentGroupButton",
                               "toolcase"};
    QTest::newRow("teacher") << "teacher" << teachers;
    QTest::newRow("student") << "student" << QStringList();
    QTest::newRow("assistant") << "assistant" << QStringList();
}

void tst_SmallClassDockExploreFrame::buttonsByRole()
{
    QFETCH(QString, role);
    QFETCH(QStringList, buttons);
    makeBar(role);

    QStringList made;
    for (const auto *button : m_bar->findChildren<SmallClassDockExploreFrameButton *>())
        made << button->objectName();
    QCOMPARE(made, buttons);
    QCOMPARE(shown("controlBar"), !buttons.isEmpty());
    QCOMPARE(m_bar->findChild<QPushButton *>()->isVisibleTo(m_bar.get()), !buttons.isEmpty());

    // The end of the class reports the bar's state and hides it, buttons or not.
    setStatus(3);
    QVERIFY(!m_bar->isVisible());
    QCOMPARE(m_analytics.lastEvent(QStringLiteral("PCLeftToolStatus")),
             AnalyticsTap::Properties({{QStringLiteral("tool_status"), QStringLiteral("hide")}}));
}

void tst_SmallClassDockExploreFrame::toolCaseByStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("gatherEnable");
    QTest::addColumn<bool>("toolCase");
    QTest::addColumn<bool>("noteBoard");
    QTest::newRow("waiting, gathering") << 1 << "1" << true << true;
    QTest::newRow("waiting, gathering off") << 1 << "0" << false << true;
    QTest::newRow("waiting, no parameter") << 1 << "" << false << true;
    QTest::newRow("ongoing") << 2 << "" << true << true;
    QTest::newRow("expired") << 4 << "1" << false << false;
}

void tst_SmallClassDockExploreFrame::toolCaseByStatus()
{
    QFETCH(int, status);
    QFETCH(QString, gatherEnable);
    QFETCH(bool, toolCase);
    QFETCH(bool, noteBoard);
    m_context->setParameter(QStringLiteral("gatherEnable"), gatherEnable);
    makeBar(QStringLiteral("teacher"));
    QVERIFY(!shown("toolcase"));

    setStatus(status);

    QCOMPARE(shown("toolcase"), toolCase);
    QCOMPARE(shown("separatorLabel"), toolCase);
    QCOMPARE(shown("noteBoardButton"), noteBoard);
    QVERIFY(m_bar->isVisible());
}

void tst_SmallClassDockExploreFrame::collapseRefusedUnderPopUps()
{
    makeBar(QStringLiteral("teacher"));
    setStatus(2);
    slide(true);
    auto *saveBoard = m_bar->findChild<QToolButton *>(QStringLiteral("saveblackboard"));
    saveBoard->click();
    auto *popUp = m_mainWindow->findChild<SaveBlackboradPopView *>();
    QVERIFY(popUp && popUp->isVisible());
    QVERIFY(saveBoard->isChecked());

    m_bar->slot_collapseBar();
    QVERIFY(m_bar->isExpend());
    // Closed, it unchecks its button; the bar collapses again.
    popUp->show(false, nullptr);
    QTRY_VERIFY(!saveBoard->isChecked());
    slide(false);
    QVERIFY(!m_bar->isExpend());

    // Nor under the open tool case.
    slide(true);
    m_bar->slot_clickToolCaseBtn();
    QVERIFY(m_mainWindow->findChild<ToolCasePopUp *>());
    m_bar->slot_collapseBar();
    QVERIFY(m_bar->isExpend());
}

void tst_SmallClassDockExploreFrame::exercisesGuideMark()
{
    makeBar(QStringLiteral("teacher"));
    Q_EMIT NotificationCenter::instance()->signal_userLogin(QStringLiteral("me"));
    QTRY_VERIFY_WITH_TIMEOUT(StateLocalSaver::isUserDataInit(), 10000);
    StateLocalSaver::saveGuideVisible(QStringLiteral("1"));
    auto *toolCase
            = m_bar->findChild<SmallClassDockExploreFrameButton *>(QStringLiteral("toolcase"));
    setStatus(2);
    QVERIFY(toolCase->isMarkLabelVisible());

    m_bar->slot_clickToolCaseBtn();
    auto *menu = m_mainWindow->findChild<ToolCasePopUp *>();
    QVERIFY(menu);
    QVERIFY(toolCase->isChecked());
    auto *exercises = menu->findChild<SmallClassDockExploreFrameButton *>(ToolName::exercises);
    QVERIFY(exercises && exercises->isMarkLabelVisible());

    // The exercises item opened once: the marks go and stay gone.
    exercises->click();
    QCOMPARE(StateLocalSaver::getGuideVisible(), QStringLiteral("0"));
    QTRY_VERIFY(!toolCase->isMarkLabelVisible());
    QVERIFY(!toolCase->isChecked());
    setStatus(2);
    QVERIFY(!toolCase->isMarkLabelVisible());
}

void tst_SmallClassDockExploreFrame::groupingWindowAndClassEnd()
{
    m_context->setParameter(QStringLiteral("language"), QStringLiteral("en"));
    m_context->setParameter(QStringLiteral("startPageUrl"),
                            m_loopback.server().url().toString() + "/");
    makeBar(QStringLiteral("teacher"));
    setStatus(2);
    LogCapture log;

    m_bar->findChild<QToolButton *>(QStringLiteral("studentGroupButton"))->click();

    QPointer<StudentGroupDialog> dialog = m_bar->studentGroupDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->objectName(), QStringLiteral("studentGroupDialog"));
    QCOMPARE(dialog->size(), QSize(890, 590));
    QCOMPARE(dialog->parentWidget(), m_mainWindow->transparentLayer());
    const QWidget *button = m_bar->findChild<QWidget *>(QStringLiteral("studentGroupButton"));
    QCOMPARE(dialog->mapToGlobal(QPoint(0, 0)).x(), button->mapToGlobal(QPoint(0, 0)).x() - 902);
    // Every value encoded; the log leaves the token out.
    QCOMPARE(dialog->url(),
             m_loopback.server().url().toString() + "/en/group/list?lessonId=3001&token=t%26k%3D1");
    QVERIFY(log.contains(QStringLiteral("slot_studentGroupBtnClicked:url:")));
    QVERIFY(!log.contains(QStringLiteral("t%26k%3D1")));

    // While it shows, the button only brings it forward.
    m_bar->slot_studentGroupBtnClicked();
    QCOMPARE(m_bar->studentGroupDialog(), dialog.data());

    slide(true);
    setStatus(3);
    QVERIFY(!m_bar->studentGroupDialog());
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(m_analytics.lastEvent(QStringLiteral("PCLeftToolStatus")),
             AnalyticsTap::Properties({{QStringLiteral("tool_status"), QStringLiteral("show")}}));
}

QRgb tst_SmallClassDockExploreFrame::iconColour(const SmallClassDockExploreFrameButton &button)
{
    const QLabel *icon = button.findChildren<QLabel *>().at(1);
    return icon->pixmap(Qt::ReturnByValue).toImage().pixel(12, 12);
}

QString tst_SmallClassDockExploreFrame::textStyle(const SmallClassDockExploreFrameButton &button)
{
    return button.findChildren<QLabel *>().at(2)->styleSheet();
}

void tst_SmallClassDockExploreFrame::checkedKeepsTheHoverLook()
{
    SmallClassDockExploreFrameButton button(nullptr);
    button.setCheckable(true);
    button.setImage(m_normal, m_hover);
    const QRgb blue = QColor(Qt::blue).rgb();
    const QRgb red = QColor(Qt::red).rgb();
    QCOMPARE(iconColour(button), blue);

    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(5, 5));
    // Unchecked: the hover look goes with the mouse.
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(iconColour(button), red);
    QCOMPARE(textStyle(button), QStringLiteral("color: rgb(255, 255, 255)"));
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(iconColour(button), blue);

    // Checked: it stays until the button is unchecked.
    button.setChecked(true);
    QApplication::sendEvent(&button, &enter);
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(iconColour(button), red);
    QCOMPARE(textStyle(button), QStringLiteral("color: rgb(255, 255, 255)"));
    button.setChecked(false);
    QVERIFY(!button.isChecked());
    QCOMPARE(iconColour(button), blue);
    QCOMPARE(textStyle(button), QStringLiteral("color: rgb(224, 225, 236)"));
}

void tst_SmallClassDockExploreFrame::noTooltipWhileExpanded()
{
    SmallClassDockExploreFrameButton button(nullptr);
    button.setToolTip(QStringLiteral("Timer"));
    button.resize(100, 34);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    SmallClassDockExploreFrame::expend = true;
    QHelpEvent asked(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
    QVERIFY(QApplication::sendEvent(&button, &asked));
    QVERIFY(!asked.isAccepted());
    QVERIFY(!QToolTip::isVisible());

    SmallClassDockExploreFrame::expend = false;
    QHelpEvent again(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&button, &again);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Timer"));
    QToolTip::hideText();
}

void tst_SmallClassDockExploreFrame::markOnIconOrText()
{
    SmallClassDockExploreFrameButton button(nullptr);
    button.setText(QStringLiteral("Exercises"));
    button.resize(140, 34);
    const QList<QLabel *> labels = button.findChildren<QLabel *>();
    QLabel *mark = button.findChild<QLabel *>(QStringLiteral("markLabel"));
    QLabel *icon = labels.at(1);
    QLabel *text = labels.at(2);
    QVERIFY(!button.isMarkLabelVisible());

    button.setMarkLabelPosition(SmallClassDockExploreFrameButton::MarkOnText);
    button.setMarkLabelVisible(true);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QVERIFY(button.isMarkLabelVisible());
    QCOMPARE(mark->parentWidget(), text);
    QCOMPARE(mark->size(), QSize(8, 8));
    QTRY_COMPARE(mark->geometry().topRight(), QPoint(text->width() - 1, 0));

    // Moved back onto the icon, still shown.
    button.setMarkLabelPosition(SmallClassDockExploreFrameButton::MarkOnIcon);
    QCOMPARE(mark->parentWidget(), icon);
    QVERIFY(button.isMarkLabelVisible());
    QTRY_COMPARE(mark->geometry().topRight(), QPoint(icon->width() - 1, 0));
    button.setMarkLabelVisible(false);
    QVERIFY(!button.isMarkLabelVisible());
}

void tst_SmallClassDockExploreFrame::textWidthByLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::newRow("English") << "en" << 85;
    QTest::newRow("Chinese") << "ch" << 65;
    QTest::newRow("English spelt otherwise") << "EN" << 65;
}

void tst_SmallClassDockExploreFrame::textWidthByLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    m_context->setParameter(QStringLiteral("language"), language);
    SmallClassDockExploreFrameButton button(nullptr);
    QCOMPARE(button.findChildren<QLabel *>().at(2)->size(), QSize(width, 24));
}

QTEST_MAIN(tst_SmallClassDockExploreFrame)
#include "tst_smallclassdockexploreframe.moc"
