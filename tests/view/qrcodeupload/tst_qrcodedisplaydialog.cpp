#include "uisupport.h"
#include "webpagesupport.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_qrcode_web_adapter.h"
#include "notificationcenter.h"
#include "view/mainwindow.h"
#include "view/qrcodeupload/qrcodedisplaydialog.h"

#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const char kToken[] = "qr-page-token";
const QByteArray kPage = "<!DOCTYPE html><html><body>scan me</body></html>";
const int kBrowserMs = 60000;

} // namespace

/*
 * The QR-code dialog with its page in the real browser, served from the
 * loopback: when it shows, what the page learns, when it closes by itself,
 * and the retry page of a page that does not come.
 */
class tst_QRCodeDisplayDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pageLearnsWhoAsks_data();
    void pageLearnsWhoAsks();
    void pageLanguage_data();
    void pageLanguage();
    void nothingShown_data();
    void nothingShown();
    void closesOnItsOwnUploadOnly();
    void pageMayCloseTheDialog();
    void slowPageOffersRetry();

private:
    // A dialog that loaded the page for provider.
    QRCodeDisplayDialog *open(const QString &provider);

    HttpServer m_server;
    QTcpServer m_slowServer;
    int m_slowRequests = 0;
    QByteArray m_slowRequestLine;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    QList<QPointer<QRCodeDisplayDialog>> m_dialogs;
};

void tst_QRCodeDisplayDialog::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_server.listen());
    m_server.route(QStringLiteral("/qr"), 200, kPage, "text/html");
    QVERIFY(m_slowServer.listen(QHostAddress::LocalHost));
    // The page starts and never ends.
    connect(&m_slowServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_slowServer.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                ++m_slowRequests;
                m_slowRequestLine = socket->readAll().split('\r').value(0);
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                              "Content-Length: 100000\r\n\r\n<html><body>half");
            });
        }
    });
    m_mainWindow = std::make_unique<MainWindow>();
}

void tst_QRCodeDisplayDialog::cleanupTestCase()
{
    m_mainWindow.reset();
}

void tst_QRCodeDisplayDialog::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("picQRCodeUrl"),
                            m_server.url(QStringLiteral("/qr")).toString());
    m_context->setParameter(QStringLiteral("language"), QStringLiteral("en"));
    m_user = std::make_unique<User>(
            "2001", "Sam", QString(), "student", kToken, QString(), QString());
    m_context->currentUser = m_user.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1"})"));
    m_server.clearRequests();
}

void tst_QRCodeDisplayDialog::cleanup()
{
    for (const QPointer<QRCodeDisplayDialog> &dialog : qAsConst(m_dialogs)) {
        if (dialog)
            dialog->closeFrame();
    }
    for (const QPointer<QRCodeDisplayDialog> &dialog : qAsConst(m_dialogs))
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, kBrowserMs);
    m_dialogs.clear();
    ClientContext::clientContext = nullptr;
    m_context->clearCurentClass();
    m_context.reset();
    m_user.reset();
}

QRCodeDisplayDialog *tst_QRCodeDisplayDialog::open(const QString &provider)
{
    auto *dialog = new QRCodeDisplayDialog(nullptr);
    m_dialogs << dialog;
    dialog->loadPage(provider);
    return dialog;
}

void tst_QRCodeDisplayDialog::pageLearnsWhoAsks_data()
{
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<QString>("token");

    // The page the configuration names gets the token.
    QTest::newRow("configured page") << false << kToken;
    // A page the configured address sends on to another host does not.
    QTest::newRow("sent elsewhere") << true << "";
}

void tst_QRCodeDisplayDialog::pageLearnsWhoAsks()
{
    QFETCH(bool, elsewhere);
    QFETCH(QString, token);

    HttpServer other;
    QVERIFY(other.listen());
    other.route(QStringLiteral("/qr"), 200, kPage, "text/html");
    if (elsewhere) {
        m_server.redirect(QStringLiteral("/away"), other.url(QStringLiteral("/qr")).toString());
        m_context->setParameter(QStringLiteral("picQRCodeUrl"),
                                m_server.url(QStringLiteral("/away")).toString());
    }
    QRCodeDisplayDialog *dialog = open(QStringLiteral("im"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->size(), QSize(230, 298));
    QSignalSpy loaded(dialog->webAdapter(), &CefWebAdapter::signal_loadSuccess);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kBrowserMs);

    const QString answer
            = evalInPage(dialog->webAdapter(), QStringLiteral("webAdapter.requestCodeInfo()"))
                      .toString();
    const QJsonObject info
            = QJsonDocument::fromJson(QByteArray::fromBase64(answer.toLatin1())).object();
    QCOMPARE(info.value("provider").toString(), QStringLiteral("im"));
    QCOMPARE(info.value("userid").toString(), QStringLiteral("2001"));
    QCOMPARE(info.value("lessonid").toString(), QStringLiteral("c1"));
    QCOMPARE(info.value("token").toString(), token);
    QCOMPARE(other.requests(QStringLiteral("/qr")).size(), elsewhere ? 1 : 0);
}

void tst_QRCodeDisplayDialog::pageLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lang");

    QTest::newRow("english") << "en"
                             << "en";
    QTest::newRow("chinese") << "ch"
                             << "zh";
    QTest::newRow("any other") << "fr"
                               << "zh";
}

void tst_QRCodeDisplayDialog::pageLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, lang);

    m_context->setParameter(QStringLiteral("language"), language);
    QRCodeDisplayDialog *dialog = open(QStringLiteral("exercises"));
    QCOMPARE(dialog->pageUrl(), m_server.url(QStringLiteral("/qr")).toString() + "?lang=" + lang);
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests(QStringLiteral("/qr")).isEmpty(), kBrowserMs);
    QCOMPARE(m_server.requests(QStringLiteral("/qr")).first().query.queryItemValue("lang"), lang);
}

void tst_QRCodeDisplayDialog::nothingShown_data()
{
    QTest::addColumn<bool>("url");
    QTest::addColumn<bool>("user");
    QTest::addColumn<bool>("entry");

    QTest::newRow("no page address") << false << true << true;
    QTest::newRow("no class") << true << true << false;
    QTest::newRow("no user") << true << false << true;
}

void tst_QRCodeDisplayDialog::nothingShown()
{
    QFETCH(bool, url);
    QFETCH(bool, user);
    QFETCH(bool, entry);

    if (!url)
        m_context->setParameter(QStringLiteral("picQRCodeUrl"), QString());
    if (!user)
        m_context->currentUser = nullptr;
    if (!entry) {
        delete m_context->currentClass;
        m_context->currentClass = nullptr;
    }
    QPointer<QRCodeDisplayDialog> dialog = open(QStringLiteral("im"));
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->webView());
    // Closing one that never showed deletes it all the same.
    dialog->closeFrame();
    QTRY_VERIFY(!dialog);
}

void tst_QRCodeDisplayDialog::closesOnItsOwnUploadOnly()
{
    QPointer<QRCodeDisplayDialog> dialog = open(QStringLiteral("im"));
    NotificationCenter *hub = NotificationCenter::instance();
    // An exercise's upload while the chat's dialog is open.
    emit hub->signal_scanUploadSuccess(QStringLiteral("exercises"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(dialog && dialog->isVisible());

    emit hub->signal_scanUploadSuccess(QStringLiteral("im"));
    // The close waits for the browser view, then the dialog goes.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kBrowserMs);
}

void tst_QRCodeDisplayDialog::pageMayCloseTheDialog()
{
    QPointer<QRCodeDisplayDialog> dialog = open(QStringLiteral("im"));
    QSignalSpy loaded(dialog->webAdapter(), &CefWebAdapter::signal_loadSuccess);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kBrowserMs);
    dialog->webView()->executeJavaScript(QStringLiteral("webAdapter.closeWindow()"));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kBrowserMs);
}

void tst_QRCodeDisplayDialog::slowPageOffersRetry()
{
    m_context->setParameter(
            QStringLiteral("picQRCodeUrl"),
            QStringLiteral("http://127.0.0.1:%1/slow").arg(m_slowServer.serverPort()));
    QRCodeDisplayDialog *dialog = open(QStringLiteral("im"));
    CefQRCodeWebadapter *adapter = dialog->webAdapter();
    QCOMPARE(adapter->loadTimeOutMs(), 5000);
    QSignalSpy failed(adapter, &CefWebAdapter::signal_loadFailed);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kBrowserMs);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->webView()->url().startsWith(QLatin1String("data:text/html")),
                             kBrowserMs);
    const auto display = [adapter](const char *id) {
        return evalInPage(adapter,
                          QStringLiteral("getComputedStyle(document.getElementById('%1')).display")
                                  .arg(QLatin1String(id)))
                .toString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(display("retry"), QStringLiteral("inline-block"), kBrowserMs);
    QCOMPARE(display("close"), QStringLiteral("none"));

    // Retry asks for the page again.
    const int asked = m_slowRequests;
    dialog->webView()->executeJavaScript(
            QStringLiteral("document.getElementById('retry').click()"));
    QTRY_VERIFY_WITH_TIMEOUT(m_slowRequests > asked, kBrowserMs);
    QCOMPARE(m_slowRequestLine, QByteArray("GET /slow?lang=en HTTP/1.1"));
}

QTEST_MAIN(tst_QRCodeDisplayDialog)
#include "tst_qrcodedisplaydialog.moc"
