// The whiteboard tool bar: its buttons and their layout from the profile,
// the look of a button, what a click or a pop-up choice sets in the room
// and the page's drawing (the real engine, loaded from this test's
// Frameworks folder), the mode it announces, its analytics and reports, and
// the recovery after joining.
#include "clientcontext.h"
#include "httpserver.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "view/scribbleviews/scribblebutton.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/scribblepopframe.h"

#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A list per class kind, as the profile resolves the key by app mode.
const char kProfile[] = R"({
    "1vs1": {"ui": {"scribble": {"buttons": ["pen", "|", "undo", "redo"]}}},
    "1vsN": {"ui": {"scribble": {"buttons": ["doc", "select", "laser", "pen", "image", "text",
                                             "smartEraser", "undo", "redo"]}}},
    "smallClass": {"ui": {"scribble": {"buttons": ["doc", "pen", "image", "undo"]}}}
})";

const QColor kRed(0xd2, 0x00, 0x00);
const QColor kBlue(0x00, 0xaf, 0xe9);

// The tool bar's column as a text: buttons by tool name, "|" a separator,
// "=" a line of the drag grip.
QString columnOf(const ScribbleFrame &frame)
{
    const QFrame *buttons = frame.findChild<QFrame *>(QStringLiteral("ScribbleFramebtnframe"));
    QStringList entries;
    for (int index = 0; buttons && index < buttons->layout()->count(); ++index) {
        const QWidget *widget = buttons->layout()->itemAt(index)->widget();
        if (!widget || widget->isHidden())
            continue;
        if (qobject_cast<const ScribbleButton *>(widget))
            entries << widget->objectName().chopped(int(qstrlen("Button")));
        else if (widget->size() == QSize(26, 1))
            entries << QStringLiteral("|");
        else if (widget->size() == QSize(16, 1))
            entries << QStringLiteral("=");
    }
    return entries.join(QLatin1Char(','));
}

} // namespace

class tst_ScribbleFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void buttonSize_data();
    void buttonSize();
    void column_data();
    void column();
    void modeAndChecks();
    void clicks_data();
    void clicks();
    void popUpChoices_data();
    void popUpChoices();
    void setPenSendsOnlyTheShape();
    void hiddenPopUpsSendTheirChoices();
    void clearReappliesTheLastTool_data();
    void clearReappliesTheLastTool();
    void textEditShowsTheRoomsText_data();
    void textEditShowsTheRoomsText();
    void recoveryOfAStudent_data();
    void recoveryOfAStudent();
    void recoveryOfTheTeacher();
    void undoAndRedoFollowThePage();
    void colourNames_data();
    void colourNames();

private:
    ScribbleFrame *makeFrame(const char *userType, int appMode = AppMode1vsN);
    QStringList eventsSent() const;
    QString lastReport() const;

    HttpServer m_analytics;
    std::unique_ptr<QSignalSpy> m_plainEvents;
    std::unique_ptr<QSignalSpy> m_eventsWithProperties;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<ReportRecorder> m_reports;
    std::unique_ptr<QWidget> m_window;
    QSharedPointer<ScribbleRoom> m_room;
};

void tst_ScribbleFrame::initTestCase()
{
    TestEnvironment::writeResource(QStringLiteral("profile.ini"), kProfile);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_analytics.listen());
    m_analytics.route(QStringLiteral("/sa"), 200, "{}");
    ClientContext analytics;
    ClientContext::clientContext = &analytics;
    analytics.setParameter(QStringLiteral("metricpostServerUrl"),
                           m_analytics.url(QStringLiteral("/sa")).toString());
    MetricpostManager::instance()->init();
    ClientContext::clientContext = nullptr;
    qRegisterMetaType<QMap<QString, QString>>();
    m_plainEvents = std::make_unique<QSignalSpy>(MetricpostManager::instance(),
                                                 &MetricpostManager::signal_inner_metricpost);
    m_eventsWithProperties = std::make_unique<QSignalSpy>(
            MetricpostManager::instance(), &MetricpostManager::signal_inner_metricpostWithMap);
}

void tst_ScribbleFrame::cleanupTestCase()
{
    m_plainEvents.reset();
    m_eventsWithProperties.reset();
    MetricpostManager::instance()->unInit();
}

void tst_ScribbleFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","teacher_id":"1001"})"));
    m_context->currentClass->status = 2;
    // No room service answers here: entry is the engine's callback.
    m_context->setParameter(QStringLiteral("scribbleport"), QStringLiteral("1"));
    m_window = std::make_unique<QWidget>();
    m_room = QSharedPointer<ScribbleRoom>::create();
    m_reports = std::make_unique<ReportRecorder>();
    m_plainEvents->clear();
    m_eventsWithProperties->clear();
}

void tst_ScribbleFrame::cleanup()
{
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_room.reset();
    m_reports.reset();
    m_context.reset();
    m_user.reset();
    ScribbleFrame::setScreenHeightForTesting(0);
}

ScribbleFrame *tst_ScribbleFrame::makeFrame(const char *userType, int appMode)
{
    m_user = std::make_unique<User>(userType == QByteArray("teacher") ? "1001" : "2001",
                                    "user",
                                    QString(),
                                    userType,
                                    QString(),
                                    QString(),
                                    QString());
    m_context->currentUser = m_user.get();
    m_context->appMode = appMode;
    auto *frame = new ScribbleFrame(m_window.get());
    frame->setup();
    frame->setScribbleRoom(m_room.data());
    // The teacher's tool bar waits for the class's documents; here they are.
    frame->setEnabled(true);
    return frame;
}

QStringList tst_ScribbleFrame::eventsSent() const
{
    QStringList names;
    for (const QList<QVariant> &event : qAsConst(*m_plainEvents))
        names << event.first().toString();
    for (const QList<QVariant> &event : qAsConst(*m_eventsWithProperties)) {
        const auto properties = event.at(1).value<QMap<QString, QString>>();
        QStringList pairs;
        for (auto it = properties.begin(); it != properties.end(); ++it)
            pairs << it.key() + QLatin1Char('=') + it.value();
        names << event.first().toString() + QLatin1Char(' ') + pairs.join(QLatin1Char(' '));
    }
    return names;
}

QString tst_ScribbleFrame::lastReport() const
{
    const QList<QVariantList> calls
            = m_reports->arguments(QStringLiteral("ReportUserOptWithParas"));
    if (calls.isEmpty())
        return QString();
    const QVariantList &call = calls.last();
    const QString name = call.value(3).value<QMap<QString, QString>>().value("btn_name");
    const QString message = call.value(4).toString();
    // Every tool change is reported so; the name travels twice.
    if (call.value(0) != QLatin1String("common") || call.value(1) != QLatin1String("50")
        || call.value(2) != QLatin1String("scribble") || call.value(5) != 0
        || message != QStringLiteral("scribble_tool_changed:") + name)
        return QStringLiteral("malformed: ") + message;
    return name;
}

void tst_ScribbleFrame::buttonSize_data()
{
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<int>("side");
    QTest::addColumn<QPoint>("picture");
    QTest::newRow("720 px screen") << 720 << 28 << QPoint(2, 2);
    QTest::newRow("721 px screen") << 721 << 32 << QPoint(4, 4);
}

void tst_ScribbleFrame::buttonSize()
{
    QFETCH(int, screenHeight);
    QFETCH(int, side);
    QFETCH(QPoint, picture);
    ScribbleFrame::setScreenHeightForTesting(screenHeight);
    ScribbleFrame *frame = makeFrame("teacher");
    ScribbleButton *pen = frame->getScribbleButton(QStringLiteral("penButton"));
    QCOMPARE(pen->size(), QSize(side, side));
    QVERIFY(pen->haveTriangle());

    QImage tool(24, 24, QImage::Format_ARGB32);
    tool.fill(Qt::green);
    const QString toolPath
            = TestEnvironment::writeFile(TestEnvironment::root() + QStringLiteral("/tool.png"), {});
    QVERIFY(tool.save(toolPath));
    pen->setIconImage(toolPath, toolPath, toolPath);
    const auto drawn = [pen] {
        QImage shown(pen->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        pen->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        return shown;
    };
    QImage shown = drawn();
    QCOMPARE(shown.pixelColor(picture), QColor(Qt::green));
    QCOMPARE(shown.pixelColor(picture - QPoint(1, 1)).alpha(), 0);
    QCOMPARE(shown.pixelColor(picture + QPoint(23, 0)), QColor(Qt::green));
    // The 4 x 4 "more" mark (a triangle filling its lower right half), 5 px
    // from the button's corner, over the picture.
    const QPoint markCorner(side - 6, side - 6);
    QVERIFY(shown.pixelColor(markCorner) != QColor(Qt::green));
    QCOMPARE(shown.pixelColor(markCorner + QPoint(1, 1)), QColor(Qt::green));
    QCOMPARE(shown.pixelColor(markCorner - QPoint(3, 3)), QColor(Qt::green));

    // Disabled: the disabled picture, dimmed.
    pen->setEnabled(false);
    shown = drawn();
    QVERIFY(qAbs(shown.pixelColor(picture + QPoint(10, 10)).alpha() - qRound(0.4 * 255)) <= 1);
}

void tst_ScribbleFrame::column_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("screenShare");
    QTest::addColumn<QString>("expected");
    QTest::newRow("undo brings its own separator")
            << int(AppMode1vs1) << false << "pen,|,|,undo,redo";
    QTest::newRow("every tool") << int(AppMode1vsN) << false
                                << "doc,select,laser,pen,image,text,smartEraser,|,undo,redo";
    QTest::newRow("screen share: grip, no image")
            << int(AppModeSmallClass) << true << "=,=,doc,pen,|,undo";
    QTest::newRow("no list") << int(AppModeLargeClass) << false << "";
    QTest::newRow("no list, screen share") << int(AppModeLargeClass) << true << "=,=";
}

void tst_ScribbleFrame::column()
{
    QFETCH(int, appMode);
    QFETCH(bool, screenShare);
    QFETCH(QString, expected);
    m_context->appMode = appMode;
    ScribbleFrame frame(m_window.get());
    if (screenShare) {
        frame.hasImageButton = false;
        frame.supportDrag(true);
    }
    frame.setup();
    QCOMPARE(columnOf(frame), expected);
    QCOMPARE(frame.width(), 50);
    QCOMPARE(bool(frame.getScribbleButton(QStringLiteral("imageButton"))), !screenShare);
    // A second set-up lays the same column out again.
    frame.setup();
    QCOMPARE(columnOf(frame), expected);
    QCOMPARE(frame.findChildren<ScribbleButton *>().size(), screenShare ? 8 : 9);
}

void tst_ScribbleFrame::modeAndChecks()
{
    ScribbleFrame *frame = makeFrame("student");
    QSignalSpy modes(frame, &ScribbleFrame::signal_switchScribbleMode);
    frame->setDocEnable(true);
    QVERIFY(frame->isDocEnabled());
    QVERIFY(!frame->isScribbleMode());
    frame->setPenEnable(true);
    frame->setPenEnable(true);
    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.first().first().toBool(), true);
    frame->setDocEnable(false);
    QVERIFY(frame->isScribbleMode());
    QCOMPARE(modes.count(), 1);

    ScribbleButton *pen = frame->getScribbleButton(QStringLiteral("penButton"));
    ScribbleButton *laser = frame->getScribbleButton(QStringLiteral("laserButton"));
    laser->setChecked(true);
    // The checks from the boards arrive on the next turn of the event loop.
    frame->setPenChecked(true);
    QVERIFY(!pen->isChecked());
    QTRY_VERIFY(pen->isChecked());
    QVERIFY(!laser->isChecked());
    QVERIFY(frame->isPenBtnChecked());
    frame->setBtnChecked(QStringLiteral("undoButton"), true);
    QVERIFY(frame->isPenBtnChecked());
    frame->setDocChecked(true);
    QTRY_VERIFY(frame->isDocBtnChecked());
    QVERIFY(!pen->isChecked());
    // Showing states changes nothing in the room.
    QCOMPARE(m_room->getPenType(), 0);
    QVERIFY(m_reports->calls().isEmpty());

    frame->setDrawEnable(false);
    for (const char *name : {"selectButton",
                             "laserButton",
                             "penButton",
                             "imageButton",
                             "textButton",
                             "smartEraserButton",
                             "undoButton",
                             "redoButton"})
        QVERIFY2(!frame->getScribbleButton(QLatin1String(name))->isEnabled(), name);
    QVERIFY(frame->getScribbleButton(QStringLiteral("docButton"))->isEnabled() == false);
}

void tst_ScribbleFrame::clicks_data()
{
    QTest::addColumn<QByteArray>("userType");
    QTest::addColumn<bool>("drawing");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("penType");
    QTest::addColumn<QList<bool>>("modes");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("mainButton");
    QTest::addColumn<QString>("popUp");
    const QByteArray teacher("teacher");
    QTest::newRow("document from drawing")
            << teacher << true << QStringList{"docButton"} << 12 << QList<bool>{false}
            << QStringList{"PC_DocButton_Click"} << "docButton"
            << "";
    QTest::newRow("document twice")
            << teacher << true << QStringList{"docButton", "docButton"} << 12 << QList<bool>{false}
            << QStringList{"PC_DocButton_Click"} << "docButton"
            << "";
    QTest::newRow("select") << teacher << false << QStringList{"selectButton"} << 1
                            << QList<bool>{true} << QStringList{"PC_SelectButton_Click"}
                            << "selectButton"
                            << "";
    QTest::newRow("laser") << teacher << false << QStringList{"laserButton"} << 3
                           << QList<bool>{true} << QStringList{"PC_LaserButton_Click"}
                           << "laserButton"
                           << "";
    QTest::newRow("pen opens its pop-up") << teacher << false << QStringList{"penButton"} << 2
                                          << QList<bool>{true} << QStringList{} << "penButton"
                                          << "popPenButton";
    QTest::newRow("pen again closes it")
            << teacher << false << QStringList{"penButton", "penButton"} << 2 << QList<bool>{true}
            << QStringList{} << "penButton"
            << "";
    QTest::newRow("text") << teacher << false << QStringList{"textButton"} << 10
                          << QList<bool>{true} << QStringList{} << "textButton"
                          << "popTextButton_1";
    QTest::newRow("teacher's eraser")
            << teacher << false << QStringList{"smartEraserButton"} << 11 << QList<bool>{true}
            << QStringList{"PC_CleanButton_Click clean_type=clean_eraser"} << "smartEraserButton"
            << "clearButton";
    QTest::newRow("student's eraser")
            << QByteArray("student") << false << QStringList{"smartEraserButton"} << 11
            << QList<bool>{true} << QStringList{"PC_CleanButton_Click clean_type=clean_eraser"}
            << "smartEraserButton"
            << "";
    QTest::newRow("image") << teacher << false << QStringList{"imageButton"} << 0
                           << QList<bool>{true} << QStringList{} << "imageButton"
                           << "screenShotButton";
    QTest::newRow("undo without a page") << teacher << false << QStringList{"undoButton"} << 0
                                         << QList<bool>{true} << QStringList{} << ""
                                         << "";
}

void tst_ScribbleFrame::clicks()
{
    QFETCH(QByteArray, userType);
    QFETCH(bool, drawing);
    QFETCH(QStringList, buttons);
    QFETCH(int, penType);
    QFETCH(QList<bool>, modes);
    QFETCH(QStringList, events);
    QFETCH(QString, mainButton);
    QFETCH(QString, popUp);
    ScribbleFrame *frame = makeFrame(userType.constData());
    frame->show();
    frame->setDocumentMode(!drawing);
    QSignalSpy announced(frame, &ScribbleFrame::signal_switchScribbleMode);
    for (const QString &name : buttons) {
        ScribbleButton *button = frame->getScribbleButton(name);
        QVERIFY(button);
        button->setEnabled(true);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(lastReport(), name);
    }
    QCOMPARE(m_room->getPenType(), penType);
    QList<bool> modesSeen;
    for (const QList<QVariant> &mode : qAsConst(announced))
        modesSeen << mode.first().toBool();
    QCOMPARE(modesSeen, modes);
    QCOMPARE(eventsSent(), events);
    QString checked;
    frame->getCheckedBtn(checked);
    QCOMPARE(checked, mainButton);
    if (m_room->getPenType() == 11)
        QCOMPARE(m_room->getSmartEraserWidth(), 6);
    // The pop-up shown, by one of its buttons.
    QString shown;
    const QList<ScribblePopFrame *> pops = frame->findChildren<ScribblePopFrame *>();
    for (const ScribblePopFrame *pop : pops) {
        if (pop->isVisible())
            shown = pop->findChild<QPushButton *>(popUp) ? popUp : QStringLiteral("another");
    }
    QCOMPARE(shown, popUp);
}

void tst_ScribbleFrame::popUpChoices_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("penType");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("arrow") << "popArrowButton" << 5 << QColor() << 0 << 0 << QStringList{};
    QTest::newRow("triangle") << "poptriangleButton" << 7 << QColor() << 0 << 0 << QStringList{};
    QTest::newRow("purple") << "popPurpleButton" << 0 << QColor(0x8d, 0x6f, 0xc6) << 0 << 0
                            << QStringList{};
    QTest::newRow("widest") << "popRudeButton_4" << 0 << QColor() << 12 << 0 << QStringList{};
    QTest::newRow("large text") << "popTextButton_3" << 10 << QColor() << 0 << 30 << QStringList{};
    QTest::newRow("scan upload") << "qrcodeuploadButton" << 0 << QColor() << 0 << 0
                                 << QStringList{"PC_ImageButton_Click upload_type=upload_scan"};
    QTest::newRow("screenshot") << "screenShotButton" << 0 << QColor() << 0 << 0
                                << QStringList{
                                           "PC_ImageButton_Click upload_type=upload_screenshot"};
    QTest::newRow("not a choice") << "popStarButton" << 0 << QColor() << 0 << 0 << QStringList{};
}

void tst_ScribbleFrame::popUpChoices()
{
    QFETCH(QString, name);
    QFETCH(int, penType);
    QFETCH(QColor, colour);
    QFETCH(int, width);
    QFETCH(int, fontSize);
    QFETCH(QStringList, events);
    ScribbleFrame *frame = makeFrame("teacher");
    QSignalSpy snapshots(NotificationCenter::instance(), &NotificationCenter::signal_takeSnapshot);
    QSignalSpy scans(NotificationCenter::instance(), &NotificationCenter::signal_scanuploadshot);
    frame->onClickpopBtn(name);
    QCOMPARE(m_room->getPenType(), penType);
    QCOMPARE(m_room->getPenColor(), colour);
    QCOMPARE(m_room->getPenWidth(), width);
    QCOMPARE(m_room->getFontSize(), fontSize);
    QCOMPARE(eventsSent(), events);
    QCOMPARE(lastReport(), name);
    QCOMPARE(snapshots.count(), name == QLatin1String("screenShotButton") ? 1 : 0);
    QCOMPARE(scans.count(), name == QLatin1String("qrcodeuploadButton") ? 1 : 0);
    if (!snapshots.isEmpty())
        QCOMPARE(snapshots.first().first().toString(), QStringLiteral("tuya"));
}

void tst_ScribbleFrame::setPenSendsOnlyTheShape()
{
    ScribbleFrame *frame = makeFrame("teacher");
    m_room->setPenWidth(3);
    m_room->SetPenColor(kBlue);
    frame->setPen(QStringLiteral("popRedButton"),
                  QStringLiteral("popArrowButton"),
                  QStringLiteral("popRudeButton_4"),
                  QStringLiteral("popDashButton2"));
    QCOMPARE(m_room->getPenType(), 5);
    QCOMPARE(m_room->getPenColor(), kBlue);
    QCOMPARE(m_room->getPenWidth(), 3);
    QCOMPARE(frame->getPenColor(), QStringLiteral("popRedButton"));
    QCOMPARE(frame->getPenStyle(), QStringLiteral("popArrowButton"));
    QCOMPARE(frame->getPenThickness(), QStringLiteral("popRudeButton_4"));
    QCOMPARE(frame->getPenDashStyle(), QStringLiteral("popDashButton2"));
    frame->setText(QStringLiteral("popGreenButton"), QStringLiteral("popTextButton_2"));
    QCOMPARE(m_room->getPenType(), 5);
    QCOMPARE(frame->getTextColor(), QStringLiteral("popGreenButton"));
    QCOMPARE(frame->getTextSize(), QStringLiteral("popTextButton_2"));
}

void tst_ScribbleFrame::hiddenPopUpsSendTheirChoices()
{
    ScribbleFrame *frame = makeFrame("teacher");
    // The colour the teacher assigns makes both pop-ups, which then report
    // when another window takes over.
    frame->setColor(0xff8d6fc6);
    frame->setPen(QStringLiteral("popOrangeButton"),
                  QStringLiteral("poptriangleButton"),
                  QStringLiteral("popRudeButton_0"),
                  QStringLiteral("popDashButton3"));
    frame->setText(QStringLiteral("popCyanButton"), QStringLiteral("popTextButton_4"));
    m_eventsWithProperties->clear();
    const QList<ScribblePopFrame *> pops = frame->findChildren<ScribblePopFrame *>();
    QCOMPARE(pops.size(), 2);
    for (ScribblePopFrame *pop : pops)
        emit pop->signal_hide();
    QTRY_COMPARE(eventsSent().size(), 2);
    QCOMPARE(eventsSent(),
             (QStringList{"PC_BrushButton_Click color=orange shape=triangle thickness=super_thin",
                          "PC_PopTextButton_Click color=white size=super"}));
}

void tst_ScribbleFrame::clearReappliesTheLastTool_data()
{
    QTest::addColumn<QString>("lastTool");
    QTest::addColumn<int>("penType");
    QTest::newRow("laser") << "laserButton" << 3;
    QTest::newRow("select") << "selectButton" << 1;
    QTest::newRow("image") << "imageButton" << 2;
    QTest::newRow("undo") << "undoButton" << 2;
}

void tst_ScribbleFrame::clearReappliesTheLastTool()
{
    QFETCH(QString, lastTool);
    QFETCH(int, penType);
    ScribbleFrame *frame = makeFrame("teacher");
    frame->clickedBtn(lastTool);
    m_room->setPenType(Scribble::PenType_Pen);
    m_plainEvents->clear();
    m_eventsWithProperties->clear();
    frame->onClickpopBtn(QStringLiteral("clearButton"));
    QCOMPARE(m_room->getPenType(), penType);
    // The tool comes back without its own event.
    QCOMPARE(eventsSent(), QStringList{"PC_CleanButton_Click clean_type=clean_screen"});
    QCOMPARE(lastReport(), QStringLiteral("clearButton"));
}

void tst_ScribbleFrame::textEditShowsTheRoomsText_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<QString>("size");
    QTest::newRow("15") << 15 << "popTextButton_1";
    QTest::newRow("24") << 24 << "popTextButton_2";
    QTest::newRow("30") << 30 << "popTextButton_3";
    QTest::newRow("28") << 28 << "popTextButton_4";
}

void tst_ScribbleFrame::textEditShowsTheRoomsText()
{
    QFETCH(int, fontSize);
    QFETCH(QString, size);
    ScribbleFrame *frame = makeFrame("teacher");
    frame->getScribbleButton(QStringLiteral("laserButton"))->setChecked(true);
    m_room->setFontSize(fontSize);
    m_room->SetPenColor(kBlue);
    frame->onRoomEnteredTextEdit();
    QCOMPARE(frame->getTextSize(), size);
    QCOMPARE(frame->getTextColor(), QStringLiteral("popBlueButton"));
    QVERIFY(frame->getScribbleButton(QStringLiteral("textButton"))->isChecked());
    QVERIFY(!frame->getScribbleButton(QStringLiteral("laserButton"))->isChecked());
    QCOMPARE(m_room->getPenType(), 0);
}

void tst_ScribbleFrame::recoveryOfAStudent_data()
{
    QTest::addColumn<bool>("courseware");
    QTest::addColumn<int>("penType");
    QTest::addColumn<QString>("mainButton");
    QTest::newRow("drawing right") << false << 2 << "penButton";
    QTest::newRow("courseware right") << true << 0 << "docButton";
}

void tst_ScribbleFrame::recoveryOfAStudent()
{
    QFETCH(bool, courseware);
    QFETCH(int, penType);
    QFETCH(QString, mainButton);
    ScribbleFrame *frame = makeFrame("student");
    frame->setDocEnable(courseware);
    QSignalSpy modes(frame, &ScribbleFrame::signal_switchScribbleMode);
    // Shown: the tool state comes back from the profile's defaults.
    frame->show();
    QString checked;
    QTRY_VERIFY((frame->getCheckedBtn(checked), checked == mainButton));
    QCOMPARE(m_room->getPenType(), penType);
    QCOMPARE(m_room->getPenColor(), kRed);
    QCOMPARE(frame->getPenColor(), QStringLiteral("popRedButton"));
    // Either right already set the mode: nothing to announce.
    QCOMPARE(modes.count(), 0);

    if (!courseware)
        return;
    // Shown again in document mode: the document click announces it.
    frame->hide();
    frame->setDocumentMode(true);
    modes.clear();
    frame->show();
    QTRY_COMPARE(modes.count(), 1);
    QCOMPARE(modes.first().first().toBool(), false);
    QCOMPARE(m_room->getPenType(), 12);
}

void tst_ScribbleFrame::recoveryOfTheTeacher()
{
    ScribbleFrame *frame = makeFrame("teacher");
    frame->setEnabled(false);
    frame->show();
    // The teacher's tool bar comes back once the class's documents are.
    emit NotificationCenter::instance()->signal_enable_user_operate(true);
    QVERIFY(frame->isEnabled());
    QCOMPARE(m_room->getPenType(), 0);
    QTRY_COMPARE(m_room->getPenType(), 2);
    QVERIFY(frame->isPenBtnChecked());

    // After the class was left nothing changes.
    delete std::exchange(m_context->currentClass, nullptr);
    frame->setEnabled(false);
    m_room->setPenType(Scribble::PenType_Laser);
    emit NotificationCenter::instance()->signal_enable_user_operate(true);
    QVERIFY(!frame->isEnabled());
    QCOMPARE(m_room->getPenType(), 3);
}

void tst_ScribbleFrame::undoAndRedoFollowThePage()
{
    ScribbleFrame *frame = makeFrame("teacher");
    QVERIFY(m_room->initialize());
    m_room->EnterRoom(Scribble::seatRole_Teacher,
                      QStringLiteral("c1"),
                      QStringLiteral("1001"),
                      Scribble::roomType_Other);
    m_room->onEnterSuccess();
    ScribbleContext *page = m_room->createOrGetContextByDocId(QStringLiteral("d"));
    QVERIFY(page);
    QFrame surface(m_window.get());
    surface.resize(400, 300);
    page->attachToDrawArea(&surface);
    page->ShowPage(1);
    ScribbleButton *undo = frame->getScribbleButton(QStringLiteral("undoButton"));
    ScribbleButton *redo = frame->getScribbleButton(QStringLiteral("redoButton"));
    undo->setEnabled(true);
    frame->scribbleContextIdChanged(QStringLiteral("d"));
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    page->insertImage(QStringLiteral("https://127.0.0.1/picture.png"), false);
    QTRY_VERIFY(undo->isEnabled());
    QVERIFY(page->haveStoke());
    // The same page again: one connection, one undo per click.
    frame->scribbleContextIdChanged(QStringLiteral("d"));
    QTest::mouseClick(undo, Qt::LeftButton);
    QVERIFY(!page->haveStoke());
    QTRY_VERIFY(redo->isEnabled());
    QVERIFY(!undo->isEnabled());
    QTest::mouseClick(redo, Qt::LeftButton);
    QVERIFY(page->haveStoke());
    QCOMPARE(eventsSent(), (QStringList{"PC_UndoButton_Click", "PC_RedoButton_Click"}));
    QString checked;
    frame->getCheckedBtn(checked);
    QVERIFY(checked.isEmpty());

    frame->onClickpopBtn(QStringLiteral("clearButton"));
    QVERIFY(!page->haveStoke());
}

void tst_ScribbleFrame::colourNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("argb");
    QTest::newRow("red") << "red" << 0xffd20000u;
    QTest::newRow("Red") << "Red" << 0xff000000u;
    QTest::newRow("white") << "white" << 0xffffffffu;
    QTest::newRow("pink") << "pink" << 0xff000000u;
}

void tst_ScribbleFrame::colourNames()
{
    QFETCH(QString, name);
    QFETCH(uint, argb);
    QCOMPARE(ScribbleFrame::getColorByName(name), QRgb(argb));
}

QTEST_MAIN(tst_ScribbleFrame)
#include "tst_scribbleframe.moc"
