#include "uisupport.h"

#include "utils/utility.h"
#include "view/dialog/dialogbase.h"
#include "view/mainwindow.h"
#include "view/sharescreenview/screensharedialog.h"
#include "view/sharescreenview/screensharethumbnaibutton.h"

#include <QCheckBox>
#include <QFrame>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

using Sources = QVector<ScreenShareCaptureSourceInfo>;

ScreenShareCaptureSourceInfo source(ScreenShareCaptureSourceType type, int id, const QString &name)
{
    ScreenShareCaptureSourceInfo info;
    info.type = type;
    info.id = QString::number(id);
    info.name = name;
    QPixmap thumbnail(300, 200);
    thumbnail.fill(Qt::darkCyan);
    info.thumbnail = thumbnail;
    return info;
}

// Screens "screen 0".., ids 100..; windows "window 0".., ids 200...
Sources screens(int count)
{
    Sources list;
    for (int k = 0; k < count; ++k)
        list.append(source(
                ScreenShareCaptureSourceTypeScreen, 100 + k, QStringLiteral("screen %1").arg(k)));
    return list;
}

Sources windows(int count)
{
    Sources list;
    for (int k = 0; k < count; ++k)
        list.append(source(
                ScreenShareCaptureSourceTypeWindow, 200 + k, QStringLiteral("window %1").arg(k)));
    return list;
}

std::unique_ptr<ScreenshareDialog> picker(const Sources &screenList,
                                          const Sources &windowList,
                                          bool windowMode = true,
                                          ScreenShareCaptureSourceType currentType
                                          = ScreenShareCaptureSourceTypeNone,
                                          const QString &currentId = QString(),
                                          bool soundOffered = true,
                                          bool soundOn = false)
{
    auto dialog = std::make_unique<ScreenshareDialog>(
            nullptr, screenList, windowList, currentType, currentId, soundOffered, soundOn);
    dialog->mWindowMode = windowMode;
    dialog->setup();
    return dialog;
}

ScreenshareThumbnaiButton *thumbnail(ScreenshareDialog *dialog, const QString &name)
{
    return dialog->findChild<ScreenshareThumbnaiButton *>(name);
}

QString chosenName(ScreenshareDialog *dialog)
{
    const ScreenShareCaptureSourceInfo *chosen = dialog->getCurrentScreenShareCaptureSourceInfo();
    return chosen ? chosen->name : QString();
}

QStringList checkedNames(ScreenshareDialog *dialog)
{
    QStringList names;
    for (const auto *button : dialog->findChildren<ScreenshareThumbnaiButton *>()) {
        if (button->isChecked())
            names.append(button->objectName());
    }
    return names;
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos)
{
    QMouseEvent event(type,
                      pos,
                      widget->mapToGlobal(pos),
                      Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

/*
 * The share-source picker: its sizes on screens of several sizes, the
 * thumbnail grid, pre-selection, clicks, and the two ways it runs, over the
 * program's main window.
 */
class tst_ScreenshareDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void sizesFollowThePrimaryScreen_data();
    void sizesFollowThePrimaryScreen();
    void windowsStartOnTheirOwnRow_data();
    void windowsStartOnTheirOwnRow();
    void preSelection_data();
    void preSelection();
    void singleClickSelectsOneThumbnail();
    void doubleClickConfirmsTheChoice();
    void fullScreenRun_data();
    void fullScreenRun();
    void fullScreenPickerCoversOnlyTheRoom();
    void refusesToRun_data();
    void refusesToRun();
    void emptyListsConfirmWithoutARecord();
    void computerSoundOption_data();
    void computerSoundOption();
    void dragsOnlyInWindowMode_data();
    void dragsOnlyInWindowMode();
};

void tst_ScreenshareDialog::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_ScreenshareDialog::cleanup()
{
    setPrimaryScreenSizeOverride(QSize());
    DialogBase::setModalHook({});
    qunsetenv("CLASSDESK_ROOM_GEOMETRY");
}

void tst_ScreenshareDialog::sizesFollowThePrimaryScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("picker");
    QTest::addColumn<QSize>("thumbnail");

    QTest::newRow("1366 x 768") << QSize(1366, 768) << QSize(720, 600) << QSize(160, 120);
    QTest::newRow("2732 x 1536") << QSize(2732, 1536) << QSize(1440, 1200) << QSize(320, 240);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(1012, 843) << QSize(224, 168);
    QTest::newRow("1280 x 800") << QSize(1280, 800) << QSize(674, 562) << QSize(149, 112);
}

void tst_ScreenshareDialog::sizesFollowThePrimaryScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, picker);
    QFETCH(QSize, thumbnail);
    setPrimaryScreenSizeOverride(screen);
    const QSize thumbnailSize = thumbnail;
    auto dialog = ::picker(screens(1), windows(1));
    QCOMPARE(dialog->size(), picker);
    QCOMPARE(dialog->findChild<QFrame *>("ScreenshareDialogcontentWindow")->size(), picker);
    QCOMPARE(::thumbnail(dialog.get(), "screen 0")->size(), thumbnailSize);
    QCOMPARE(::thumbnail(dialog.get(), "window 0")->size(), thumbnailSize);
}

void tst_ScreenshareDialog::windowsStartOnTheirOwnRow_data()
{
    QTest::addColumn<int>("screenCount");
    QTest::addColumn<int>("windowCount");
    QTest::addColumn<int>("firstWindowRow");
    QTest::addColumn<int>("rows");

    QTest::newRow("five screens, three windows") << 5 << 3 << 2 << 3;
    QTest::newRow("four screens fill a row") << 4 << 5 << 1 << 3;
    QTest::newRow("no screens") << 0 << 2 << 0 << 1;
    QTest::newRow("nothing") << 0 << 0 << 0 << 0;
}

void tst_ScreenshareDialog::windowsStartOnTheirOwnRow()
{
    QFETCH(int, screenCount);
    QFETCH(int, windowCount);
    QFETCH(int, firstWindowRow);
    QFETCH(int, rows);
    setPrimaryScreenSizeOverride(QSize(1366, 768));
    auto dialog = picker(screens(screenCount), windows(windowCount));

    // At scale 1: 22 + column x (160 + 12), 16 + row x (120 + 12).
    const auto at = [](int row, int column) {
        return QPoint(22 + column * 172, 16 + row * 132);
    };
    for (int k = 0; k < screenCount; ++k)
        QCOMPARE(thumbnail(dialog.get(), QStringLiteral("screen %1").arg(k))->pos(),
                 at(k / 4, k % 4));
    for (int k = 0; k < windowCount; ++k) {
        QCOMPARE(thumbnail(dialog.get(), QStringLiteral("window %1").arg(k))->pos(),
                 at(firstWindowRow + k / 4, k % 4));
    }
    const QWidget *canvas = dialog->findChild<QFrame *>("screenshareThumbnailCanvas");
    QCOMPARE(canvas->geometry(), QRect(0, 0, 720, 16 + rows * 132));
}

void tst_ScreenshareDialog::preSelection_data()
{
    QTest::addColumn<int>("screenCount");
    QTest::addColumn<int>("currentType");
    QTest::addColumn<QString>("currentId");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("no current source")
            << 2 << int(ScreenShareCaptureSourceTypeNone) << QString() << "screen 0";
    QTest::newRow("a shared window") << 2 << int(ScreenShareCaptureSourceTypeWindow) << "201"
                                     << "window 1";
    QTest::newRow("the second screen") << 2 << int(ScreenShareCaptureSourceTypeScreen) << "101"
                                       << "screen 1";
    // Ids compare within their type only.
    QTest::newRow("id of the other type") << 2 << int(ScreenShareCaptureSourceTypeWindow) << "101"
                                          << "screen 0";
    QTest::newRow("a window gone") << 2 << int(ScreenShareCaptureSourceTypeWindow) << "299"
                                   << "screen 0";
    QTest::newRow("no screens, no match")
            << 0 << int(ScreenShareCaptureSourceTypeWindow) << "299" << QString();
    QTest::newRow("no screens, a match") << 0 << int(ScreenShareCaptureSourceTypeWindow) << "200"
                                         << "window 0";
}

void tst_ScreenshareDialog::preSelection()
{
    QFETCH(int, screenCount);
    QFETCH(int, currentType);
    QFETCH(QString, currentId);
    QFETCH(QString, chosen);
    auto dialog = picker(screens(screenCount),
                         windows(3),
                         true,
                         ScreenShareCaptureSourceType(currentType),
                         currentId);
    QCOMPARE(chosenName(dialog.get()), chosen);
    QCOMPARE(checkedNames(dialog.get()), chosen.isEmpty() ? QStringList() : QStringList{chosen});
}

void tst_ScreenshareDialog::singleClickSelectsOneThumbnail()
{
    Sources windowList = windows(2);
    // Two records of one window: the later one wins the pre-selection.
    windowList.append(windowList.at(0));
    windowList.last().name = QStringLiteral("window 0 again");
    auto dialog = picker(screens(2), windowList, true, ScreenShareCaptureSourceTypeWindow, "200");
    QCOMPARE(chosenName(dialog.get()), QStringLiteral("window 0 again"));
    dialog->show();

    click(thumbnail(dialog.get(), "screen 1"));
    // Told from a double click's first half only 20 ms after the release.
    QTRY_COMPARE(chosenName(dialog.get()), QStringLiteral("screen 1"));
    QCOMPARE(checkedNames(dialog.get()), QStringList{"screen 1"});
    // A second click on the chosen one keeps it chosen.
    QSignalSpy clicked(thumbnail(dialog.get(), "screen 1"),
                       &ScreenshareThumbnaiButton::slot_singleClicked);
    click(thumbnail(dialog.get(), "screen 1"));
    QVERIFY(clicked.wait());
    QCOMPARE(checkedNames(dialog.get()), QStringList{"screen 1"});

    // Nothing named: the first thumbnail.
    dialog->updateThumbnailStatus(nullptr);
    QCOMPARE(chosenName(dialog.get()), QStringLiteral("screen 0"));
    QCOMPARE(checkedNames(dialog.get()), QStringList{"screen 0"});
}

void tst_ScreenshareDialog::doubleClickConfirmsTheChoice()
{
    MainWindow mainWindow;
    auto dialog = picker(screens(1), windows(2));
    DialogBase::setModalHook([](QDialog *shown) {
        QVERIFY(shown->isVisible());
        QCOMPARE(MainWindow::mainWindow->shownDialog(), shown);
        QTest::mouseDClick(shown->findChild<ScreenshareThumbnaiButton *>("window 1"),
                           Qt::LeftButton);
    });
    QCOMPARE(dialog->exec(), 1);
    QCOMPARE(chosenName(dialog.get()), QStringLiteral("window 1"));
    QCOMPARE(dialog->getCurrentScreenShareCaptureSourceInfo()->id, QStringLiteral("201"));
    QCOMPARE(mainWindow.shownDialog(), nullptr);
}

void tst_ScreenshareDialog::fullScreenRun_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");

    QTest::newRow("start") << "screenshareStartButton" << 1;
    QTest::newRow("close") << "screenshareCloseButton" << 0;
}

void tst_ScreenshareDialog::fullScreenRun()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    MainWindow mainWindow;
    auto dialog = picker(screens(2), windows(1), false);
    const QRect screen = dialog->screen()->geometry();
    QCOMPARE(dialog->geometry(), screen);
    QCOMPARE(dialog->findChild<QFrame *>("screenshareslectbgframe")->geometry(),
             QRect(QPoint(), screen.size()));
    const QFrame *content = dialog->findChild<QFrame *>("ScreenshareDialogcontentWindow");
    QCOMPARE(content->pos(),
             QPoint((screen.width() - content->width()) / 2,
                    (screen.height() - content->height()) / 2));

    QSignalSpy closed(dialog.get(), &ScreenshareDialog::signal_inner_close);
    DialogBase::setModalHook([button](QDialog *shown) {
        QVERIFY(shown->isVisible());
        click(shown->findChild<QToolButton *>(button));
    });
    QCOMPARE(dialog->exec(), result);
    QVERIFY(!dialog->isVisible());
    QVERIFY(closed.count() >= 1);
    QCOMPARE(mainWindow.shownDialog(), nullptr);
}

// In the room's part of the screen, the other room beside it stays uncovered.
void tst_ScreenshareDialog::fullScreenPickerCoversOnlyTheRoom()
{
    qputenv("CLASSDESK_ROOM_GEOMETRY", "400x500+400+100");
    MainWindow mainWindow;
    auto dialog = picker(screens(1), windows(1), false);
    QCOMPARE(dialog->geometry(), QRect(400, 100, 400, 500));
    QCOMPARE(dialog->findChild<QFrame *>("screenshareslectbgframe")->size(), QSize(400, 500));
}

void tst_ScreenshareDialog::refusesToRun_data()
{
    QTest::addColumn<bool>("mainWindow");
    QTest::addColumn<bool>("windowMode");

    QTest::newRow("no main window") << false << true;
    QTest::newRow("another dialog shown") << true << true;
    QTest::newRow("another dialog shown, full screen") << true << false;
}

void tst_ScreenshareDialog::refusesToRun()
{
    QFETCH(bool, mainWindow);
    QFETCH(bool, windowMode);
    std::unique_ptr<MainWindow> window;
    QDialog other;
    if (mainWindow) {
        window = std::make_unique<MainWindow>();
        window->onDialogShown(&other);
    }
    auto dialog = picker(screens(1), {}, windowMode);
    bool shown = false;
    DialogBase::setModalHook([&shown](QDialog *run) {
        shown = true;
        run->reject();
    });
    QCOMPARE(dialog->exec(), 0);
    QVERIFY(!dialog->isVisible());
    QCoreApplication::processEvents(); // a hook would run on a zero timer
    QVERIFY(!shown);
    if (window)
        QCOMPARE(window->shownDialog(), &other);
}

void tst_ScreenshareDialog::emptyListsConfirmWithoutARecord()
{
    MainWindow mainWindow;
    auto dialog = picker({}, {});
    QVERIFY(dialog->findChildren<ScreenshareThumbnaiButton *>().isEmpty());
    DialogBase::setModalHook([](QDialog *shown) {
        click(shown->findChild<QToolButton *>("screenshareStartButton"));
    });
    QCOMPARE(dialog->exec(), 1);
    QCOMPARE(dialog->getCurrentScreenShareCaptureSourceInfo(), nullptr);
    dialog->updateThumbnailStatus(nullptr);
    QCOMPARE(dialog->getCurrentScreenShareCaptureSourceInfo(), nullptr);
}

void tst_ScreenshareDialog::computerSoundOption_data()
{
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("on");

    QTest::newRow("offered, off") << true << false;
    QTest::newRow("offered, on") << true << true;
    QTest::newRow("not offered, on") << false << true;
    QTest::newRow("not offered, off") << false << false;
}

void tst_ScreenshareDialog::computerSoundOption()
{
    QFETCH(bool, offered);
    QFETCH(bool, on);
    auto dialog = picker(screens(1), {}, true, ScreenShareCaptureSourceTypeNone, {}, offered, on);
    dialog->show();
    auto *check = dialog->findChild<QCheckBox *>("screenshareComputerSound");
    QCOMPARE(check->isVisible(), offered);
    QCOMPARE(dialog->findChild<QLabel *>("screenshareHelp")->isVisible(), offered);
    QCOMPARE(check->text(), QStringLiteral("Turn on computer voice at the same time"));
    QCOMPARE(dialog->getPCVoice(), on);
    if (!offered)
        return;
    click(check);
    QCOMPARE(dialog->getPCVoice(), !on);
}

void tst_ScreenshareDialog::dragsOnlyInWindowMode_data()
{
    QTest::addColumn<bool>("windowMode");

    QTest::newRow("window mode") << true;
    QTest::newRow("full screen") << false;
}

void tst_ScreenshareDialog::dragsOnlyInWindowMode()
{
    QFETCH(bool, windowMode);
    setPrimaryScreenSizeOverride(QSize(683, 384)); // a picker that fits the test screen
    auto dialog = picker(screens(1), {}, windowMode);
    dialog->move(10, 10);
    dialog->show();
    const QPoint start = dialog->pos();
    // The panel takes no press of its own: the picker under it moves.
    QWidget *title = dialog->findChild<QLabel *>("screenshareTitle");
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(5, 5));
    sendMouse(dialog.get(), QEvent::MouseMove, title->mapTo(dialog.get(), QPoint(35, 25)));
    sendMouse(dialog.get(), QEvent::MouseButtonRelease, title->mapTo(dialog.get(), QPoint(35, 25)));
    QCOMPARE(dialog->pos(), windowMode ? start + QPoint(30, 20) : start);
    // Released: moves no longer drag.
    sendMouse(dialog.get(), QEvent::MouseMove, QPoint(100, 100));
    QCOMPARE(dialog->pos(), windowMode ? start + QPoint(30, 20) : start);
}

QTEST_MAIN(tst_ScreenshareDialog)
#include "tst_screensharedialog.moc"
