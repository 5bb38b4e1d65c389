#include "httpserver.h"
#include "logcapture.h"
#include "reportrecorder.h"
#include "webpagesupport.h"

#include "clientcontext.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_cloud_box_web_adapter.h"
#include "notificationcenter.h"

#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kBrowserWaitMs = 60000;
const QString kUploadReport = QStringLiteral("ReportOnlineDocInfo::reportUploadDocResult");
const char kPage[] = "<!DOCTYPE html><html><body><p>cloud box</p></body></html>";

QList<QVariantList> heard(const QSignalSpy &spy)
{
    return spy;
}

} // namespace

/*
 * The cloud box's page object: what it makes of the documents the page
 * opens and the uploads it reports, alone and with the page in the real
 * browser.
 */
class tst_CefCloudboxWebAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void uploadResults_data();
    void uploadResults();
    void openRequests_data();
    void openRequests();
    void pageOpensAndUploadsThroughTheHub();

private:
    void signIn(const QString &type);

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
};

void tst_CefCloudboxWebAdapter::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
}

void tst_CefCloudboxWebAdapter::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
}

void tst_CefCloudboxWebAdapter::cleanup()
{
    ClientContext::clientContext = nullptr;
    m_context.reset();
    m_user.reset();
}

void tst_CefCloudboxWebAdapter::signIn(const QString &type)
{
    m_user = std::make_unique<User>(QStringLiteral("u1"),
                                    QStringLiteral("Una"),
                                    QString(),
                                    type,
                                    QString(),
                                    QString(),
                                    QString());
    m_context->currentUser = m_user.get();
}

void tst_CefCloudboxWebAdapter::uploadResults_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("docType");
    QTest::addColumn<int>("status");

    const QString result
            = QStringLiteral(R"({"docid":"d9","docurl":"https://docs.test/d9","docname":"%1",)"
                             R"("errormsg":"","docGUID":"g-1","status":%2})");
    const auto row = [&](const char *name, const char *fileName, int docType) {
        QTest::newRow(name) << result.arg(QLatin1String(fileName), QStringLiteral("1"))
                            << QString::fromLatin1(fileName) << docType << 1;
    };
    row("PDF in capitals", "Report.PDF", 2);
    row("Word", "plan.DOCX", 12);
    row("old Word", "old.doc", 12);
    row("WPS", "a.wps", 12);
    row("Word template", "form.dot", 12);
    row("newer Word template", "form.dotx", 5);
    row("presentation", "slides.pptx", 5);
    row("no extension", "README", 5);
    row("pdf in the middle", "a.pdf.zip", 5);
    QTest::newRow("no status") << R"({"docname":"a.pdf"})"
                               << "a.pdf" << 2 << 0;
    QTest::newRow("no JSON object") << "[1, 2]" << QString() << 5 << 0;
    QTest::newRow("no JSON") << "upload failed" << QString() << 5 << 0;
}

void tst_CefCloudboxWebAdapter::uploadResults()
{
    QFETCH(QString, json);
    QFETCH(QString, name);
    QFETCH(int, docType);
    QFETCH(int, status);
    RecordingView view;
    CefCloudboxWebAdapter adapter(&view);
    QSignalSpy announced(NotificationCenter::instance(),
                         &NotificationCenter::signal_afterUploadFile);
    ReportRecorder reports;

    adapter.onUploadFileResult(json);

    const QList<QVariantList> reported = reports.arguments(kUploadReport);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.constFirst().value(2).toString(), name);
    QCOMPARE(reported.constFirst().value(3).toInt(), docType);
    QCOMPARE(reported.constFirst().value(4).toInt(), status);
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.constFirst().value(0).toInt(), status);
    QCOMPARE(announced.constFirst().value(1).toString(), name);
    if (status == 1) {
        QCOMPARE(reported.constFirst().value(0).toString(), QStringLiteral("d9"));
        QCOMPARE(announced.constFirst(),
                 QVariantList(
                         {1, name, QStringLiteral("https://docs.test/d9"), QStringLiteral("g-1")}));
    }
}

void tst_CefCloudboxWebAdapter::openRequests_data()
{
    QTest::addColumn<QString>("userType"); // empty: nobody signed in
    QTest::addColumn<QString>("backups");
    QTest::addColumn<QString>("opened"); // "doc", "new" or nothing
    QTest::addColumn<QStringList>("backupUrls");

    QTest::newRow("no backups") << "teacher" << QString() << "doc" << QStringList();
    QTest::newRow("backup list, texts kept in order")
            << "teacher"
            << R"(["https://b.test/2", "https://a.test/1", 3])"
            << "doc" << QStringList{"https://b.test/2", "https://a.test/1"};
    QTest::newRow("list without texts") << "teacher"
                                        << "[1, null]"
                                        << "doc" << QStringList();
    QTest::newRow("no JSON") << "teacher"
                             << "https://b.test/2"
                             << "doc" << QStringList();
    QTest::newRow("new kind of document") << "teacher"
                                          << R"({"kind": "board", "pages": 3})"
                                          << "new" << QStringList();
    QTest::newRow("student") << "student"
                             << R"(["https://b.test/2"])" << QString() << QStringList();
    QTest::newRow("nobody") << QString() << QString() << QString() << QStringList();
}

void tst_CefCloudboxWebAdapter::openRequests()
{
    QFETCH(QString, userType);
    QFETCH(QString, backups);
    QFETCH(QString, opened);
    QFETCH(QStringList, backupUrls);
    if (!userType.isEmpty())
        signIn(userType);
    RecordingView view;
    CefCloudboxWebAdapter adapter(&view);
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy hidden(&adapter, &CefCloudboxWebAdapter::signal_cloudboxShouldHide);
    QSignalSpy docs(hub, &NotificationCenter::signal_openOnlineDoc);
    QSignalSpy newDocs(hub, &NotificationCenter::signal_openOnlineNewDoc);
    const QString path = QStringLiteral("https://docs.test/d9");
    const QString name = QStringLiteral("Fractions");

    if (backups.isEmpty())
        adapter.openOnlineDocument(path, name);
    else
        adapter.openOnlineDocumentWithBackups(path, name, backups);

    QCOMPARE(hidden.size(), 1);
    const QList<QVariantList> none;
    const QList<QVariantList> doc{{path, name, backupUrls}};
    const QList<QVariantList> newDoc{{path, name, backups}};
    QCOMPARE(heard(docs), opened == QLatin1String("doc") ? doc : none);
    QCOMPARE(heard(newDocs), opened == QLatin1String("new") ? newDoc : none);
}

void tst_CefCloudboxWebAdapter::pageOpensAndUploadsThroughTheHub()
{
    signIn(QStringLiteral("teacher"));
    HttpServer server;
    QVERIFY(server.listen());
    server.route(QStringLiteral("/box"), 200, QByteArray(kPage), "text/html");
    CefWebViewOsr view;
    auto *adapter = new CefCloudboxWebAdapter(&view);
    QSignalSpy loaded(adapter, &CefWebAdapter::signal_loadSuccess);
    adapter->load(server.url(QStringLiteral("/box")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kBrowserWaitMs);

    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy hidden(adapter, &CefCloudboxWebAdapter::signal_cloudboxShouldHide);
    QSignalSpy docs(hub, &NotificationCenter::signal_openOnlineDoc);
    QSignalSpy starting(hub, &NotificationCenter::signal_beforeUploadFile);
    QSignalSpy uploaded(hub, &NotificationCenter::signal_afterUploadFile);
    ReportRecorder reports;

    // The page hands its result over as an object; it arrives as its text.
    evalInPage(adapter,
               QStringLiteral("webAdapter.openOnlineDocumentWithBackups('https://docs.test/d9', "
                              "'Fractions', JSON.stringify(['https://backup.test/d9'])),"
                              "webAdapter.onBeforeUploadFile('g-1'),"
                              "webAdapter.onUploadFileResult({docid: 'd10', docname: 'plan.docx',"
                              " docurl: 'https://docs.test/d10', docGUID: 'g-1', status: 1}), 1"));

    QTRY_COMPARE_WITH_TIMEOUT(uploaded.size(), 1, kBrowserWaitMs);
    QCOMPARE(hidden.size(), 1);
    QCOMPARE(heard(docs),
             (QList<QVariantList>{{QStringLiteral("https://docs.test/d9"),
                                   QStringLiteral("Fractions"),
                                   QStringList{QStringLiteral("https://backup.test/d9")}}}));
    QCOMPARE(heard(starting), QList<QVariantList>{{QStringLiteral("g-1")}});
    QCOMPARE(uploaded.constFirst(),
             QVariantList({1,
                           QStringLiteral("plan.docx"),
                           QStringLiteral("https://docs.test/d10"),
                           QStringLiteral("g-1")}));
    QCOMPARE(reports.arguments(kUploadReport).size(), 1);
    QCOMPARE(reports.arguments(kUploadReport).constFirst().value(3).toInt(), 12);
}

QTEST_MAIN(tst_CefCloudboxWebAdapter)
#include "tst_cefcloudboxwebadapter.moc"
