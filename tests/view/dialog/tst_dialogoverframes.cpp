#include "uisupport.h"
#include "windowmanager.h"

#include "view/common/framebase.h"
#include "view/dialog/confirmdialog.h"
#include "view/mainwindow.h"

#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

const QColor kFrame(0x26, 0x6A, 0x38);
// The primary blue of a dialog's OK.
const QColor kOkButton(0x52, 0x80, 0xFB);

// Beside the OK's text, on its blue.
QPoint okButtonPoint(QDialog *dialog)
{
    auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("okButton"));
    return ok ? ok->mapToGlobal(QPoint(ok->width() - 20, ok->height() / 2)) : QPoint(-1, -1);
}

} // namespace

/*
 * The room's floating frames (tool bars, the large-class frame, the start
 * prompt) are kept above other windows on a real X display with a window
 * manager, and raise themselves whenever the application becomes active. A
 * dialog over the room still shows whole above them: its buttons are what
 * the screen shows where they lie.
 */
class tst_DialogOverFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void dialogShowsAboveAFrameKeptAbove_data();
    void dialogShowsAboveAFrameKeptAbove();

private:
    WindowManager m_windowManager;
};

void tst_DialogOverFrames::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_DialogOverFrames::cleanupTestCase()
{
    m_windowManager.stop();
}

void tst_DialogOverFrames::dialogShowsAboveAFrameKeptAbove_data()
{
    QTest::addColumn<bool>("modal");
    QTest::newRow("modal") << true;
    QTest::newRow("not modal") << false;
}

void tst_DialogOverFrames::dialogShowsAboveAFrameKeptAbove()
{
    QFETCH(bool, modal);
    auto mainWindow = std::make_unique<MainWindow>();
    mainWindow->setGeometry(100, 100, 1200, 700);
    mainWindow->show();
    QVERIFY(WindowManager::waitForExposed(mainWindow.get()));

    // A frame of the room, as they are made: a tool window of the main
    // window's, at the frames' level, which keeps it above; of one colour
    // over the middle of the room, where the dialog comes.
    auto *frame = new FrameBase(mainWindow.get());
    frame->SetTrackVisible(true, false);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setStyleSheet(QStringLiteral("#frame { background-color: %1; }").arg(kFrame.name()));
    const QRect middle = mainWindow->geometry().adjusted(200, 150, -200, -150);
    frame->show();
    QVERIFY(WindowManager::waitForExposed(frame));
    frame->setGeometry(middle);
    QVERIFY(onscreen::shows(middle.center(), kFrame));

    // The user works in the room, so the window manager lets its windows
    // come to the front.
    const QPoint roomCorner = mainWindow->geometry().topLeft() + QPoint(50, 50);
    QVERIFY(WindowManager::xdotool({"mousemove",
                                    QString::number(roomCorner.x()),
                                    QString::number(roomCorner.y()),
                                    "click",
                                    "1"}));
    QTRY_VERIFY(mainWindow->isActiveWindow());

    bool shownOnTop = false;
    bool stillOnTopAfterTheFrameRose = false;
    DialogAnswerer answerer([&](QDialog *dialog) {
        shownOnTop = onscreen::shows(okButtonPoint(dialog), kOkButton);
        // The frame's own raise when the application becomes active.
        frame->UpdateAttribute(true);
        stillOnTopAfterTheFrameRose = onscreen::shows(okButtonPoint(dialog), kOkButton);
        DialogAnswerer::pressButton(QStringLiteral("okButton"))(dialog);
    });
    auto *dialog = ConfirmDialog::createInst(mainWindow.get(), ConfirmDlg_OkCancel, modal, {}, {});
    dialog->setText(QStringLiteral("Start class?"));
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QCOMPARE(answerer.count(), 1);
    QVERIFY(shownOnTop);
    QVERIFY(stillOnTopAfterTheFrameRose);
    delete dialog;
}

QTEST_MAIN(tst_DialogOverFrames)
#include "tst_dialogoverframes.moc"
