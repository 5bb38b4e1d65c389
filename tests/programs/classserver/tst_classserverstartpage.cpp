#include "classserverrun.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter_async.h"
#include "testenvironment.h"
#include "view/smallblackboard/smallblackboarddownloader.h"
#include "view/smallblackboard/smallblackboardmanager.h"

#include <cefapiadapter.h>
#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const char kTitle[] = "Fractions <script>window.hacked = 1;</script> \"quoted\" & 'single'";

const char kDocumentUrl[] = "http://127.0.0.1:1/fractions.pdf";

// The client's page objects as far as the server's pages call them: they
// record each call as "name:argument|argument", and answer the group
// queries as for a student whose devices are closed and a group off the
// seats.
// A PDF of pages of one colour each, A5 upright.
QByteArray colourPages(const QList<QColor> &colours)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A5));
        QPainter painter(&writer);
        for (int index = 0; index < colours.size(); ++index) {
            if (index > 0)
                writer.newPage();
            painter.fillRect(painter.viewport(), colours.at(index));
        }
    }
    return buffer.data();
}

// Where the server shows a PDF document of that address as courseware.
QString coursewareOf(const QString &pdfUrl)
{
    const QByteArray key = QCryptographicHash::hash(pdfUrl.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("%S/courseware/pdf/%1/index.html")
            .arg(QString::fromLatin1(key.toHex().left(32)));
}

class RecordingPageObject : public CefApiAdapter
{
    Q_OBJECT

public:
    RecordingPageObject()
    {
        for (const char *name : {"getStudentList",
                                 "changeMic",
                                 "seatUp",
                                 "mic",
                                 "camera",
                                 "updateSeat",
                                 "reward",
                                 "setCurrentGroupId",
                                 "setCurrentUserId"}) {
            Register(
                    "groupWebAdapter",
                    name,
                    [this, name](const QList<QVariant> &args, std::string &) {
                        record(name, args);
                        return true;
                    },
                    true);
        }
        // The roll call's page object: a class of two students, the first
        // picked last time (the second's name is markup).
        Register(
                "NBRDocJSSDK",
                "getClassInfo",
                [](const QList<QVariant> &, std::string &result) {
                    result = R"({"LastCheckedId":"2001","studentList":[)"
                             R"({"studentId":"2001","name":"Tom","supportRollCall":true},)"
                             R"({"studentId":"2002","name":"<img src=x onerror='window.hacked=1'>",)"
                             R"("supportRollCall":true}]})";
                    return true;
                },
                false);
        for (const char *name :
             {"RandomRollCallStudent", "RandomRollCallEnd", "PageLoaded", "CloseWindow"}) {
            Register(
                    "NBRDocJSSDK",
                    name,
                    [this, name](const QList<QVariant> &args, std::string &) {
                        record(name, args);
                        return true;
                    },
                    true);
        }
        const QList<QPair<const char *, const char *>> answers = {{"isAudioMuted", "1"},
                                                                  {"isVideoMuted", "1"},
                                                                  {"isSeatByGroupId", "0"},
                                                                  {"emGroupList", "1"}};
        for (const auto &answer : answers) {
            Register(
                    "groupWebAdapter",
                    answer.first,
                    [answer](const QList<QVariant> &, std::string &result) {
                        result = answer.second;
                        return true;
                    },
                    false);
        }
    }

    QStringList logins;
    QList<QPair<QString, QString>> joins;
    QStringList calls;
    QString token;
    QString language;

public Q_SLOTS:
    JS_API void loginResponse(const QString &result) { logins.append(result); }
    JS_API void joinClassRoomWithCallback(const QString &classInfo, const QString &callback)
    {
        joins.append({classInfo, callback});
    }
    JS_API_SYNC QString getToken() { return token; }
    JS_API_SYNC QString getCurrentLanguage() { return language; }
    JS_API void openOnlineDocument(const QString &path, const QString &name)
    {
        record("openOnlineDocument", {path, name});
    }
    JS_API void hideCloudbox() { record("hideCloudbox", {}); }
    JS_API void copyToClipboard(const QString &text) { record("copyToClipboard", {text}); }
    JS_API void report(const QString &text) { record("report", {text}); }
    JS_API void showNimboWorkbench(const QString &url) { record("showNimboWorkbench", {url}); }
    JS_API void showFirstDeviceTest() { record("showFirstDeviceTest", {}); }
    // The sign-in's page object, with the key the client fetched first.
    JS_API_SYNC QString getRollcallParams()
    {
        record("getRollcallParams", {});
        return QStringLiteral(R"({"institution_id":"7","lesson_id":"3001","key":"k-1",)"
                              R"("token":"","duration":"30"})");
    }
    // The QR page's page object: who wants the picture, for which class.
    JS_API_SYNC QString requestCodeInfo()
    {
        record("requestCodeInfo", {});
        return QString::fromLatin1(QJsonDocument(QJsonObject{{"lessonid", "3001"},
                                                             {"provider", "exercises"},
                                                             {"userid", "1001"},
                                                             {"token", token}})
                                           .toJson(QJsonDocument::Compact)
                                           .toBase64());
    }
    JS_API void startSignIn(int duration) { record("startSignIn", {duration}); }
    JS_API void startSignOut() { record("startSignOut", {}); }
    JS_API void closeSignIn() { record("closeSignIn", {}); }
    JS_API void showDeviceTestView(const QString &url) { record("showDeviceTestView", {url}); }
    // As the client's start page bridge: the offline courseware manager
    // downloads the package.
    JS_API void beginDownLoadCourseware(const QString &courseware)
    {
        record("beginDownLoadCourseware", {courseware});
        smallblackBoardManager::instance()->beginDownLoadCourseware(courseware);
    }
    // Recorded as compact JSON, whatever order the page wrote its keys in.
    JS_API void showNewView(const QString &info)
    {
        record("showNewView",
               {QJsonDocument::fromJson(info.toUtf8()).toJson(QJsonDocument::Compact)});
    }

private:
    void record(const char *name, const QList<QVariant> &args)
    {
        QStringList texts;
        for (const QVariant &arg : args)
            texts.append(arg.toString());
        calls.append(QLatin1String(name) + ':' + texts.join('|'));
    }
};

/*
 * A page of the server in a browser view of its own, with the recording page
 * object in the client's place; set the page object up before the load.
 */
class RecordedPage
{
public:
    RecordedPage()
        : page(new RecordingPageObject)
    {
        page->RegisterJsObject(QStringLiteral("webAdapter"));
        view.setup(page);
    }

    // Loads the address and waits for it: whether it loaded.
    bool load(const QString &address)
    {
        QSignalSpy loaded(&view, &CefWebView::loadFinished);
        view.load(address);
        return QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 60000)
               && loaded.first().first().toBool();
    }

    CefWebViewOsr view;
    // The view's.
    RecordingPageObject *const page;
};

QJsonObject seed()
{
    return {{"users",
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
             QJsonArray{QJsonObject{
                     {"id", "3001"},
                     {"title", kTitle},
                     {"teacher", "1001"},
                     {"students", QJsonArray{"2001"}},
                     {"groups",
                      QJsonArray{QJsonObject{
                              {"id", "1"}, {"name", "Owls"}, {"students", QJsonArray{"2001"}}}}},
                     {"documents",
                      QJsonArray{QJsonObject{{"name", "Fractions"}, {"url", kDocumentUrl}}}}}}}};
}

} // namespace

class tst_ClassServerStartPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void logsInAndJoinsThroughThePageObject();
    void rememberedSignInGoesOnToTheClasses();
    void inClassPagesCallTheClient_data();
    void inClassPagesCallTheClient();
    void startPageSpeaksTheClientsLanguage_data();
    void startPageSpeaksTheClientsLanguage();
    void pdfDocumentShowsItsPagesAsPictures();
    void clientTakesThePdfForPdfCourseware();
    void offlineCoursewareGoesIntoTheOfflineStore();

private:
    HttpServer m_files;
    ClassServerRun m_server;
};

void tst_ClassServerStartPage::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    // A PDF named as one, at an address that does not say so.
    m_files.route(QStringLiteral("/plan"),
                  200,
                  colourPages({Qt::red, Qt::green, Qt::blue}),
                  "application/pdf");
    QVERIFY(m_files.listen());
    QJsonObject classes = seed();
    QJsonArray list = classes.value("classes").toArray();
    QJsonObject lesson = list.at(0).toObject();
    QJsonArray documents = lesson.value("documents").toArray();
    documents.append(QJsonObject{{"name", "Plan.PDF"}, {"url", m_files.url("/plan").toString()}});
    lesson.insert("documents", documents);
    list.replace(0, lesson);
    classes.insert("classes", list);
    QVERIFY(m_server.start(classes));
}

void tst_ClassServerStartPage::cleanupTestCase()
{
    QCOMPARE(m_server.stop(), 0);
}

// The start page offers the server's offline courseware; its download
// fetches the package over plain http from this machine and unpacks it into
// the client's offline store.
void tst_ClassServerStartPage::offlineCoursewareGoesIntoTheOfflineStore()
{
    SmallBlackBoardDownloader *store = SmallBlackBoardDownloader::instance();
    QVERIFY(smallblackBoardManager::instance());
    store->setPath(TestEnvironment::freshDir("offline") + "/smallblackBoard");
    QSignalSpy unpacked(store, &SmallBlackBoardDownloader::signal_unZipfileSuc);
    QSignalSpy failed(store, &SmallBlackBoardDownloader::signal_fileDownLoadFail);

    RecordedPage shown;
    RecordingPageObject *page = shown.page;
    page->token = m_server.logIn("student", "pw-s");
    QVERIFY(shown.load(m_server.baseUrl() + "/pages/start"));
    shown.view.executeJavaScript(
            QStringLiteral("(function wait() {"
                           "  var button = document.querySelector('#packages button');"
                           "  if (!button || document.getElementById('offline').hidden)"
                           "  { setTimeout(wait, 20); return; }"
                           "  button.click();"
                           "})();"));
    QTRY_COMPARE_WITH_TIMEOUT(page->calls.filter("beginDownLoadCourseware:").size(), 1, 60000);
    const QJsonObject package
            = QJsonDocument::fromJson(QUrl::fromPercentEncoding(
                                              page->calls.filter("beginDownLoadCourseware:")
                                                      .first()
                                                      .mid(int(qstrlen("beginDownLoadCourseware:")))
                                                      .toUtf8())
                                              .toUtf8())
                      .object();
    QCOMPARE(package.value("name").toString(), QString("Shapes (offline lesson)"));
    QCOMPARE(package.value("coursewareUrl").toString(),
             m_server.baseUrl() + "/media/offline-shapes.zip");

    QTRY_COMPARE_WITH_TIMEOUT(unpacked.size() + failed.size(), 1, 60000);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(2).toString()));
    QCOMPARE(unpacked.first().first().toString(), QString("Shapes (offline lesson)"));
    QVERIFY(TestEnvironment::readFile(store->getPath()
                                      + "/localserver/static/offline-shapes/index.html")
                    .contains("<h1>Shapes</h1>"));
    QCOMPARE(store->getCoursewareLastUpdateTime("offline-shapes"),
             package.value("updatetime").toString());
}

void tst_ClassServerStartPage::logsInAndJoinsThroughThePageObject()
{
    RecordedPage start;
    RecordingPageObject *page = start.page;
    CefWebViewOsr &view = start.view;
    QVERIFY(start.load(m_server.baseUrl() + "/pages/start"));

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
    // Logged in, the client offers its device test, and the page's button
    // asks for it.
    QTRY_VERIFY_WITH_TIMEOUT(page->calls.contains("showFirstDeviceTest:"), 60000);
    view.executeJavaScript(QStringLiteral("document.getElementById('devicetest').click();"));
    QTRY_VERIFY_WITH_TIMEOUT(page->calls.contains("showDeviceTestView:"), 60000);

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
}

// The client remembers a sign-in: the start page shows who is signed in
// and that user's classes, not an empty form; a token the server no longer
// knows leaves the form.
void tst_ClassServerStartPage::rememberedSignInGoesOnToTheClasses()
{
    for (const bool known : {true, false}) {
        RecordedPage start;
        RecordingPageObject *page = start.page;
        page->token = known ? m_server.logIn("student", "pw-s") : QStringLiteral("forgotten");
        QVERIFY(!page->token.isEmpty());
        QVERIFY(start.load(m_server.baseUrl() + "/pages/start"));
        CefWebViewOsr &view = start.view;
        // Reported once the page settled: the class list, or the answer to
        // its question about the token.
        view.executeJavaScript(
                QStringLiteral("(function wait(tries) {"
                               "  var title = document.querySelector('#classes .title');"
                               "  if (!title && tries > 0) { setTimeout(function () { wait(tries - "
                               "1); }, 20);"
                               "    return; }"
                               "  window.webAdapter.loginResponse(JSON.stringify({"
                               "    who: document.getElementById('signedIn').hidden ? '' :"
                               "      document.getElementById('who').textContent,"
                               "    form: !document.getElementById('login').hidden,"
                               "    title: title ? title.textContent : ''}));"
                               "})(%1);")
                        .arg(known ? 3000 : 50));
        QTRY_COMPARE_WITH_TIMEOUT(page->logins.size(), 1, 60000);
        const QJsonObject shown = QJsonDocument::fromJson(page->logins.first().toUtf8()).object();
        QCOMPARE(shown.value("who").toString(), known ? QString("Signed in as Tom") : QString());
        QCOMPARE(shown.value("form").toBool(), !known);
        QCOMPARE(shown.value("title").toString(), known ? QString(kTitle) : QString());
    }
}

void tst_ClassServerStartPage::inClassPagesCallTheClient_data()
{
    // The page at its address (%T: the teacher's token), a condition that
    // tells it has shown its data, what the user does, and the calls the
    // client must see.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("ready");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");
    const QString reportShown
            = "window.webAdapter.report(document.querySelector('%1').textContent + '|' + "
              "(window.hacked === 1));";
    QTest::newRow("cloud-box-opens-document")
            << "/cloudbox?lesson=3001&token=%T&userid=1001&pcnewarch=1"
            << "document.querySelector('#documents button')"
            << "document.querySelector('#documents button').click();"
            << QStringList{QStringLiteral("openOnlineDocument:%1|Fractions")
                                   .arg(coursewareOf(kDocumentUrl))};
    QTest::newRow("cloud-box-hides")
            << "/cloudbox?lesson=3001&token=%T&userid=1001&pcnewarch=1"
            << "document.querySelector('#documents button')"
            << "document.getElementById('hide').click();" << QStringList{"hideCloudbox:"};
    QTest::newRow("group-rank-shows-title-as-text")
            << "/embedded/grouprank?deviceName=pc&lessonId=3001&token=%T"
            << "document.querySelector('#groups li')" << reportShown.arg("#lesson")
            << QStringList{QStringLiteral("report:%1|false").arg(kTitle)};
    QTest::newRow("group-manager-seats-group")
            << "/embedded/group?lessonId=3001&token=%T"
            << "document.querySelector('#groups button')"
            << "document.querySelector('#groups button').click();"
            << QStringList{"setCurrentGroupId:1", "updateSeat:1|true"};
    // No token in this address: the page asks the client for it.
    QTest::newRow("hands-up-opens-microphone")
            << "/embedded/handupArea?lessonId=3001"
            << "document.querySelector('#students button')"
            << "document.querySelector('#students button').click();"
            << QStringList{"setCurrentUserId:2001", "mic:2001|true"};
    QTest::newRow("student-groups-mute-student")
            << "/en/group/list?lessonId=3001&token=%T"
            << "window.groupList"
            << "window.groupList.setStudentList({data: {students: [{order: 1, user_id: 2001,"
               " name: '<img src=x onerror=\\'window.hacked=1\\'>', group_id: 1, mic: 1,"
               " camera: 1, seat_up: 0, reward: 2, online: 1}], group: [{group_id: 1,"
               " group_name: 'Owls', mic: 1, seat_up: 0, total_num: 1}]}});"
               "document.querySelector('li button').click();"
                       + reportShown.arg("li .title")
            << QStringList{"getStudentList:",
                           "changeMic:2001|false",
                           "report:<img src=x onerror='window.hacked=1'>|false"};
    // The pick is never the student picked last time; the name is text.
    QTest::newRow("roll-call-picks-a-student")
            << "/pages/rollcall#testTeacher?lang=en"
            << "document.querySelector('#actions button')"
            << "document.querySelectorAll('#actions button')[0].click();"
               "document.querySelectorAll('#actions button')[1].click();"
                       + reportShown.arg("#picked")
            << QStringList{"PageLoaded:",
                           "RandomRollCallStudent:2002",
                           "RandomRollCallEnd:",
                           "report:<img src=x onerror='window.hacked=1'>|false"};
    QTest::newRow("roll-call-student-sees-the-pick")
            << "/pages/rollcall?lang=en"
            << "window.webAdapter.RandomRollCallStudent"
            << "window.webAdapter.RandomRollCallStudent('2002', [{studentId: '2002', name: "
               "'Sam'}], '2003');"
                       + reportShown.arg("#picked")
            << QStringList{"PageLoaded:", "report:Sam|false"};
    QTest::newRow("sign-in-runs-with-the-key")
            << "/pages/signin"
            << "document.querySelector('#actions button')"
            << "document.querySelectorAll('#actions button')[0].click();"
               "document.querySelectorAll('#actions button')[1].click();"
               "document.querySelectorAll('#actions button')[2].click();"
            << QStringList{"getRollcallParams:", "startSignIn:30", "startSignOut:", "closeSignIn:"};
    QTest::newRow("qr-code-shows-the-phone-link")
            << "/pages/qrcode?lang=en"
            << "document.getElementById('code').naturalWidth > 0"
            << "window.webAdapter.report(String(document.getElementById('link').textContent"
               ".indexOf(location.origin + '/pages/phoneupload#') === 0));"
            << QStringList{"requestCodeInfo:", "report:true"};
    QTest::newRow("share-copies-invitation")
            << "/speedClass/share-web?command=c1&lesson_id=3001&lesson_title="
                       + QString::fromLatin1(QUrl::toPercentEncoding(kTitle))
            << "document.getElementById('copy')"
            << "document.getElementById('copy').click();"
            << QStringList{
                       QStringLiteral("copyToClipboard:%1: join with the command c1").arg(kTitle)};
    // The start page opens the class's web view and the workbench (%S: the
    // server's address).
    const QJsonObject view{{"title", kTitle}, {"url", "%S/pages/webview?lessonId=3001"}};
    QTest::newRow("start-page-opens-class-view-and-workbench")
            << "/"
            << "document.getElementById('name')"
            << "document.getElementById('name').value = 'teacher';"
               "document.getElementById('password').value = 'pw-t';"
               "document.getElementById('enter').click();"
               "(function shown() {"
               "  var buttons = document.querySelectorAll('#classes button');"
               "  if (buttons.length < 2) { setTimeout(shown, 20); return; }"
               "  buttons[1].click();"
               "  document.getElementById('workbench').click();"
               "})();"
            << QStringList{"showNewView:"
                                   + QString::fromUtf8(
                                           QJsonDocument(view).toJson(QJsonDocument::Compact)),
                           "showNimboWorkbench:%S/pages/workbench"};
}

void tst_ClassServerStartPage::inClassPagesCallTheClient()
{
    QFETCH(QString, address);
    QFETCH(QString, ready);
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    expected.replaceInStrings("%S", m_server.baseUrl());
    const QString token = m_server.logIn("teacher", "pw-t");
    QVERIFY(!token.isEmpty());

    RecordedPage shown;
    RecordingPageObject *page = shown.page;
    page->token = token;
    QVERIFY(shown.load(m_server.baseUrl() + QString(address).replace("%T", token)));
    shown.view.executeJavaScript(QStringLiteral("(function wait() {"
                                                "  if (!(%1)) { setTimeout(wait, 20); return; }"
                                                "  %2"
                                                "})();")
                                         .arg(ready, action));
    QTRY_VERIFY2_WITH_TIMEOUT(
            page->calls.contains(expected.last()), qPrintable(page->calls.join('\n')), 60000);
    for (const QString &call : qAsConst(expected))
        QVERIFY2(page->calls.contains(call), qPrintable(call));
}

void tst_ClassServerStartPage::startPageSpeaksTheClientsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Chinese") << "ch"
                             << "zh|登录名|登录";
    QTest::newRow("English") << "en"
                             << "en|Log-in|Log in";
    QTest::newRow("unknown") << "fr"
                             << "en|Log-in|Log in";
}

void tst_ClassServerStartPage::startPageSpeaksTheClientsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, shown);
    RecordedPage start;
    RecordingPageObject *page = start.page;
    page->language = language;
    QVERIFY(start.load(m_server.baseUrl() + "/"));
    start.view.executeJavaScript(
            QStringLiteral("window.webAdapter.report([document.documentElement.lang,"
                           " document.querySelector('[data-text=login]').textContent,"
                           " document.getElementById('enter').textContent].join('|'));"));
    QTRY_COMPARE_WITH_TIMEOUT(page->calls, QStringList("report:" + shown), 60000);
}

// A PDF of the cloud box opens as courseware pages: each page a picture,
// one below the other, and the slide object the client's player drives
// counts them and turns from one to the next.
void tst_ClassServerStartPage::pdfDocumentShowsItsPagesAsPictures()
{
    const QString token = m_server.logIn("teacher", "pw-t");
    const ClassServerRun::Reply data = m_server.get("/page/class?lessonId=3001", token);
    const QJsonArray documents = data.body.value("data").toObject().value("documents").toArray();
    QCOMPARE(documents.size(), 2);
    const QString address = documents.at(1).toObject().value("url").toString();
    QCOMPARE(address,
             coursewareOf(m_files.url("/plan").toString()).replace("%S", m_server.baseUrl()));
    // A PDF that cannot be fetched is answered as such, not as a page.
    QCOMPARE(m_server.get(QString(coursewareOf(kDocumentUrl)).remove("%S")).httpStatus, 502);

    RecordedPage courseware;
    RecordingPageObject *page = courseware.page;
    courseware.view.resize(800, 600);
    courseware.view.show();
    QVERIFY(courseware.load(address));
    courseware.view.executeJavaScript(QStringLiteral(
            "(function wait() {"
            "  var api = window.slideAPI;"
            "  if (!api || api.slidesCount() < 1) { setTimeout(wait, 20); return; }"
            "  var images = Array.prototype.slice.call(document.images);"
            "  var sizes = images.map(function (i) {"
            "    return i.naturalWidth + (i.naturalHeight > i.naturalWidth ? ' tall' : ' wide'); "
            "});"
            "  var first = api.currentSlideIndex();"
            "  api.gotoNextStep();"
            "  window.webAdapter.report([api.slideType, api.slidesCount(), sizes.join(','), first,"
            "    api.currentSlideIndex(), images[0].offsetParent === null"
            "    && images[1].offsetParent !== null && window.scrollY === 0].join(' '));"
            "})();"));
    QTRY_VERIFY2_WITH_TIMEOUT(!page->calls.isEmpty(), "no answer from the page", 60000);
    // Upright pages drawn 1600 pixels wide; after the turn the second shows
    // alone, from its top.
    QCOMPARE(page->calls.first(),
             QStringLiteral("report:pdf 3 1600 tall,1600 tall,1600 tall 0 1 true"));
}

// The client's courseware player takes the page for a PDF document: it
// counts the pages, shows the page bar's kind of document and turns.
void tst_ClassServerStartPage::clientTakesThePdfForPdfCourseware()
{
    ClientContext context;
    ClientContext::clientContext = &context;
    User teacher(QStringLiteral("1001"),
                 QStringLiteral("Ms Lin"),
                 QString(),
                 QStringLiteral("teacher"),
                 QStringLiteral("tok"),
                 QString(),
                 QString());
    context.currentUser = &teacher;
    context.currentClass = new ClassEntry(QStringLiteral(R"({"id":"3001","teacher_id":"1001"})"));
    context.currentClass->setParent(&context);
    QWidget host;
    host.resize(800, 600);
    host.show();
    const QString address
            = coursewareOf(m_files.url("/plan").toString()).replace("%S", m_server.baseUrl());
    {
        CefWebPPTAdapterAsync player(QStringLiteral("plan"), &host, DocType::WebPPT);
        QVERIFY(player.openPresentationWithBackups(address, {}));
        QTRY_VERIFY_WITH_TIMEOUT(player.IsloadCompleted(), 60000);
        player.show();
        player.resize(nullptr);
        QCOMPARE(player.getSlideType(), QStringLiteral("pdf"));
        QCOMPARE(player.getDocType(), int(DocType::PDF));
        QCOMPARE(player.getPageCount(), 3);
        QCOMPARE(player.getCurrentPageIndex(), 1);
        // What the board shows: the first page's colour, then the second's.
        QWidget *view = player.getView();
        const auto shown = [view] {
            return view->grab().toImage().pixelColor(view->rect().center());
        };
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QColor(Qt::red), 10000);
        QVERIFY(player.toNextPage());
        QTRY_COMPARE_WITH_TIMEOUT(player.getCurrentPageIndex(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QColor(Qt::green), 10000);
    }
    ClientContext::clientContext = nullptr;
}

QTEST_MAIN(tst_ClassServerStartPage)
#include "tst_classserverstartpage.moc"
