#include "classserverrun.h"

#include <cefapiadapter.h>
#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const char kTitle[] = "Fractions <script>window.hacked = 1;</script> \"quoted\" & 'single'";

// The client's page object as far as the start page calls it: it records.
class RecordingPageObject : public CefApiAdapter
{
    Q_OBJECT

public:
    QStringList logins;
    QList<QPair<QString, QString>> joins;

public Q_SLOTS:
    JS_API void loginResponse(const QString &result) { logins.append(result); }
    JS_API void joinClassRoomWithCallback(const QString &classInfo, const QString &callback)
    {
        joins.append({classInfo, callback});
    }
};

} // namespace

class tst_ClassServerStartPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logsInAndJoinsThroughThePageObject();
};

void tst_ClassServerStartPage::logsInAndJoinsThroughThePageObject()
{
    QCOMPARE(browserRegistered, 0);
    ClassServerRun server;
    const QJsonObject seed{{"users",
                            QJsonArray{QJsonObject{{"id", "1001"},
                                                   {"login", "teacher"},
                                                   {"password", "pw-t"},
                                                   {"name", "Ms Lin"},
                                                   {"role", "teacher"}},
                                       QJsonObject{{"id", "2001"},
                                                   {"login", "student"},
                                                   {"password", "pw-s"},
                                                   {"name", "Tom"},
                                                   {"role", "student"}}}},
                           {"classes",
                            QJsonArray{QJsonObject{{"id", "3001"},
                                                   {"title", kTitle},
                                                   {"teacher", "1001"},
                                                   {"students", QJsonArray{"2001"}}}}}};
    QVERIFY(server.start(seed));

    CefWebViewOsr view;
    auto *page = new RecordingPageObject;
    page->RegisterJsObject(QStringLiteral("webAdapter"));
    view.setup(page);
    QSignalSpy loaded(&view, &CefWebView::loadFinished);
    view.load(server.baseUrl() + "/pages/start");
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 60000);
    QVERIFY(loaded.first().first().toBool());

    // A wrong password first: refused on the page, nothing handed to the
    // client; then the right one.
    view.executeJavaScript(QStringLiteral("document.getElementById('name').value = 'student';"
                                          "document.getElementById('password').value = 'wrong';"
                                          "document.getElementById('enter').click();"
                                          "(function wait() {"
                                          "  if (!document.getElementById('message').textContent) "
                                          "{ setTimeout(wait, 20); return; }"
                                          "  document.getElementById('password').value = 'pw-s';"
                                          "  document.getElementById('enter').click();"
                                          "})();"));
    QTRY_COMPARE_WITH_TIMEOUT(page->logins.size(), 1, 60000);
    const QJsonObject user = QJsonDocument::fromJson(page->logins.first().toUtf8()).object();
    QCOMPARE(user.value("id").toString(), QString("2001"));
    QCOMPARE(user.value("name").toString(), QString("Tom"));
    QCOMPARE(user.value("type").toString(), QString("student"));
    QVERIFY(!user.value("token").toString().isEmpty());

    // The class list shows the title as text; entering hands over the record.
    view.executeJavaScript(QStringLiteral(
            "(function wait() {"
            "  var button = document.querySelector('#classes button');"
            "  if (!button) { setTimeout(wait, 20); return; }"
            "  var shown = document.querySelector('#classes .title');"
            "  window.webAdapter.loginResponse(JSON.stringify({shown: shown.textContent,"
            "    hacked: window.hacked === 1, scripts: document.scripts.length}));"
            "  button.click();"
            "})();"));
    QTRY_COMPARE_WITH_TIMEOUT(page->joins.size(), 1, 60000);
    QCOMPARE(page->logins.size(), 2);
    const QJsonObject shown = QJsonDocument::fromJson(page->logins.at(1).toUtf8()).object();
    QCOMPARE(shown.value("shown").toString(), QString(kTitle));
    QCOMPARE(shown.value("hacked").toBool(), false);
    QCOMPARE(shown.value("scripts").toInt(), 1);

    const QJsonObject record = QJsonDocument::fromJson(page->joins.first().first.toUtf8()).object();
    QCOMPARE(record.value("id").toString(), QString("3001"));
    QCOMPARE(record.value("roomid").toString(), QString("3001"));
    QCOMPARE(record.value("title").toString(), QString(kTitle));
    QCOMPARE(record.value("teacher_id").toString(), QString("1001"));
    QCOMPARE(record.value("status").toInt(), 0);
    QVERIFY(record.value("launch").toString().startsWith("classdesk://"));
    QVERIFY(!page->joins.first().second.isEmpty());
    QCOMPARE(server.stop(), 0);
}

QTEST_MAIN(tst_ClassServerStartPage)
#include "tst_classserverstartpage.moc"
