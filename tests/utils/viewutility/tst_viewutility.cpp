#include "logcapture.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "utils/democontroller/democontroller.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/dialog/confirmdialog.h"
#include "view/mainwindow.h"

#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include <memory>

using Screens = QVector<QRect>;
Q_DECLARE_METATYPE(Screens)

class tst_ViewUtility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tipDialog_data();
    void tipDialog();
    void tipDialogAnnouncesItself();
    void inquiry_data();
    void inquiry();
    void inquiryWithKeys_data();
    void inquiryWithKeys();
    void simulatedStudentIsNeverAsked();
    void recoverFromMinimized();

    void centerWindowOverAWidget_data();
    void centerWindowOverAWidget();
    void centerWindowOnTheScreen();
    void centerChildWindow();
    void windowsStayInTheRoomsPart_data();
    void windowsStayInTheRoomsPart();
    void imageButtonStyle();
    void elidedLabel();
    void actionButton();
    void exploreFrameWidth();

    void calcWinStopRect_data();
    void calcWinStopRect();
    void acceptMoved_data();
    void acceptMoved();
    void mainScreenMoved_data();
    void mainScreenMoved();

private:
    std::unique_ptr<MainWindow> m_mainWindow;
};

void tst_ViewUtility::initTestCase()
{
    loadShippedUiTables("en");
}

void tst_ViewUtility::init()
{
    m_mainWindow = std::make_unique<MainWindow>();
}

void tst_ViewUtility::cleanup()
{
    m_mainWindow.reset();
    g_simulate_student = false;
    qunsetenv("CLASSDESK_ROOM_GEOMETRY");
}

void tst_ViewUtility::tipDialog_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("ready text") << ""
                                << "Disk full" << QStringList{"Disk full"};
    QTest::newRow("text of a key") << "joinfailedclassreason"
                                   << ""
                                   << QStringList{"sorry,class is abnormal,enter classroom failed,"
                                                  "you can try again"};
    QTest::newRow("key without text") << "streamServiceItem"
                                      << "" << QStringList();
}

void tst_ViewUtility::tipDialog()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    DialogAnswerer answerer;
    if (key.isEmpty())
        popTipDialog(text, true, m_mainWindow.get());
    else
        popTipDialogWithKey(key, true, nullptr);
    QCOMPARE(answerer.texts(), shown);
    if (!shown.isEmpty())
        QCOMPARE(answerer.lastVisibleButtons(), QStringList{"okButton"});
    QCOMPARE(m_mainWindow->shownDialog(), nullptr);
}

void tst_ViewUtility::tipDialogAnnouncesItself()
{
    LogCapture log;
    QList<QPair<QWidget *, bool>> announced;
    QPointer<QWidget> dialogInRun;
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_showPopWindow,
            this,
            [&](QWidget *window, bool shown) {
                announced.append({window, shown});
            });
    DialogAnswerer answerer([&](QDialog *dialog) {
        dialogInRun = dialog;
        QCOMPARE(announced.size(), 1);
        DialogAnswerer::pressButton("okButton")(dialog);
    });
    popTipDialog("Recording failed", false, nullptr);
    disconnect(NotificationCenter::instance(), nullptr, this, nullptr);

    QCOMPARE(announced.size(), 2);
    QCOMPARE(announced[0].second, true);
    QCOMPARE(announced[1].second, false);
    QCOMPARE(announced[0].first, announced[1].first);
    QVERIFY(log.contains("popTipDialog:Recording failed"));
    // Deleted later, once the caller is back in the event loop.
    QVERIFY(dialogInRun);
    QTRY_VERIFY(dialogInRun.isNull());
}

void tst_ViewUtility::inquiry_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("answer");
    QTest::newRow("ok") << "okButton"
                        << "" << true;
    QTest::newRow("cancel") << "cancelButton"
                            << "" << false;
    QTest::newRow("closed") << ""
                            << "" << false;
    QTest::newRow("with a hint") << "okButton"
                                 << "It takes a minute" << true;
}

void tst_ViewUtility::inquiry()
{
    QFETCH(QString, press);
    QFETCH(QString, hint);
    QFETCH(bool, answer);
    LogCapture log;
    DialogAnswerer answerer(press.isEmpty() ? DialogAnswerer::closeDialog()
                                            : DialogAnswerer::pressButton(press));
    QCOMPARE(popInquiryDlg("Refresh the class room?", hint, m_mainWindow.get()), answer);
    QCOMPARE(answerer.texts(), QStringList{"Refresh the class room?"});
    QCOMPARE(answerer.lastVisibleButtons(), (QStringList{"cancelButton", "okButton"}));
    QCOMPARE(answerer.lastHints(), hint.isEmpty() ? QStringList() : QStringList{hint});
    QVERIFY(log.contains("popInquiryDlg:Refresh the class room?"));
}

void tst_ViewUtility::inquiryWithKeys_data()
{
    QTest::addColumn<QString>("textKey");
    QTest::addColumn<QString>("okKey");
    QTest::addColumn<QString>("cancelKey");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<QString>("okText");
    QTest::addColumn<QString>("cancelText");
    QTest::addColumn<bool>("answer");
    QTest::newRow("own button texts") << "screenRecordAuthHint"
                                      << "toOpen"
                                      << "enterTheClassroom" << 1 << "Go to Settings"
                                      << "Enter the classroom" << true;
    QTest::newRow("empty keys keep the defaults") << "refreshClassroomPrompt"
                                                  << ""
                                                  << "" << 1 << "Ok"
                                                  << "Cancel" << true;
    QTest::newRow("no text, no question") << "noSuchKey"
                                          << ""
                                          << "" << 0 << ""
                                          << "" << false;
}

void tst_ViewUtility::inquiryWithKeys()
{
    QFETCH(QString, textKey);
    QFETCH(QString, okKey);
    QFETCH(QString, cancelKey);
    QFETCH(int, dialogs);
    QFETCH(QString, okText);
    QFETCH(QString, cancelText);
    QFETCH(bool, answer);
    QString shownOk;
    QString shownCancel;
    DialogAnswerer answerer([&](QDialog *dialog) {
        shownOk = dialog->findChild<QPushButton *>("okButton")->text();
        shownCancel = dialog->findChild<QPushButton *>("cancelButton")->text();
        DialogAnswerer::pressButton("okButton")(dialog);
    });
    QCOMPARE(popInquiryDlgWithKey(textKey, QString(), okKey, cancelKey, nullptr), answer);
    QCOMPARE(answerer.count(), dialogs);
    QCOMPARE(shownOk, okText);
    QCOMPARE(shownCancel, cancelText);
}

void tst_ViewUtility::simulatedStudentIsNeverAsked()
{
    g_simulate_student = true;
    DialogAnswerer answerer(DialogAnswerer::pressButton("cancelButton"));
    popTipDialog("tip", true, nullptr);
    popTipDialogWithKey("joinfailedclassreason", true, nullptr);
    QVERIFY(popInquiryDlg("question", QString(), nullptr));
    QVERIFY(popInquiryDlgWithKey("refreshClassroomPrompt", QString(), nullptr));
    QCOMPARE(answerer.count(), 0);

    m_mainWindow->showMinimized();
    ::recoverFromMinimized();
    QVERIFY(m_mainWindow->isMinimized());
}

void tst_ViewUtility::recoverFromMinimized()
{
    m_mainWindow->showFullScreen();
    m_mainWindow->setWindowState(m_mainWindow->windowState() | Qt::WindowMinimized);
    QVERIFY(m_mainWindow->isMinimized());
    ::recoverFromMinimized();
    QVERIFY(!m_mainWindow->isMinimized());
    // Back in the class-room geometry.
    QCOMPARE(m_mainWindow->size(), m_mainWindow->screen()->availableGeometry().size());
    // Nothing to do without a main window.
    m_mainWindow.reset();
    ::recoverFromMinimized();
}

void tst_ViewUtility::centerWindowOverAWidget_data()
{
    QTest::addColumn<QRect>("over");
    QTest::addColumn<QSize>("size");
    // Relative to the widget's global top-left, or on the screen when kept inside it.
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<bool>("onScreen");
    QTest::newRow("centred") << QRect(100, 100, 400, 300) << QSize(200, 100) << QPoint(100, 100)
                             << false;
    QTest::newRow("halves rounded down")
            << QRect(100, 100, 401, 301) << QSize(200, 100) << QPoint(100, 100) << false;
    QTest::newRow("larger than the widget")
            << QRect(300, 300, 100, 100) << QSize(201, 101) << QPoint(-51, -1) << false;
    QTest::newRow("kept left and above")
            << QRect(0, 0, 100, 100) << QSize(300, 200) << QPoint(0, 0) << true;
    QTest::newRow("kept right and below")
            << QRect(700, 500, 100, 100) << QSize(300, 200) << QPoint(500, 400) << true;
}

// The offscreen screen is 800 x 600 at the origin.
void tst_ViewUtility::centerWindowOverAWidget()
{
    QFETCH(QRect, over);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    QFETCH(bool, onScreen);
    QWidget reference;
    reference.setGeometry(over);
    reference.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    QWidget window;
    window.resize(size);
    UiHelper::centerWindow(&window, &reference);
    const QPoint origin = onScreen ? QPoint(0, 0) : reference.mapToGlobal(QPoint(0, 0));
    QCOMPARE(window.pos() - origin, expected);
}

void tst_ViewUtility::centerWindowOnTheScreen()
{
    QWidget window;
    window.resize(200, 100);
    UiHelper::centerWindow(&window, nullptr);
    QCOMPARE(window.pos(), QPoint(300, 250));
    UiHelper::centerWindow(nullptr, &window);
    UiHelper::centerWindow(nullptr);
}

void tst_ViewUtility::centerChildWindow()
{
    QWidget top;
    top.resize(600, 400);
    auto *area = new QWidget(&top);
    area->setGeometry(100, 50, 300, 200);
    auto *child = new QWidget(&top);
    child->resize(100, 60);
    UiHelper::centerWindow(child, area);
    QCOMPARE(child->pos(), QPoint(200, 120));
}

void tst_ViewUtility::windowsStayInTheRoomsPart_data()
{
    QTest::addColumn<QString>("room");
    // Null: the window is centred in the room on its own.
    QTest::addColumn<QRect>("over");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<QRect>("roomArea");
    const QRect right(400, 0, 400, 600);
    const QRect screen(0, 0, 800, 600);
    QTest::newRow("centred in the right half")
            << "400x600+400+0" << QRect() << QSize(200, 100) << QRect(500, 250, 200, 100) << right;
    QTest::newRow("over a widget of the room")
            << "400x600+400+0" << QRect(500, 100, 200, 100) << QSize(100, 50)
            << QRect(550, 125, 100, 50) << right;
    QTest::newRow("over a widget at the room's left edge, kept inside")
            << "400x600+400+0" << QRect(400, 100, 100, 100) << QSize(300, 200)
            << QRect(400, 50, 300, 200) << right;
    // The start page, wider than half the screen: beyond the part, on the
    // screen.
    QTest::newRow("wider than the right half, kept on the screen")
            << "400x600+400+0" << QRect() << QSize(500, 100) << QRect(300, 250, 500, 100) << right;
    QTest::newRow("wider than the left half, kept on the screen")
            << "400x600+0+0" << QRect() << QSize(500, 100) << QRect(0, 250, 500, 100)
            << QRect(0, 0, 400, 600);
    QTest::newRow("a part outside the screen is ignored")
            << "400x600+900+0" << QRect() << QSize(200, 100) << QRect(300, 250, 200, 100) << screen;
    QTest::newRow("a malformed part is ignored")
            << "400x600" << QRect() << QSize(200, 100) << QRect(300, 250, 200, 100) << screen;
}

// The offscreen screen is 800 x 600 at the origin.
void tst_ViewUtility::windowsStayInTheRoomsPart()
{
    QFETCH(QString, room);
    QFETCH(QRect, over);
    QFETCH(QSize, size);
    QFETCH(QRect, expected);
    QFETCH(QRect, roomArea);
    qputenv("CLASSDESK_ROOM_GEOMETRY", room.toLatin1());
    QCOMPARE(UiHelper::roomArea(), roomArea);
    QWidget reference;
    if (over.isValid()) {
        reference.setGeometry(over);
        reference.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reference));
    }
    QWidget window;
    window.resize(size);
    UiHelper::centerWindow(&window, over.isValid() ? &reference : nullptr);
    QCOMPARE(QRect(window.pos(), window.size()), expected);
    // The class room itself fills the part.
    m_mainWindow->showFullScreen();
    QCOMPARE(m_mainWindow->geometry(), roomArea);
}

void tst_ViewUtility::imageButtonStyle()
{
    QCOMPARE(UiHelper::makeImageButtonSheetStyle(":/icon/a.png", "#3B3F52", 4),
             QString("QPushButton {image: url(':/icon/a.png'); border: none; "
                     "background-color:transparent;} QPushButton:hover{image: url(':/icon/a.png'); "
                     "background-color:#3B3F52; border-radius:4px;} "
                     "QToolTip{background-color:white;color:black;}"));
}

void tst_ViewUtility::elidedLabel()
{
    QLabel label;
    label.resize(80, 20);
    const QString text = "A rather long name that cannot fit";
    UiHelper::setElidedTextToLabel(&label, text, -15);
    QVERIFY(label.text().endsWith(QChar(0x2026)));
    QVERIFY(label.fontMetrics().horizontalAdvance(label.text()) <= 65);
    UiHelper::setElidedTextToLabel(&label, "Ann", 0);
    QCOMPARE(label.text(), QString("Ann"));
    UiHelper::setElidedTextToLabel(nullptr, text, 0);
}

void tst_ViewUtility::actionButton()
{
    QWidget parent;
    QToolButton *button = createActionButton(&parent, "refreshButton", "refresh", 24, 20);
    QCOMPARE(button->parent(), &parent);
    QCOMPARE(button->objectName(), QString("refreshButton"));
    QCOMPARE(button->size(), QSize(24, 20));
    QCOMPARE(button->minimumSize(), button->maximumSize());
    QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(button->toolTip(), QString("Refresh"));
    QCOMPARE(button->styleSheet(), QString("QToolTip{background-color:white;color:black;}"));
}

void tst_ViewUtility::exploreFrameWidth()
{
    QCOMPARE(getFixExploreFrameInitWidth(), 240);
}

void tst_ViewUtility::calcWinStopRect_data()
{
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QRect>("expected");
    const Screens two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    QTest::newRow("inside a screen")
            << two << QRect(100, 100, 300, 200) << false << QRect(100, 100, 300, 200);
    QTest::newRow("on the top row")
            << two << QRect(100, 0, 300, 200) << true << QRect(100, 1, 300, 200);
    QTest::newRow("past the right edge")
            << two << QRect(1700, 100, 300, 200) << true << QRect(1620, 100, 300, 200);
    QTest::newRow("past the left edge")
            << two << QRect(1900, 100, 300, 200) << true << QRect(1920, 100, 300, 200);
    QTest::newRow("wider than the screen")
            << two << QRect(2000, 100, 1500, 200) << true << QRect(1920, 100, 1280, 200);
    QTest::newRow("centre on no screen")
            << two << QRect(3300, 1100, 100, 100) << false << QRect(3300, 1100, 100, 100);
}

void tst_ViewUtility::calcWinStopRect()
{
    QFETCH(Screens, screens);
    QFETCH(QRect, rect);
    QFETCH(bool, changed);
    QFETCH(QRect, expected);
    QCOMPARE(calcWinStopRectMutiScreen(rect, screens), changed);
    QCOMPARE(rect, expected);
}

void tst_ViewUtility::acceptMoved_data()
{
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QPoint>("expected");
    const Screens two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QRect window(100, 100, 400, 300);
    QTest::newRow("inside one screen")
            << two << window << QPoint(200, 300) << true << QPoint(200, 300);
    QTest::newRow("across both screens")
            << two << window << QPoint(1700, 100) << true << QPoint(1700, 100);
    QTest::newRow("below the smaller screen")
            << two << QRect(2000, 100, 400, 300) << QPoint(2000, 900) << true << QPoint(2000, 724);
    QTest::newRow("off the left") << two << window << QPoint(-50, -20) << true << QPoint(0, 0);
    QTest::newRow("held by no screen")
            << two << QRect(-500, 100, 400, 300) << QPoint(-600, 100) << false << QPoint(-600, 100);
}

void tst_ViewUtility::acceptMoved()
{
    QFETCH(Screens, screens);
    QFETCH(QRect, geometry);
    QFETCH(QPoint, to);
    QFETCH(bool, accepted);
    QFETCH(QPoint, expected);
    int x = to.x();
    int y = to.y();
    QCOMPARE(isAcceptMoved(x, y, geometry, screens), accepted);
    QCOMPARE(QPoint(x, y), expected);
}

void tst_ViewUtility::mainScreenMoved_data()
{
    QTest::addColumn<QRect>("primary");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QPoint>("expected");
    const QRect primary(0, 0, 1920, 1080);
    const QRect window(100, 100, 400, 300);
    QTest::newRow("inside") << primary << window << QPoint(50, 60) << true << QPoint(50, 60);
    QTest::newRow("past right and bottom")
            << primary << window << QPoint(1700, 900) << true << QPoint(1520, 780);
    QTest::newRow("past left and top")
            << primary << window << QPoint(-10, -10) << true << QPoint(0, 0);
    QTest::newRow("window not on it")
            << primary << QRect(1800, 100, 400, 300) << QPoint(0, 0) << false << QPoint(0, 0);
    QTest::newRow("no primary screen")
            << QRect() << window << QPoint(5, 5) << false << QPoint(5, 5);
}

void tst_ViewUtility::mainScreenMoved()
{
    QFETCH(QRect, primary);
    QFETCH(QRect, geometry);
    QFETCH(QPoint, to);
    QFETCH(bool, accepted);
    QFETCH(QPoint, expected);
    int x = to.x();
    int y = to.y();
    QCOMPARE(isMainScreenMoved(x, y, geometry, primary), accepted);
    QCOMPARE(QPoint(x, y), expected);
}

QTEST_MAIN(tst_ViewUtility)
#include "tst_viewutility.moc"
