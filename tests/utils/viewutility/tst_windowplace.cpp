#include "windowmanager.h"

#include "utils/viewutility/windowplace.h"

#include <QDialog>
#include <QGuiApplication>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

const int kWaitMs = 30000;
const QPoint kAsked(500, 300);

std::unique_ptr<QWidget> makeWindow(const QString &kind)
{
    std::unique_ptr<QWidget> window;
    if (kind == "dialog")
        window = std::make_unique<QDialog>();
    else if (kind == "frameless tool")
        window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    else
        window = std::make_unique<QWidget>();
    window->resize(300, 200);
    window->move(kAsked);
    return window;
}

} // namespace

/*
 * Top-level windows on a real display with a window manager: Qt's idea of a
 * window's place follows the place the window system shows it at.
 */
class tst_WindowPlace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void aLateNoticeOfThePlaceIsCorrected_data();
    void aLateNoticeOfThePlaceIsCorrected();
    void aPlaceAskedForAndNotYetAnsweredStands();

private:
    WindowManager m_windowManager;
};

void tst_WindowPlace::initTestCase()
{
    QVERIFY2(m_windowManager.start(), qPrintable(m_windowManager.errorString()));
    windowplace::followWindowSystem(QCoreApplication::instance());
}

void tst_WindowPlace::cleanupTestCase()
{
    m_windowManager.stop();
}

void tst_WindowPlace::aLateNoticeOfThePlaceIsCorrected_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a framed window") << "framed";
    QTest::newRow("a dialog") << "dialog";
    QTest::newRow("a frameless tool window") << "frameless tool";
}

// What a window manager's take-over can leave a window with on a loaded
// machine: a notice of the frame's first place read late, then the map.
void tst_WindowPlace::aLateNoticeOfThePlaceIsCorrected()
{
    QFETCH(QString, kind);
    const std::unique_ptr<QWidget> window = makeWindow(kind);
    window->show();
    QVERIFY(WindowManager::waitForExposed(window.get(), kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(window->pos(), kAsked, kWaitMs);
    const QPoint shown = WindowManager::placeOnScreen(window.get());

    WindowNotices notices;
    window->windowHandle()->installEventFilter(&notices);
    WindowManager::tellLatePlace(window.get(), QPoint(0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(notices.moves > 0 && notices.exposes > 0, kWaitMs);

    QTRY_COMPARE_WITH_TIMEOUT(window->pos(), kAsked, kWaitMs);
    QCOMPARE(WindowManager::placeOnScreen(window.get()), shown);
}

// The program moves a shown window and the window is drawn again before the
// window manager answered: the window goes where it was asked to, not back.
void tst_WindowPlace::aPlaceAskedForAndNotYetAnsweredStands()
{
    const std::unique_ptr<QWidget> window = makeWindow("framed");
    window->show();
    QVERIFY(WindowManager::waitForExposed(window.get(), kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(window->pos(), kAsked, kWaitMs);
    const QPoint shown = WindowManager::placeOnScreen(window.get());
    const QPoint step(200, 100);

    WindowNotices notices;
    window->windowHandle()->installEventFilter(&notices);
    m_windowManager.pause();
    window->move(kAsked + step);
    WindowManager::tellExposed(window.get());
    QTRY_VERIFY_WITH_TIMEOUT(notices.exposes > 0, kWaitMs);
    m_windowManager.resume();

    QTRY_COMPARE_WITH_TIMEOUT(WindowManager::placeOnScreen(window.get()), shown + step, kWaitMs);
    QCOMPARE(window->pos(), kAsked + step);
}

QTEST_MAIN(tst_WindowPlace)
#include "tst_windowplace.moc"
