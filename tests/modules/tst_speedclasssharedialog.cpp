#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_client_web_adapter.h"
#include "modules/common-ui/speedclasssharedialog.h"
#include "uisupport.h"
#include "view/mainwindow.h"
#include "webpagesupport.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QPointer>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const int kBrowserWaitMs = 60000;
const char kPage[] = "<!DOCTYPE html><html><body><p>invite your students</p></body></html>";

QString classRecord(bool speedClass, const QString &title)
{
    return QStringLiteral(R"({"id":"c1","command":"cmd 7&x","title":"%1","is_speedClass":"%2"})")
            .arg(title, QLatin1String(speedClass ? "true" : "false"));
}

} // namespace

// The share dialog in the real browser, its page served from the loopback.
class tst_SpeedClassShareDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sharePageOfTheClass_data();
    void sharePageOfTheClass();
    void teacherInvitesStudents();
    void noClassNoDialog();

private:
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    HttpServer m_server;
};

void tst_SpeedClassShareDialog::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    m_mainWindow = std::make_unique<MainWindow>();
    QVERIFY(m_server.listen());
    m_server.route(QStringLiteral("/speedClass/share"), 200, kPage, "text/html");
}

void tst_SpeedClassShareDialog::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("startPageUrl"), m_server.url("/").toString());
    m_user = std::make_unique<User>(QStringLiteral("t1"),
                                    QStringLiteral("Ms Li"),
                                    QString(),
                                    QStringLiteral("teacher"),
                                    QString(),
                                    QString(),
                                    QString());
    m_context->currentUser = m_user.get();
    m_server.clearRequests();
}

void tst_SpeedClassShareDialog::cleanup()
{
    ClientContext::clientContext = nullptr;
    m_context.reset();
    m_user.reset();
}

void tst_SpeedClassShareDialog::sharePageOfTheClass_data()
{
    QTest::addColumn<bool>("speedClass");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QSize>("size");
    QTest::newRow("speed class")
            << true << "https://start/speedClass/share?command=cmd%207%26x&lesson_id=c1"
            << QSize(320, 220);
    QTest::newRow("other class") << false
                                 << "https://start/speedClass/share-web?command=cmd%207%26x"
                                    "&lesson_id=c1&lesson_title=Maths%20%26%20%E6%95%B0%E5%AD%A6"
                                 << QSize(420, 320);
}

void tst_SpeedClassShareDialog::sharePageOfTheClass()
{
    QFETCH(bool, speedClass);
    QFETCH(QString, address);
    QFETCH(QSize, size);
    const ClassEntry entry(classRecord(speedClass, QString::fromUtf8("Maths & 数学")));

    const SpeedClassShareDialog::SharePage page
            = SpeedClassShareDialog::sharePage(QStringLiteral("https://start/"), entry);

    QCOMPARE(page.address, address);
    QCOMPARE(page.size, size);
}

void tst_SpeedClassShareDialog::teacherInvitesStudents()
{
    m_context->currentClass = new ClassEntry(classRecord(true, QStringLiteral("Maths")));
    m_context->currentClass->setParent(m_context.get());
    LogCapture log;

    QPointer<SpeedClassShareDialog> dialog = SpeedClassShareDialog::inviteStudents(nullptr);

    QVERIFY(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(
            m_server.requests(QStringLiteral("/speedClass/share")).size(), 1, kBrowserWaitMs);
    const HttpServer::Request request
            = m_server.requests(QStringLiteral("/speedClass/share")).first();
    QCOMPARE(request.query.queryItemValue(QStringLiteral("command"), QUrl::FullyDecoded),
             QStringLiteral("cmd 7&x"));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("lesson_id")), QStringLiteral("c1"));
    // The command stands in for a token: it is never logged.
    QVERIFY(!log.contains(QStringLiteral("cmd%207")));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->size(), QSize(320, 220));
    QCOMPARE(dialog->windowFlags()
                     & (Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
             Qt::Dialog | Qt::FramelessWindowHint);
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("closeWebUIButton")));

    // The page gets the start page adapter and the group functions.
    auto *adapter = qobject_cast<CefClientWebAdapter *>(dialog->webAdapter());
    QVERIFY(adapter);
    QTRY_COMPARE_WITH_TIMEOUT(
            evalInPage(adapter, "typeof webAdapter.joinClassRoomWithCallback").toString(),
            QStringLiteral("function"),
            kBrowserWaitMs);
    QCOMPARE(evalInPage(adapter, "typeof webAdapter.getClientType").toString(),
             QStringLiteral("function"));
    evalInPage(adapter, "groupWebAdapter.setCurrentGroupId('g1'), 1");
    QCOMPARE(evalInPage(adapter, "groupWebAdapter.emGroupList()").toString(), QStringLiteral("0"));

    // For anyone but a teacher or an assistant the group functions do nothing.
    m_user->type = QStringLiteral("student");
    evalInPage(adapter, "groupWebAdapter.setCurrentGroupId('g2'), 1");
    QVERIFY(evalInPage(adapter, "groupWebAdapter.emGroupList()").isNull());
    QCOMPARE(dialog->currentGroupId(), QStringLiteral("g1"));

    dialog->closeDialog();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kBrowserWaitMs);
}

void tst_SpeedClassShareDialog::noClassNoDialog()
{
    LogCapture log;
    QVERIFY(!SpeedClassShareDialog::inviteStudents(nullptr));
    QVERIFY(log.contains(QStringLiteral("classEntry is NULL")));
    QVERIFY(m_server.requests().isEmpty());
}

QTEST_MAIN(tst_SpeedClassShareDialog)
#include "tst_speedclasssharedialog.moc"
