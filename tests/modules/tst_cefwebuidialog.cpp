#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "modules/common-ui/cefwebuidialog.h"
#include "modules/large_group_class/groupmanager.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "view/mainwindow.h"
#include "webpagesupport.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;
const char kPage[] = "<!DOCTYPE html><html><body><p>group page</p></body></html>";
const QString kHostKey = QStringLiteral("groupUrl");

} // namespace

// The web dialog over the class room, in the real browser, with its pages
// served from the loopback.
class tst_CefWebUIDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void groupPageDrivesTheClass();
    void groupFunctionsNeedATeacher();
    void leavingTheRoomClosesOnce();
    void closeButtonClosesOnce();
    void helpContentsReachTheHub();
    void webDebugRunsModalDialogsModeless();
    void reloadSwitchesLine_data();
    void reloadSwitchesLine();

private:
    // A dialog showing the fixture page, loaded.
    CefWebUIDialog *openDialog(bool groupControl, bool modal = false);
    CefWebAdapter *adapterOf(CefWebUIDialog *dialog) const
    {
        return qobject_cast<CefWebAdapter *>(dialog->webAdapter());
    }
    QVariant call(CefWebUIDialog *dialog, const QString &expression)
    {
        return evalInPage(adapterOf(dialog), expression);
    }
    // Closes the dialog and waits until it is gone.
    void dispose(CefWebUIDialog *dialog);
    User *user(const QString &id, const QString &type);

    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<ClientContext> m_context;
    std::vector<std::unique_ptr<User>> m_users;
    HttpServer m_server;
};

void tst_CefWebUIDialog::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    m_mainWindow = std::make_unique<MainWindow>();
    QVERIFY(m_server.listen());
    m_server.route(QStringLiteral("/group"), 200, kPage, "text/html");
}

void tst_CefWebUIDialog::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1"})"));
    m_context->currentUser = user(QStringLiteral("t1"), QStringLiteral("teacher"));
    m_server.clearRequests();
    GroupManager::instance()->reset();
}

void tst_CefWebUIDialog::cleanup()
{
    DialogBase::setModalHook({});
    GroupManager::instance()->reset();
    HostUrlCenter::instance()->changeLineManually(kHostKey, false);
    ClientContext::clientContext = nullptr;
    m_context->clearCurentClass();
    m_context.reset();
    m_users.clear();
}

User *tst_CefWebUIDialog::user(const QString &id, const QString &type)
{
    m_users.push_back(std::make_unique<User>(
            id, QStringLiteral("name ") + id, QString(), type, QString(), QString(), QString()));
    return m_users.back().get();
}

CefWebUIDialog *tst_CefWebUIDialog::openDialog(bool groupControl, bool modal)
{
    auto *dialog = new CefWebUIDialog(nullptr, modal, true, true);
    dialog->setGroupControl(groupControl);
    dialog->setCloseButton(true);
    dialog->resize(480, 360);
    QSignalSpy loaded(dialog->webView(), &CefWebView::loadFinished);
    dialog->run(m_server.url(QStringLiteral("/group")).toString(), QString());
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kBrowserWaitMs);
    }();
    return dialog;
}

void tst_CefWebUIDialog::dispose(CefWebUIDialog *dialog)
{
    QPointer<CefWebUIDialog> gone(dialog);
    dialog->closeDialog();
    QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), kBrowserWaitMs);
}

void tst_CefWebUIDialog::groupPageDrivesTheClass()
{
    GroupManager *groups = GroupManager::instance();
    groups->addUser(QStringLiteral("c1_g1"), QStringLiteral("One"), user("b", "student"));
    groups->addUser(QStringLiteral("c1_g1"), QStringLiteral("One"), user("a", "student"));
    groups->addUser(QStringLiteral("c1_g2"), QStringLiteral("Two"), user("c", "student"));
    QSignalSpy seats(groups, &GroupManager::signal_updateSeat);
    LogCapture log;
    CefWebUIDialog *dialog = openDialog(true);
    const QString bars = QStringLiteral("document.querySelectorAll('#orvane-title-bar').length");

    // The close bar comes once, even when injected again.
    QTRY_COMPARE_WITH_TIMEOUT(call(dialog, bars).toInt(), 1, kBrowserWaitMs);
    dialog->webView()->executeJavaScript(CefWebUIDialog::GetInjectTitleBarHtml());
    QCOMPARE(call(dialog, bars).toInt(), 1);
    QVERIFY(call(dialog, "document.getElementById('title-bar-close-normal').src")
                    .toString()
                    .startsWith(QLatin1String("data:image/png;base64,iVBOR")));
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("closeWebUIButton")));

    // Queries wait for the page to name its group and user.
    QVERIFY(call(dialog, "groupWebAdapter.emMemberList()").isNull());
    QVERIFY(call(dialog, "groupWebAdapter.isAudioMuted()").isNull());

    // A call with the wrong argument count changes nothing.
    call(dialog,
         "groupWebAdapter.setCurrentGroupId('g1'),"
         "groupWebAdapter.setCurrentGroupId('g2', 'extra'), 1");
    QCOMPARE(call(dialog, "groupWebAdapter.emMemberList()").toString(), QStringLiteral("a,b"));
    QCOMPARE(dialog->currentGroupId(), QStringLiteral("g1"));
    QCOMPARE(call(dialog, "groupWebAdapter.emGroupList()").toString(), QStringLiteral("2"));
    QCOMPARE(call(dialog, "groupWebAdapter.isSeatByGroupId()").toString(), QStringLiteral("1"));

    call(dialog, "groupWebAdapter.setCurrentGroupId('g9'), 1");
    QCOMPARE(call(dialog, "groupWebAdapter.emMemberList()").toString(), QString());
    QCOMPARE(call(dialog, "groupWebAdapter.emGroupList()").toString(), QStringLiteral("0"));
    QCOMPARE(call(dialog, "groupWebAdapter.isSeatByGroupId()").toString(), QStringLiteral("0"));

    // A user the devices know nothing of counts as on: opening does nothing,
    // closing toggles once.
    call(dialog,
         "groupWebAdapter.setCurrentUserId('x9'),"
         "groupWebAdapter.mic('x9', true),"
         "groupWebAdapter.mic('x9', false),"
         "groupWebAdapter.camera('x9', true),"
         "groupWebAdapter.updateSeat('g2', true), 1");
    QCOMPARE(call(dialog, "groupWebAdapter.isAudioMuted()").toString(), QStringLiteral("0"));
    QCOMPARE(log.count(QStringLiteral("toggle close mic from webpage,userId=x9")), 1);
    QVERIFY(!log.contains(QStringLiteral("toggle open mic")));
    QVERIFY(!log.contains(QStringLiteral("toggle open Camera")));
    QCOMPARE(seats.count(), 1);
    QCOMPARE(seats.first(), (QVariantList{QStringLiteral("c1_g2"), true}));
    QCOMPARE(call(dialog, "groupWebAdapter.getMembers()").toString(), QString());

    dispose(dialog);
}

void tst_CefWebUIDialog::groupFunctionsNeedATeacher()
{
    GroupManager::instance()->addUser(
            QStringLiteral("c1_g1"), QStringLiteral("One"), user("a", "student"));
    CefWebUIDialog *dialog = openDialog(true);
    call(dialog, "groupWebAdapter.setCurrentGroupId('g1'), 1");
    QCOMPARE(call(dialog, "groupWebAdapter.emMemberList()").toString(), QStringLiteral("a"));

    m_context->currentUser = user(QStringLiteral("s1"), QStringLiteral("student"));
    QSignalSpy seats(GroupManager::instance(), &GroupManager::signal_updateSeat);
    call(dialog,
         "groupWebAdapter.setCurrentGroupId('g2'), groupWebAdapter.updateSeat('g1', true), 1");
    QVERIFY(call(dialog, "groupWebAdapter.emMemberList()").isNull());
    QCOMPARE(dialog->currentGroupId(), QStringLiteral("g1"));
    QCOMPARE(seats.count(), 0);

    m_context->currentUser = user(QStringLiteral("as1"), QStringLiteral("assistant"));
    QCOMPARE(call(dialog, "groupWebAdapter.emGroupList()").toString(), QStringLiteral("1"));
    dispose(dialog);
}

void tst_CefWebUIDialog::leavingTheRoomClosesOnce()
{
    CefWebUIDialog *dialog = openDialog(false);
    QPointer<CefWebUIDialog> gone(dialog);
    QSignalSpy closed(dialog, &CefWebUIDialog::signal_dialogClosed);
    // Pages other than the teacher's group pages get no group functions.
    QCOMPARE(call(dialog, "typeof groupWebAdapter").toString(), QStringLiteral("undefined"));
    QCOMPARE(call(dialog, "typeof webAdapter.getClientType").toString(),
             QStringLiteral("function"));

    Q_EMIT NotificationCenter::instance()->signal_leaveRoom(nullptr, eLeaveFrom(0));

    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), kBrowserWaitMs);
    QCOMPARE(closed.count(), 1);
}

void tst_CefWebUIDialog::closeButtonClosesOnce()
{
    CefWebUIDialog *dialog = openDialog(false);
    QPointer<CefWebUIDialog> gone(dialog);
    QSignalSpy closed(dialog, &CefWebUIDialog::signal_dialogClosed);
    auto *button = dialog->findChild<QToolButton *>(QStringLiteral("closeWebUIButton"));
    QVERIFY(button);
    QCOMPARE(button->geometry().size(), QSize(30, 30));
    QCOMPARE(button->parentWidget()->geometry(), QRect(480 - 38, 8, 30, 30));

    button->click();

    QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), kBrowserWaitMs);
    QCOMPARE(closed.count(), 1);
}

void tst_CefWebUIDialog::helpContentsReachTheHub()
{
    QPointer<CefWebUIDialog> dialog = new CefWebUIDialog(nullptr, false, false, false);
    QSignalSpy help(NotificationCenter::instance(), &NotificationCenter::signal_CallHelpReq);

    dialog->userHelpContents(QStringLiteral(R"({"reason":"no sound"})"));

    QTRY_COMPARE(help.count(), 1);
    QCOMPARE(help.first(), (QVariantList{0, QStringLiteral(R"({"reason":"no sound"})")}));
    delete dialog;
}

void tst_CefWebUIDialog::webDebugRunsModalDialogsModeless()
{
    bool ranModal = false;
    DialogBase::setModalHook([&ranModal](QDialog *dialog) {
        ranModal = true;
        dialog->reject();
    });
    m_context->setParameter(QStringLiteral("enableWebDebug"), QStringLiteral("true"));

    CefWebUIDialog *dialog = openDialog(false, true);

    QVERIFY(!ranModal);
    QVERIFY(dialog->isVisible());
    dispose(dialog);
}

void tst_CefWebUIDialog::reloadSwitchesLine_data()
{
    QTest::addColumn<QString>("hostKey");
    QTest::addColumn<bool>("mainEmpty");
    QTest::addColumn<bool>("toBackup");

    QTest::newRow("both occurrences move") << kHostKey << false << true;
    QTest::newRow("new host empty") << kHostKey << true << false;
    QTest::newRow("no host key") << QString() << false << false;
}

void tst_CefWebUIDialog::reloadSwitchesLine()
{
    QFETCH(QString, hostKey);
    QFETCH(bool, mainEmpty);
    QFETCH(bool, toBackup);
    HttpServer backup;
    QVERIFY(backup.listen());
    backup.route(QStringLiteral("/group"), 200, kPage, "text/html");
    const QString mainHost = m_server.url().toString();
    const QString backupHost = backup.url().toString();
    m_context->setParameter(kHostKey, mainEmpty ? QString() : mainHost);
    // Without a main host the page came from the backup line.
    m_context->setParameter(kHostKey + "backup", mainEmpty ? mainHost : backupHost);
    HostUrlCenter::instance()->changeLineManually(kHostKey, mainEmpty);
    const QString address = QStringLiteral("%1/group?back=%1/x").arg(mainHost);

    auto *dialog = new CefWebUIDialog(nullptr, false, true, false);
    QSignalSpy loaded(dialog->webView(), &CefWebView::loadFinished);
    dialog->run(address, hostKey);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kBrowserWaitMs);
    dialog->reload();

    const QString expected
            = toBackup ? QStringLiteral("%1/group?back=%1/x").arg(backupHost) : address;
    QCOMPARE(dialog->url(), expected);
    HttpServer &reloaded = toBackup ? backup : m_server;
    QTRY_COMPARE_WITH_TIMEOUT(
            reloaded.requests(QStringLiteral("/group")).size(), toBackup ? 1 : 2, kBrowserWaitMs);
    dispose(dialog);
}

QTEST_MAIN(tst_CefWebUIDialog)
#include "tst_cefwebuidialog.moc"
