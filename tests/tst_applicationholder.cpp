#include "applicationeventfilter.h"
#include "applicationholder.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcutEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

class tst_ApplicationHolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void oneQuitEndsTheLoop();
    void nestedExecNeedsASecondQuit();
    void shortcutOnPushButtonClicks_data();
    void shortcutOnPushButtonClicks();
    void finalizeRemovesTheFilterOnce();
    void applicationNamesItsDesktopEntryAndIcon();
};

void tst_ApplicationHolder::init()
{
    ApplicationHolder::exeCount = 0;
    ApplicationHolder::inEventLoop = false;
}

void tst_ApplicationHolder::oneQuitEndsTheLoop()
{
    QTimer::singleShot(0, qApp, [] { ApplicationHolder::quit(); });
    ApplicationHolder::exec();
    QVERIFY(!ApplicationHolder::inEventLoop);
    QCOMPARE(ApplicationHolder::exeCount, -1);
}

void tst_ApplicationHolder::nestedExecNeedsASecondQuit()
{
    bool runningAfterFirstQuit = false;
    QTimer::singleShot(0, qApp, [] {
        ApplicationHolder::exec(); // the loop runs already: one more request
        ApplicationHolder::quit();
    });
    QTimer::singleShot(0, qApp, [&] {
        runningAfterFirstQuit = ApplicationHolder::inEventLoop;
        ApplicationHolder::quit();
    });
    ApplicationHolder::exec();
    QVERIFY(runningAfterFirstQuit);
    QCOMPARE(ApplicationHolder::exeCount, -1);
}

void tst_ApplicationHolder::shortcutOnPushButtonClicks_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("eventType");
    QTest::addColumn<int>("clicks");

    QTest::newRow("shortcut-push-button") << "push" << int(QEvent::Shortcut) << 1;
    QTest::newRow("shortcut-tool-button") << "tool" << int(QEvent::Shortcut) << 0;
    QTest::newRow("key-press-push-button") << "push" << int(QEvent::KeyPress) << 0;
}

void tst_ApplicationHolder::shortcutOnPushButtonClicks()
{
    QFETCH(QString, target);
    QFETCH(int, eventType);

    QWidget window;
    auto *push = new QPushButton(QStringLiteral("&Go"), &window);
    auto *tool = new QToolButton(&window);
    QAbstractButton *button
            = target == QLatin1String("push") ? static_cast<QAbstractButton *>(push) : tool;
    QSignalSpy clicks(button, &QAbstractButton::clicked);

    QShortcutEvent shortcut(QKeySequence(QStringLiteral("Alt+G")), 1);
    QKeyEvent keyPress(QEvent::KeyPress, Qt::Key_G, Qt::AltModifier);
    QEvent *event = eventType == QEvent::Shortcut ? static_cast<QEvent *>(&shortcut) : &keyPress;
    QCoreApplication::sendEvent(button, event);

    // The filter clicks at once; the button's own handling clicks later.
    QTEST(int(clicks.count()), "clicks");
    if (!clicks.isEmpty())
        QCOMPARE(clicks.first().first().toBool(), false);
}

void tst_ApplicationHolder::finalizeRemovesTheFilterOnce()
{
    QVERIFY(ApplicationHolder::eventFilter);
    ApplicationHolder::finalize();
    QVERIFY(!ApplicationHolder::eventFilter);
    ApplicationHolder::finalize();

    QPushButton button;
    QSignalSpy clicks(&button, &QPushButton::clicked);
    QShortcutEvent shortcut(QKeySequence(QStringLiteral("Alt+G")), 1);
    QCoreApplication::sendEvent(&button, &shortcut);
    QCOMPARE(clicks.count(), 0);
}

void tst_ApplicationHolder::applicationNamesItsDesktopEntryAndIcon()
{
    // The entry that the installation puts under share/applications.
    const QString entry = qEnvironmentVariable("CLASSDESK_SOURCE_DIR") + "/resources/linux/"
                          + QGuiApplication::desktopFileName() + ".desktop";
    QVERIFY2(QFileInfo::exists(entry), qPrintable(entry));

    // The window icon is the installed SVG, drawn at any size.
    const QImage icon = QGuiApplication::windowIcon().pixmap(64, 64).toImage();
    QCOMPARE(icon.size(), QSize(64, 64));
    QVERIFY(icon.pixelColor(32, 32).alpha() > 0);
}

int main(int argc, char **argv)
{
    ApplicationHolder::getApplication(argc, argv);
    tst_ApplicationHolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_applicationholder.moc"
