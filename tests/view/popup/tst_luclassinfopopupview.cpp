#include "uisupport.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "view/popup/luclassinfopopupview.h"

#include <QLabel>
#include <QPointer>
#include <QtTest>

#include <memory>

/*
 * The class-time pop-up: its line with and without a class, its size and its
 * place under the course information.
 */
class tst_LUClassInfoPopupView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsTheClassTime_data();
    void showsTheClassTime();
};

void tst_LUClassInfoPopupView::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_LUClassInfoPopupView::showsTheClassTime_data()
{
    QTest::addColumn<bool>("withClass");
    QTest::addColumn<QString>("line");
    QTest::newRow("a class") << true << "Time: 2026.3.2 19:00-19:45";
    QTest::newRow("no class, the placeholder right after the label")
            << false << "Time:0000 00 00 00:00-00:00";
}

void tst_LUClassInfoPopupView::showsTheClassTime()
{
    QFETCH(bool, withClass);
    QFETCH(QString, line);
    ClientContext context;
    ClientContext::clientContext = &context;
    if (withClass) {
        context.currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1"})"));
        context.currentClass->setParent(&context);
        context.currentClass->startTime = QDateTime(QDate(2026, 3, 2), QTime(19, 0));
        context.currentClass->endTime = QDateTime(QDate(2026, 3, 2), QTime(19, 45));
    }
    QWidget window;
    window.resize(600, 400);
    auto *anchor = new QWidget(&window);
    anchor->setGeometry(100, 5, 120, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<LUClassInfoPopupView> popup = new LUClassInfoPopupView(&window);
    popup->setup();

    popup->show(anchor);

    const QLabel *label = popup->findChild<QLabel *>();
    QCOMPARE(label->text(), line);
    QCOMPARE(popup->size(), QSize(label->width() + 16, 37));
    QCOMPARE(popup->geometry().topLeft(), anchor->mapToGlobal(QPoint(0, 30 + 17)));
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(popup.data(), &deactivate);
    QTRY_VERIFY(!popup);
    ClientContext::clientContext = nullptr;
}

QTEST_MAIN(tst_LUClassInfoPopupView)
#include "tst_luclassinfopopupview.moc"
