#include "httpserver.h"
#include "logcapture.h"
#include "webpagesupport.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_webInteractivedoc.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter_async.h"
#include "utils/utility.h"

#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kBrowserWaitMs = 60000;
const QString kDoc = QStringLiteral("doc-1");
const QString kToken = QStringLiteral("S3cr3tT0ken");
const QString kClass = QStringLiteral(
        R"({"id":"c-1","title":"Maths","type":"1vsN","teacher_id":"T1","institutionId":7})");

// What a spy heard, for comparing with a list written out.
QList<QVariantList> heard(const QSignalSpy &spy)
{
    return spy;
}

QJsonObject objectOf(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

} // namespace

/*
 * The courseware bridge: what a courseware page in the real browser reaches
 * through it, what it tells the page about the user, and what it refuses.
 * How a player follows its page turns is tst_cefwebpptadapter's.
 */
class tst_CefNBRDocJSSDK : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pageReportsBecomeSignals();
    void tokenOnlyForPagesOfOurServices();
    void userDescription_data();
    void userDescription();
    void answersAfterThePlayerIsGone();
    void othersMessagesReachThePageAsJson_data();
    void othersMessagesReachThePageAsJson();

private:
    // A bridge for a new view that has loaded url, with a player that lives.
    CefNBRDocJSSDK *openPage(const QUrl &url);
    QVariant inPage(const QString &expression) { return evalInPage(m_bridge, expression); }

    HttpServer m_service;
    HttpServer m_stranger;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<CefWebPPTAdapterAsync> m_player;
    std::unique_ptr<CefWebViewOsr> m_view;
    CefNBRDocJSSDK *m_bridge = nullptr; // the view's child
};

void tst_CefNBRDocJSSDK::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QVERIFY(m_service.listen());
    QVERIFY(m_stranger.listen());
    serveCoursewarePage(m_service, QStringLiteral("/course"));
    serveCoursewarePage(m_stranger, QStringLiteral("/course"));
}

void tst_CefNBRDocJSSDK::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter(QStringLiteral("businessServerUrl"), m_service.url().toString());
    m_context->setLanguageValue(QStringLiteral("en"));
    m_user = std::make_unique<User>(QStringLiteral("T1"),
                                    QStringLiteral("Tess"),
                                    QString(),
                                    QStringLiteral("teacher"),
                                    kToken,
                                    QStringLiteral("https://avatars.test/t1.png"),
                                    QStringLiteral("555-0100"));
    m_context->currentUser = m_user.get();
    m_host = std::make_unique<QWidget>();
    m_player = std::make_unique<CefWebPPTAdapterAsync>(kDoc, m_host.get(), DocType::WebPage);
}

void tst_CefNBRDocJSSDK::cleanup()
{
    m_bridge = nullptr;
    m_view.reset();
    m_player.reset();
    m_host.reset();
    ClientContext::clientContext = nullptr;
    m_context->clearCurentClass();
    m_context.reset();
    m_user.reset();
}

CefNBRDocJSSDK *tst_CefNBRDocJSSDK::openPage(const QUrl &url)
{
    m_view = std::make_unique<CefWebViewOsr>();
    m_bridge = new CefNBRDocJSSDK(m_view.get(), m_player.get());
    QSignalSpy loaded(m_bridge, &CefWebAdapter::signal_loadSuccess);
    m_bridge->load(url.toString());
    return loaded.wait(kBrowserWaitMs) || loaded.size() == 1 ? m_bridge : nullptr;
}

void tst_CefNBRDocJSSDK::pageReportsBecomeSignals()
{
    QVERIFY(openPage(m_service.url(QStringLiteral("/course"))));
    QSignalSpy ready(m_bridge, &CefNBRDocJSSDK::signal_icourseReady);
    QSignalSpy errors(m_bridge, &CefNBRDocJSSDK::signal_onError);
    QSignalSpy clicks(m_bridge, &CefNBRDocJSSDK::signal_mouseclick);
    QSignalSpy versions(m_bridge, &CefNBRDocJSSDK::signal_internalVersion);
    QSignalSpy completed(m_bridge, &CefNBRDocJSSDK::signal_coursewareLoadCompleted);
    QSignalSpy offsets(m_bridge, &CefNBRDocJSSDK::signal_updateScrollOffset);
    QSignalSpy areas(m_bridge, &CefNBRDocJSSDK::signal_updateCanvasArea);
    QSignalSpy previews(m_bridge, &CefNBRDocJSSDK::signal_previewInfo);
    QSignalSpy changed(m_bridge, &CefNBRDocJSSDK::signal_pageChanged);
    QSignalSpy pages(m_bridge, &CefNBRDocJSSDK::signal_pageChangedPageIdAndStepCount);
    LogCapture log;

    // The functions registered on webAdapter take their own arguments: one
    // each, none for the page change, which reports no page.
    inPage(QStringLiteral("webAdapter.notifyUpdateScrollOffset(40),"
                          "webAdapter.notifyUpdateScrollOffset(1, 2),"
                          "webAdapter.notifyUpdateCanvasArea(),"
                          "webAdapter.notifyUpdateCanvasArea(300),"
                          "webAdapter.notifyPreviewInfo('[{\"index\":0}]'),"
                          "webAdapter.notifyPageChanged(3, 1),"
                          "NBRDocJSSDK.icourseReady(true),"
                          "NBRDocJSSDK.onError('load', 'no slides'),"
                          "NBRDocJSSDK.mouseclick(3, 4),"
                          "NBRDocJSSDK.notifyInternalVersion('2.1.0'),"
                          "NBRDocJSSDK.notifyCoursewareLoadCompleted(),"
                          "NBRDocJSSDK.copyToClipboard('to paste'),"
                          "NBRDocJSSDK.openUrlByExternal('file:///etc/passwd'), 1"));
    // A query runs after the calls the page made before it.
    QCOMPARE(inPage(QStringLiteral("NBRDocJSSDK.getDocId()")).toString(), kDoc);
    QCOMPARE(heard(offsets), QList<QVariantList>{{40}});
    QCOMPARE(heard(areas), QList<QVariantList>{{300}});
    QCOMPARE(heard(previews), QList<QVariantList>{{QStringLiteral(R"([{"index":0}])")}});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(pages.size(), 0);
    QCOMPARE(log.count(QStringLiteral("argument error")), 2);
    QCOMPARE(heard(ready), QList<QVariantList>{{true}});
    QCOMPARE(heard(errors),
             (QList<QVariantList>{{QStringLiteral("load"), QStringLiteral("no slides")}}));
    QCOMPARE(heard(clicks), (QList<QVariantList>{{3, 4}}));
    QCOMPARE(heard(versions), QList<QVariantList>{{QStringLiteral("2.1.0")}});
    QCOMPARE(completed.size(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("to paste"));
    QVERIFY(log.contains(QStringLiteral("not a web address, refused")));

    // The page's own page report carries the page and then says it changed.
    inPage(QStringLiteral("NBRDocJSSDK.notifyPageChanged(3, 1), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(pages.size(), 1, kBrowserWaitMs);
    QCOMPARE(pages.constFirst(), QVariantList({3, 1}));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(inPage(QStringLiteral("NBRDocJSSDK.getCurrentLanguage()")).toString(),
             QStringLiteral("en"));
}

void tst_CefNBRDocJSSDK::tokenOnlyForPagesOfOurServices()
{
    LogCapture log;
    QVERIFY(openPage(m_service.url(QStringLiteral("/course"))));
    const QJsonObject trusted = objectOf(inPage(QStringLiteral("NBRDocJSSDK.getUser()")));
    QCOMPARE(trusted.value("token").toString(), kToken);
    QCOMPARE(objectOf(inPage(QStringLiteral("webAdapter.getUser()"))).value("token").toString(),
             kToken);

    // A courseware address from another participant can name any host.
    QVERIFY(openPage(m_stranger.url(QStringLiteral("/course"))));
    const QJsonObject stranger = objectOf(inPage(QStringLiteral("NBRDocJSSDK.getUser()")));
    QCOMPARE(stranger.value("userId").toString(), QStringLiteral("T1"));
    QVERIFY(stranger.contains("token"));
    QCOMPARE(stranger.value("token").toString(), QString());

    QCOMPARE(log.count(QStringLiteral("ClientSchemeHandler::getUser()")), 4);
    QVERIFY(!log.contains(kToken));
}

void tst_CefNBRDocJSSDK::userDescription_data()
{
    QTest::addColumn<bool>("inClass");
    QTest::addColumn<QStringList>("keys");

    const QStringList userKeys{"isTeacher",
                               "phone",
                               "productVersion",
                               "token",
                               "type",
                               "userAvatar",
                               "userId",
                               "userName"};
    QTest::newRow("no class") << false << userKeys;
    QTest::newRow("in a class") << true
                                << userKeys
                                           + QStringList{"InstitutionId",
                                                         "classId",
                                                         "classTitle",
                                                         "classType",
                                                         "teacherId"};
}

void tst_CefNBRDocJSSDK::userDescription()
{
    QFETCH(bool, inClass);
    QFETCH(QStringList, keys);
    if (inClass)
        m_context->currentClass = new ClassEntry(kClass);
    RecordingView view;
    CefNBRDocJSSDK bridge(&view, m_player.get());

    const QString text = bridge.getUser();
    const QJsonObject user = objectOf(text);
    QStringList sorted = keys;
    sorted.sort();
    QCOMPARE(user.keys(), sorted);
    // Indented, as the pages' authors read it.
    QVERIFY(text.contains(QStringLiteral("\n    \"isTeacher\": true")));
    QCOMPARE(user.value("userName").toString(), QStringLiteral("Tess"));
    QCOMPARE(user.value("userAvatar").toString(), QStringLiteral("https://avatars.test/t1.png"));
    QCOMPARE(user.value("phone").toString(), QStringLiteral("555-0100"));
    QCOMPARE(user.value("type").toString(), QStringLiteral("thum"));
    QCOMPARE(user.value("productVersion").toString(), getMyVersion());
    // Asked by no page: no token.
    QCOMPARE(user.value("token").toString(), QString());
    if (inClass) {
        QCOMPARE(user.value("classId").toString(), QStringLiteral("c-1_7"));
        QCOMPARE(user.value("classTitle").toString(), QStringLiteral("Maths"));
        QCOMPARE(user.value("classType").toInt(), m_context->currentClass->getClassMode());
        QCOMPARE(user.value("InstitutionId").toInt(), 7);
        QCOMPARE(user.value("teacherId").toString(), QStringLiteral("T1"));
    }
}

void tst_CefNBRDocJSSDK::answersAfterThePlayerIsGone()
{
    RecordingView view;
    CefNBRDocJSSDK bridge(&view, m_player.get());
    QVariantList answers;
    const auto keep = [&](const QVariant &value) {
        answers.append(value);
    };

    view.nextId = 7;
    bridge.evalAsync(QStringLiteral("1"), keep);
    bridge.OnResponse(8, 0); // waits for no answer
    bridge.OnResponse(7, 1);
    bridge.OnResponse(7, 2); // answered already
    QCOMPARE(answers, QVariantList{1});

    view.nextId = 9;
    bridge.evalAsync(QStringLiteral("2"), keep);
    m_player.reset();
    LogCapture log;
    bridge.OnResponse(9, 3);
    QCOMPARE(answers, QVariantList{1});
    QVERIFY(log.contains(QStringLiteral("the player is gone")));
    QCOMPARE(bridge.getDocId(), QString());
}

void tst_CefNBRDocJSSDK::othersMessagesReachThePageAsJson_data()
{
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("script"); // empty: nothing runs

    QTest::newRow("object, written again")
            << "answer"
            << R"( {"picked" : ["b", 2]} )"
            << R"(course.onMessage({"msg": "answer", "body":{"picked":["b",2]}}))";
    QTest::newRow("bare value") << "score"
                                << "42"
                                << R"(course.onMessage({"msg": "score", "body":42}))";
    QTest::newRow("message name escaped") << "it's\n"
                                          << "null"
                                          << R"(course.onMessage({"msg": "it\'s\n", "body":null}))";
    QTest::newRow("body that breaks out") << "x"
                                          << "1}); alert(document.cookie); ({" << QString();
    QTest::newRow("no body") << "x" << QString() << QString();
}

void tst_CefNBRDocJSSDK::othersMessagesReachThePageAsJson()
{
    QFETCH(QString, msg);
    QFETCH(QString, content);
    QFETCH(QString, script);
    RecordingView view;
    CefNBRDocJSSDK bridge(&view, m_player.get());
    bridge.setMsgCallback(QStringLiteral("course.onMessage"));

    bridge.onDocSendMessage(msg, content);

    QCOMPARE(view.scripts, script.isEmpty() ? QStringList() : QStringList{script});
}

QTEST_MAIN(tst_CefNBRDocJSSDK)
#include "tst_cefnbrdocjssdk.moc"
