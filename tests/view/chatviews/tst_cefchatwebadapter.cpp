#include "logcapture.h"
#include "reportrecorder.h"
#include "webpagesupport.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/largeclassstudentinfo.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "view/chatviews/cefchatwebadapter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

const QString kToken = QStringLiteral("secret-token-77");
const QString kHttpServer = QStringLiteral("http://chat.test:8080/");

// What a script reader makes of the inside of a string literal.
QString unescaped(const QString &literal)
{
    QString text;
    for (int i = 0; i < literal.size(); ++i) {
        const QChar c = literal.at(i);
        if (c != QLatin1Char('\\') || i + 1 == literal.size()) {
            text.append(c);
            continue;
        }
        const QChar next = literal.at(++i);
        if (next == QLatin1Char('n'))
            text.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('r'))
            text.append(QLatin1Char('\r'));
        else if (next == QLatin1Char('u')) {
            text.append(QChar(literal.mid(i + 1, 4).toUShort(nullptr, 16)));
            i += 4;
        } else
            text.append(next);
    }
    return text;
}

// The single argument of the call in script, as the page receives it;
// null when script is not that call with one whole literal.
QString argumentOf(const QString &script, const QString &function)
{
    const QRegularExpression call(QStringLiteral("^%1\\('((?:[^'\\\\]|\\\\.)*)'\\);?$")
                                          .arg(QRegularExpression::escape(function)));
    const QRegularExpressionMatch match = call.match(script);
    return match.hasMatch() ? unescaped(match.captured(1)) : QString();
}

} // namespace

/*
 * The chat page's bridge against a browser view that records what it is
 * asked: the log-in and its retry, the states it keeps, what it relays and
 * how texts of others reach the page's scripts.
 */
class tst_CefChatWebAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void logInHandsThePageItsTextsIntact();
    void loginRetry_data();
    void loginRetry();
    void loginStates();
    void classOperationsWaitForThePage();
    void unreadCountsAndNotices();
    void jsErrorsAreShortened();
    void hostileTextsStayLiterals_data();
    void hostileTextsStayLiterals();
    void pictureUploads();
    void microphoneBroadcast();
    void goneViewDoesNothing();

private:
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<RecordingView> m_view;
    CefChatWebAdapter *m_adapter = nullptr;
};

void tst_CefChatWebAdapter::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter("imserverUrl", kHttpServer);
    m_user = std::make_unique<User>(QStringLiteral("t1"),
                                    QStringLiteral("Tess"),
                                    QString(),
                                    QStringLiteral("teacher"),
                                    kToken,
                                    QString(),
                                    QString());
    m_context->currentUser = m_user.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","status":1})"));
    m_view = std::make_unique<RecordingView>();
    m_adapter = new CefChatWebAdapter(m_view.get(), QStringLiteral("chatobj"));
}

void tst_CefChatWebAdapter::cleanup()
{
    m_view.reset();
    m_context.reset();
    m_user.reset();
}

void tst_CefChatWebAdapter::logInHandsThePageItsTextsIntact()
{
    LogCapture log;
    ReportRecorder reports;
    // Texts the page must get back exactly: a quote, a backslash, a line end.
    m_context->groupName = QStringLiteral("It's a \\group\n");
    m_context->groupId = QStringLiteral("g1");

    m_adapter->StartLogIn(QStringLiteral("http://chat.test/pages/chat?pcnewarch=1"));
    QCOMPARE(m_view->scripts.size(), 2);
    const QString config = argumentOf(m_view->scripts.at(0), "ENTRY.setConfigInfo");
    const QString room = argumentOf(m_view->scripts.at(1), "ENTRY.enterRoom");
    const QJsonObject configObject = QJsonDocument::fromJson(config.toUtf8()).object();
    QCOMPARE(configObject.value("groupName").toString(), m_context->groupName);
    QCOMPARE(configObject.value("address").toString(), kHttpServer);
    QCOMPARE(configObject.value("user").toObject().value("token").toString(), "Bearer " + kToken);
    QCOMPARE(QJsonDocument::fromJson(room.toUtf8()).object().value("roomid").toString(),
             QStringLiteral("c1"));
    QVERIFY(!m_view->scripts.at(0).contains(QLatin1Char('\n')));

    // The token goes to the page only.
    for (const QString &line : log.messages())
        QVERIFY2(!line.contains(kToken), qPrintable(line));
    for (const ReportRecorder::Call &call : reports.calls())
        QVERIFY(!call.arguments.contains(kToken));

    // Logged in: a second log-in sends nothing.
    m_adapter->chatloginResponse(1);
    QTRY_VERIFY(m_adapter->isLogIn());
    m_adapter->StartLogIn(QStringLiteral("http://chat.test/pages/chat"));
    QCOMPARE(m_view->scripts.size(), 2);
}

void tst_CefChatWebAdapter::loginRetry_data()
{
    QTest::addColumn<QString>("pageUrl");
    QTest::addColumn<bool>("retried");

    QTest::newRow("plain http page: once over https") << "http://chat.test/pages/chat" << true;
    QTest::newRow("https page: no second attempt") << "https://chat.test/pages/chat" << false;
}

void tst_CefChatWebAdapter::loginRetry()
{
    QFETCH(QString, pageUrl);
    QFETCH(bool, retried);
    ReportRecorder reports;

    m_adapter->StartLogIn(pageUrl);
    m_view->scripts.clear();
    m_adapter->loginFailed();
    QTest::qWait(20); // the retry runs on a later turn, or not at all
    QCOMPARE(m_view->scripts.size(), retried ? 2 : 0);
    if (retried) {
        const QString config = argumentOf(m_view->scripts.at(0), "ENTRY.setConfigInfo");
        QCOMPARE(QJsonDocument::fromJson(config.toUtf8()).object().value("address").toString(),
                 QStringLiteral("https://chat.test:8080/"));
        QCOMPARE(reports.arguments("ReportCommonLog::keyInfo"),
                 (QList<QVariantList>{{"common", "15", "chat connect https address"}}));
    } else {
        QVERIFY(reports.arguments("ReportCommonLog::keyInfo").isEmpty());
    }
    QVERIFY(reports.arguments("ReportCommonLog::error").isEmpty());

    m_view->scripts.clear();
    m_adapter->loginFailed();
    QTRY_COMPARE(reports.arguments("ReportCommonLog::error"),
                 (QList<QVariantList>{{"common", "7", "chat join failed", ""}}));
    QVERIFY(m_view->scripts.isEmpty());
}

void tst_CefChatWebAdapter::loginStates()
{
    QSignalSpy success(m_adapter, &CefChatWebAdapter::chatLogInSuccess);
    QSignalSpy lost(m_adapter, &CefChatWebAdapter::chatDisconnect);
    m_adapter->chatloginResponse(1);
    QTRY_COMPARE(success.count(), 1);
    QVERIFY(m_adapter->isLogIn());
    m_adapter->chatloginResponse(0);
    QTRY_COMPARE(lost.count(), 1);
    QCOMPARE(success.count(), 1);
    QVERIFY(!m_adapter->isLogIn());

    // Logging out changes the state without a word.
    m_adapter->chatloginResponse(1);
    QTRY_VERIFY(m_adapter->isLogIn());
    m_adapter->logOut();
    QVERIFY(!m_adapter->isLogIn());
    QCOMPARE(m_view->scripts.last(), QStringLiteral("ENTRY.leaveRoom()"));
    QCOMPARE(lost.count(), 1);
}

void tst_CefChatWebAdapter::classOperationsWaitForThePage()
{
    emit NotificationCenter::instance()->signal_displayClassOperate("start", "1700000000000");
    QVERIFY(m_view->scripts.isEmpty());

    m_adapter->onStartConnect();
    const QStringList expected{"CHAT.displayClassOperateFromClient('start','1700000000000')"};
    QTRY_COMPARE(m_view->scripts, expected);
    m_adapter->onStartConnect();
    QTest::qWait(20);
    QCOMPARE(m_view->scripts, expected);

    // Logged in: at once.
    m_adapter->setLogIn(true);
    m_adapter->displayClassOperate("end", "1700000001000");
    QCOMPARE(m_view->scripts.last(),
             QStringLiteral("CHAT.displayClassOperateFromClient('end','1700000001000')"));

    // A reset drops what waits.
    m_adapter->setLogIn(false);
    m_adapter->displayClassOperate("start", "1");
    m_adapter->reset();
    m_adapter->onStartConnect();
    QTest::qWait(20);
    QCOMPARE(m_view->scripts.size(), 2);
}

void tst_CefChatWebAdapter::unreadCountsAndNotices()
{
    QSignalSpy unread(m_adapter, &CefChatWebAdapter::sigImUnreadMsgNumChanged);
    m_adapter->onRecvUnreadMsg(3);
    m_adapter->onRecvUnreadMsg(3);
    QTRY_COMPARE(unread.count(), 2);
    QCOMPARE(unread.at(0).at(0).toInt(), 3);
    QCOMPARE(unread.at(1).at(0).toInt(), 6);
    QCOMPARE(m_adapter->getUnreadMsgNum(), 6);
    m_adapter->logOut();
    QCOMPARE(m_adapter->getUnreadMsgNum(), 0);

    QSignalSpy published(m_adapter, &CefChatWebAdapter::signal_PublishNoticeResult);
    for (const char *answer : {"true", "TRUE", "", "false"})
        m_adapter->onPublishNoticeResult("notice", answer);
    QTRY_COMPARE(published.count(), 4);
    QCOMPARE(published.at(0), (QVariantList{"notice", true}));
    for (int i = 1; i < 4; ++i)
        QCOMPARE(published.at(i).at(1).toBool(), false);

    QSignalSpy notices(m_adapter, &CefChatWebAdapter::recivedNotice);
    m_adapter->onReciveNotice("hello");
    QTRY_COMPARE(notices.count(), 1);
}

void tst_CefChatWebAdapter::jsErrorsAreShortened()
{
    LogCapture log;
    const QString message(80, QLatin1Char('x'));
    m_adapter->onRecordJsLog("e", message);
    m_adapter->onRecordJsLog("i", message);
    QTRY_COMPARE(log.count("chat-error-happen:", QtCriticalMsg), 1);
    QVERIFY(log.contains("chat-error-happen:" + message.left(50)));
    QVERIFY(!log.contains("chat-error-happen:" + message.left(51)));
    QCOMPARE(log.count("chat:JsLog:i:" + message), 1);
}

void tst_CefChatWebAdapter::hostileTextsStayLiterals_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quote and call") << "');alert(1);//";
    QTest::newRow("double quote") << "\");x(\"";
    QTest::newRow("backslash before quote") << "\\');x('";
    QTest::newRow("line ends") << "a\nb\r\xe2\x80\xa8"
                                  "c";
    QTest::newRow("script end") << "</script><b>";
}

void tst_CefChatWebAdapter::hostileTextsStayLiterals()
{
    QFETCH(QString, text);
    m_adapter->onSendMessage(text, true);
    QCOMPARE(argumentOf(m_view->scripts.last(), "CHAT.sendChatMsg"), text);
    m_adapter->sendNoticeMsg(text);
    QCOMPARE(argumentOf(m_view->scripts.last(), "CHAT.sendNoticeMsg"), text);
    // Two arguments: the literals stay apart.
    m_adapter->unspeakOperate(text, "1");
    const QString script = m_view->scripts.last();
    QVERIFY2(script.endsWith("','1')"), qPrintable(script));
    QCOMPARE(argumentOf(script.left(script.size() - 6) + "')", "CHAT.unspeakOperate"), text);
    for (const QString &made : m_view->scripts) {
        QVERIFY(!made.contains(QLatin1Char('\n')));
        QVERIFY(!made.contains(QLatin1String("</script")));
    }
}

void tst_CefChatWebAdapter::pictureUploads()
{
    const QByteArray picture("aGk=\0tail", 9);
    m_adapter->uploadpicStart("im", "a.png", 4, 3, picture);
    m_adapter->uploadpicFinished("doc", "a.png", "https://pics.test/a.png", 4, 3);
    QVERIFY(m_view->scripts.isEmpty()); // logged out, and not the chat's upload

    // Logged out: the page hears the end without an address.
    m_adapter->uploadpicFinished("im", "it's.png", "https://pics.test/a.png", 4, 3);
    QCOMPARE(m_view->scripts.last(), QStringLiteral("CHAT.sendpicfinished('it\\'s.png','',4,3)"));

    m_adapter->setLogIn(true);
    m_adapter->uploadpicStart("im", "a.png", 4, 3, picture);
    QCOMPARE(m_view->scripts.last(), QStringLiteral("CHAT.sendpicstart('a.png',4,3,'aGk=')"));
    m_adapter->uploadpicProcess("im", "a.png", 40);
    QCOMPARE(m_view->scripts.last(), QStringLiteral("CHAT.updateuploadprocess('a.png',40)"));
    m_adapter->uploadpicFinished("im", "a.png", "https://pics.test/a.png", 4, 3);
    QCOMPARE(m_view->scripts.last(),
             QStringLiteral("CHAT.sendpicfinished('a.png','https://pics.test/a.png',4,3)"));
}

void tst_CefChatWebAdapter::microphoneBroadcast()
{
    MemberNode student;
    student.uid = QStringLiteral("s1");
    student.uname = QStringLiteral("O'Brien");
    LargeClassStudentInfo::instance()->addOnstudent(student);

    m_adapter->onAuthorizeAudioNotify("s1", StreamType(2));
    m_adapter->onAuthorizeAudioNotify("s1", StreamType(3));
    m_adapter->onAuthorizeAudioNotify("nobody", StreamType(2));
    const QString given = QStringLiteral("CHAT.sendGiveMicBroadcast('O\\'Brien',1)");
    QTRY_COMPARE(m_view->scripts, QStringList{given});
    QVERIFY(m_adapter->isStudentIsSpeak("s1"));
    QVERIFY(LargeClassStudentInfo::instance()->getAudioState("s1"));

    m_adapter->onAuthorizeAudioNotify("s1", StreamType_None);
    m_adapter->onAuthorizeAudioNotify("s1", StreamType_None);
    QTRY_COMPARE(m_view->scripts.size(), 2);
    QTest::qWait(20);
    QCOMPARE(m_view->scripts,
             (QStringList{given, QStringLiteral("CHAT.sendGiveMicBroadcast('O\\'Brien',0)")}));
    QVERIFY(!m_adapter->isStudentIsSpeak("s1"));

    // Only a teacher's chat keeps microphone holders.
    m_user->type = QStringLiteral("student");
    m_adapter->setStudentSpeak("s1", true);
    QVERIFY(!m_adapter->isStudentIsSpeak("s1"));
}

void tst_CefChatWebAdapter::goneViewDoesNothing()
{
    QPointer<CefChatWebAdapter> adapter = m_adapter;
    LogCapture log;
    // The adapter is the view's child: take it out first to see it alone.
    adapter->setParent(nullptr);
    m_view.reset();
    adapter->onSendMessage("hi", true);
    adapter->StartLogIn("http://chat.test/");
    QCOMPARE(adapter->getUnreadMsgNum(), 0);
    QVERIFY(log.contains("chat:onSendMessage-webView is null"));
    QVERIFY(log.contains("chat:StartLogIn-webView is null"));
    QVERIFY(log.contains("chat:getUnreadMsgNum-webView is null"));
    delete adapter.data();
}

QTEST_MAIN(tst_CefChatWebAdapter)
#include "tst_cefchatwebadapter.moc"
