#include "logcapture.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_dice_web_adapter.h"
#include "view/diceview/dicedisplaydialog.h"
#include "view/mainwindow.h"

#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserMs = 60000;

} // namespace

/*
 * The dice window with its own die page in the real browser: the page names
 * its roll function, rolls to the numbers handed to it, a teacher's click
 * rolls, and the close button's two-step close.
 */
class tst_DiceDisplayDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pageRollsToTheLatestNumber_data();
    void pageRollsToTheLatestNumber();
    void clicksRollOnlyForTheTeacher_data();
    void clicksRollOnlyForTheTeacher();
    void closeButtonClosesOnce();

private:
    // A shown window for a user of the role; its page has named its function.
    DiceDisplayDialog *open(const QString &role);
    QVariant inPage(const QString &expression);

    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    QPointer<DiceDisplayDialog> m_dialog;
};

void tst_DiceDisplayDialog::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    // The page file goes into the application's data folder.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DataLocation)));
    m_mainWindow = std::make_unique<MainWindow>();
}

void tst_DiceDisplayDialog::cleanupTestCase()
{
    m_mainWindow.reset();
}

void tst_DiceDisplayDialog::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1"})"));
}

void tst_DiceDisplayDialog::cleanup()
{
    if (m_dialog)
        m_dialog->closeFrame();
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kBrowserMs);
    ClientContext::clientContext = nullptr;
    m_context->clearCurentClass();
    m_context.reset();
    m_user.reset();
}

DiceDisplayDialog *tst_DiceDisplayDialog::open(const QString &role)
{
    m_user = std::make_unique<User>("2001", "Sam", QString(), role, "t", QString(), QString());
    m_context->currentUser = m_user.get();
    auto *dialog = new DiceDisplayDialog(nullptr);
    m_dialog = dialog;
    dialog->setHasCloseButton(m_user->isTeacher());
    dialog->setFrameSize(DiceDisplayDialog::frameWidth, DiceDisplayDialog::frameHeight);
    dialog->setupView();
    dialog->showFrame();
    return dialog;
}

QVariant tst_DiceDisplayDialog::inPage(const QString &expression)
{
    return evalInPage(m_dialog->webAdapter(), expression);
}

void tst_DiceDisplayDialog::pageRollsToTheLatestNumber_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("cursor");

    QTest::newRow("teacher's page") << "teacher"
                                    << "pointer";
    QTest::newRow("student's page") << "student"
                                    << "auto";
}

void tst_DiceDisplayDialog::pageRollsToTheLatestNumber()
{
    QFETCH(QString, role);
    QFETCH(QString, cursor);

    LogCapture log;
    DiceDisplayDialog *dialog = open(role);
    QCOMPARE(dialog->webView()->size(), QSize(278, 273));
    // Numbers before the page is ready: only the latest is played.
    dialog->showDiceAnimation(3);
    dialog->showDiceAnimation(4);
    QTRY_COMPARE_WITH_TIMEOUT(
            dialog->webAdapter()->callbackName(), QStringLiteral("random"), kBrowserMs);
    QTRY_COMPARE_WITH_TIMEOUT(
            inPage(QStringLiteral("document.getElementById('die').dataset.face")).toString(),
            QStringLiteral("4"),
            kBrowserMs);
    QCOMPARE(log.count("eval js: random("), 1);
    QCOMPARE(dialog->currentNumber(), 4);
    QCOMPARE(inPage(QStringLiteral("getComputedStyle(document.getElementById('die')).cursor"))
                     .toString(),
             cursor);

    dialog->showDiceAnimation(6);
    QTRY_COMPARE_WITH_TIMEOUT(
            inPage(QStringLiteral("document.getElementById('die').dataset.face")).toString(),
            QStringLiteral("6"),
            kBrowserMs);
}

void tst_DiceDisplayDialog::clicksRollOnlyForTheTeacher_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("rolls");

    QTest::newRow("teacher") << "teacher" << true;
    QTest::newRow("student") << "student" << false;
}

void tst_DiceDisplayDialog::clicksRollOnlyForTheTeacher()
{
    QFETCH(QString, role);
    QFETCH(bool, rolls);

    DiceDisplayDialog *dialog = open(role);
    QTRY_COMPARE_WITH_TIMEOUT(
            dialog->webAdapter()->callbackName(), QStringLiteral("random"), kBrowserMs);
    QSignalSpy numbers(dialog, &DiceDisplayDialog::signal_numberChanged);
    QSignalSpy clicks(dialog->webAdapter(), &CefDiceWebAdapter::signal_userClick);
    const QString click = QStringLiteral("document.getElementById('die').click(), true");

    // At rest: a new number, which the page rolls to.
    QVERIFY(inPage(click).toBool());
    if (!rolls) {
        QTRY_COMPARE_WITH_TIMEOUT(clicks.count(), 1, kBrowserMs);
        // The click's queued roll has had its turn.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(numbers.count(), 0);
        QCOMPARE(dialog->currentNumber(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(numbers.count(), 1, kBrowserMs);
    const int number = numbers.constFirst().value(0).toInt();
    QVERIFY(number >= 1 && number <= 6);
    QTRY_VERIFY_WITH_TIMEOUT(inPage(QStringLiteral("isRolling()")).toBool(), kBrowserMs);

    // While it rolls: the same number again.
    QVERIFY(inPage(click).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(numbers.count(), 2, kBrowserMs);
    QCOMPARE(numbers.constLast().value(0).toInt(), number);
}

void tst_DiceDisplayDialog::closeButtonClosesOnce()
{
    DiceDisplayDialog *dialog = open(QStringLiteral("teacher"));
    QSignalSpy closed(dialog, &DiceDisplayDialog::signal_diceClose);
    QVERIFY(dialog->closeButton() && dialog->closeButton()->isVisible());
    dialog->closeButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kBrowserMs);
    QCOMPARE(closed.count(), 1);
}

QTEST_MAIN(tst_DiceDisplayDialog)
#include "tst_dicedisplaydialog.moc"
