#include "classserverrun.h"
#include "webpagesupport.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "report/reportmanager/reportmanager.h"
#include "view/chatviews/cefchatwebadapter.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/chatviews/noticeboardframe.h"
#include "view/chatviews/noticeedit.h"

#include <cefmanager.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kPageWaitMs = 60000;
// A member sends three chat messages in a window of this long.
constexpr int kRateWindowMs = 5100;
const char kStranger[] = "4001";
// A student's message that would run if it were taken as markup.
const QString kMarkup = QStringLiteral("<b>bold</b> & <img src=x onerror=\"window.hacked=1\">");

QJsonObject seed()
{
    QJsonObject seed = ClassServerRun::demonstrationSeed();
    QJsonArray users = seed.value("users").toArray();
    users.append(ClassServerRun::seedUser(kStranger, "stranger", "student"));
    seed.insert("users", users);
    return seed;
}

QStringList texts(const ClassServerRun::Reply &reply)
{
    QStringList texts;
    for (const QJsonValue &message :
         reply.body.value("data").toObject().value("messages").toArray())
        texts.append(message.toObject().value("text").toString());
    return texts;
}

} // namespace

/*
 * The class's chat on the local class server: its endpoints, and the chat
 * page in the real browser of a teacher's chat view, with the student
 * speaking through the server.
 */
class tst_ClassServerChat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void endpointsRefuse_data();
    void endpointsRefuse();
    void messagesComeInOrderFromAnId();
    void waitingReadIsAnsweredByTheChange_data();
    void waitingReadIsAnsweredByTheChange();
    void teacherAndStudentChatThroughThePage();
    void noticeEndpointRefuses_data();
    void noticeEndpointRefuses();
    void teachersNoticeReachesTheStudent();
    void membersSendThreeInFiveSeconds();

private:
    QString send(const QString &token, const QString &text) const;
    ClassServerRun::Reply messages(const QString &token, qint64 after = 0) const;

    ClassServerRun m_server;
    QString m_teacherToken;
    QString m_studentToken;
};

void tst_ClassServerChat::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    // No report server here: the beacons stay in the test. Sent, each would
    // fail, and the sender's thread would switch lines in the context's
    // table, while a test ends the context it set up.
    ReportManager::instance()->setBeaconSink([](const QString &) {});
    QVERIFY(m_server.start(seed()));
    m_teacherToken = m_server.logIn("teacher", "pw-t");
    m_studentToken = m_server.logIn("student", "pw-s");
    QVERIFY(!m_teacherToken.isEmpty() && !m_studentToken.isEmpty());
}

void tst_ClassServerChat::cleanupTestCase()
{
    QCOMPARE(m_server.stop(), 0);
    ReportManager::instance()->setBeaconSink({});
}

// The id of the message sent, empty when refused; sent again once, when the
// sender's rate window has passed, when refused for the rate.
QString tst_ClassServerChat::send(const QString &token, const QString &text) const
{
    const ClassServerRun::Fields fields{{"room_id", ClassServerRun::kDemoClass}, {"text", text}};
    ClassServerRun::Reply reply = m_server.post("/chat/send", fields, token);
    if (reply.httpStatus == 429) {
        QTest::qWait(kRateWindowMs);
        reply = m_server.post("/chat/send", fields, token);
    }
    return reply.ok() ? QString::number(
                   reply.body.value("data").toObject().value("id").toVariant().toLongLong())
                      : QString();
}

ClassServerRun::Reply tst_ClassServerChat::messages(const QString &token, qint64 after) const
{
    return m_server.get(QStringLiteral("/chat/messages?room_id=%1&after=%2")
                                .arg(QLatin1String(ClassServerRun::kDemoClass))
                                .arg(after),
                        token);
}

void tst_ClassServerChat::endpointsRefuse_data()
{
    QTest::addColumn<QString>("who"); // "", "stranger", "student"
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("httpStatus");

    QTest::newRow("no token") << ""
                              << "hi" << 401;
    QTest::newRow("not in the class") << "stranger"
                                      << "hi" << 403;
    QTest::newRow("empty") << "student"
                           << "   " << 400;
    QTest::newRow("too long") << "student" << QString(1001, QLatin1Char('x')) << 413;
}

void tst_ClassServerChat::endpointsRefuse()
{
    QFETCH(QString, who);
    QFETCH(QString, text);
    QFETCH(int, httpStatus);

    const QString token = who == "student"    ? m_studentToken
                          : who == "stranger" ? m_server.logIn("stranger")
                                              : QString();
    const ClassServerRun::Reply sent = m_server.post(
            "/chat/send", {{"room_id", ClassServerRun::kDemoClass}, {"text", text}}, token);
    QCOMPARE(sent.httpStatus, httpStatus);
    if (who != "student")
        QCOMPARE(messages(token).httpStatus, httpStatus);
    QVERIFY(!texts(messages(m_studentToken)).contains(text));
}

void tst_ClassServerChat::messagesComeInOrderFromAnId()
{
    const QString first = send(m_studentToken, "one");
    QVERIFY(!first.isEmpty());
    QVERIFY(!send(m_teacherToken, "two").isEmpty());
    QVERIFY(!send(m_studentToken, " three ").isEmpty());

    const ClassServerRun::Reply after = messages(m_teacherToken, first.toLongLong());
    QVERIFY(after.ok());
    QCOMPARE(texts(after), (QStringList{"two", "three"}));
    const QJsonArray list = after.body.value("data").toObject().value("messages").toArray();
    QCOMPARE(list.at(0).toObject().value("username").toString(), QString("Ms Lin"));
    QCOMPARE(list.at(1).toObject().value("userid").toString(),
             QString(ClassServerRun::kDemoStudent));
    const QStringList all = texts(messages(m_studentToken));
    QCOMPARE(all.mid(all.size() - 2), texts(after));
}

void tst_ClassServerChat::waitingReadIsAnsweredByTheChange_data()
{
    QTest::addColumn<QString>("change"); // "message", "notice"
    QTest::newRow("a message") << "message";
    QTest::newRow("a notice") << "notice";
}

// A page reads again as soon as an answer comes: a read with nothing new
// waits for the class's chat to change, and a read that has news (here
// another's question, answered the same moment) never waits.
void tst_ClassServerChat::waitingReadIsAnsweredByTheChange()
{
    QFETCH(QString, change);
    const QString newest = send(m_studentToken, "before the wait");
    QVERIFY(!newest.isEmpty());
    const ClassServerRun::Reply now = messages(m_teacherToken, newest.toLongLong());
    const qint64 notice
            = now.body.value("data").toObject().value("notice").toObject().value("serial").toInt();

    QNetworkAccessManager manager;
    QNetworkRequest request(
            QUrl(m_server.baseUrl()
                 + QStringLiteral("/chat/messages?room_id=%1&after=%2&wait=1&notice=%3")
                           .arg(QLatin1String(ClassServerRun::kDemoClass),
                                newest,
                                QString::number(notice))));
    request.setRawHeader("Authorization", "Bearer " + m_teacherToken.toUtf8());
    std::unique_ptr<QNetworkReply> waiting(manager.get(request));
    // Asked after it, answered first: the first waits.
    QVERIFY(messages(m_teacherToken).ok());
    QVERIFY(!waiting->isFinished());

    if (change == "message") {
        QVERIFY(!send(m_teacherToken, "wakes the reader").isEmpty());
    } else {
        QVERIFY(m_server.post("/chat/notice",
                              {{"room_id", ClassServerRun::kDemoClass},
                               {"notice", "Quiet, please"}},
                              m_teacherToken)
                        .ok());
    }
    QTRY_VERIFY_WITH_TIMEOUT(waiting->isFinished(), 10000);
    const QJsonObject data
            = QJsonDocument::fromJson(waiting->readAll()).object().value("data").toObject();
    if (change == "message") {
        const QJsonArray list = data.value("messages").toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).toObject().value("text").toString(), QString("wakes the reader"));
    } else {
        QCOMPARE(data.value("notice").toObject().value("text").toString(),
                 QString("Quiet, please"));
    }

    // Something newer than the reader has: answered at once.
    request.setUrl(QUrl(m_server.baseUrl()
                        + QStringLiteral("/chat/messages?room_id=%1&after=%2&wait=1&notice=0")
                                  .arg(QLatin1String(ClassServerRun::kDemoClass), newest)));
    waiting.reset(manager.get(request));
    QTRY_VERIFY_WITH_TIMEOUT(waiting->isFinished(), 10000);
    QCOMPARE(waiting->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
}

void tst_ClassServerChat::teacherAndStudentChatThroughThePage()
{
    // The teacher's client, as the class configuration sets it up.
    const ClassServerRun::Reply configuration = m_server.post(
            "/service/ini/class", {{"room_id", ClassServerRun::kDemoClass}}, m_teacherToken);
    QVERIFY(configuration.ok());
    const QJsonObject data = configuration.body.value("data").toObject();
    ClientContext context;
    ClientContext::clientContext = &context;
    // The in-class channel's address, which the chat page does not use.
    context.setParameter("imserverUrl", m_server.brokerAddress());
    User teacher(ClassServerRun::kDemoTeacher,
                 "Ms Lin",
                 QString(),
                 "teacher",
                 m_teacherToken,
                 QString(),
                 QString());
    context.currentUser = &teacher;
    context.currentClass = new ClassEntry(
            QStringLiteral(R"({"id":"%1","status":1})").arg(ClassServerRun::kDemoClass));
    context.currentClass->setParent(&context);

    // Said before the teacher came: history.
    QVERIFY(!send(m_studentToken, kMarkup).isEmpty());

    CefChatWebView view;
    CefChatWebAdapter *chat = view.getChatChannel();
    QSignalSpy loggedIn(chat, &CefChatWebAdapter::chatLogInSuccess);
    QSignalSpy unread(chat, &CefChatWebAdapter::sigImUnreadMsgNumChanged);
    const QString pageUrl = data.value("imPageUrl").toString() + "?pcnewarch=1";
    view.enterRoom(pageUrl);
    QTRY_COMPARE_WITH_TIMEOUT(loggedIn.count(), 1, kPageWaitMs);

    const QString shown = QStringLiteral(
            "Array.prototype.map.call(document.querySelectorAll('#messages li.chat'),"
            " function (li) { return li.querySelector('.text').textContent; })");
    QTRY_VERIFY_WITH_TIMEOUT(evalInPage(chat, shown).toStringList().contains(kMarkup), kPageWaitMs);
    QCOMPARE(evalInPage(chat, "String(window.hacked)").toString(), QString("undefined"));
    QCOMPARE(evalInPage(chat, "document.querySelectorAll('#messages b, #messages img').length")
                     .toInt(),
             0);

    // The student speaks now: it reaches the teacher's page, after what came
    // before, and counts as unread while the chat is not shown.
    QVERIFY(!send(m_studentToken, "question from Tom").isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(evalInPage(chat, shown).toStringList().endsWith("question from Tom"),
                             kPageWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(unread.count(), 1, kPageWaitMs);
    QCOMPARE(unread.first().first().toInt(), 1);

    // The teacher answers through the bridge: the student reads it.
    chat->onSendMessage("answer from Ms Lin", true);
    QTRY_VERIFY_WITH_TIMEOUT(texts(messages(m_studentToken)).endsWith("answer from Ms Lin"),
                             kPageWaitMs);
    const QStringList before = texts(messages(m_teacherToken));
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage(chat, shown).toStringList(), before, kPageWaitMs);

    // The teacher's own start and the server's word of it: the page says
    // once that the class has started; its end comes after.
    const QString hints = QStringLiteral(
            "Array.prototype.map.call(document.querySelectorAll('#messages li.hint'),"
            " function (li) { return li.textContent; })");
    Q_EMIT NotificationCenter::instance()->signal_displayClassOperate("start", "1798468636000");
    Q_EMIT NotificationCenter::instance()->signal_displayClassOperate("start", "1798468636");
    Q_EMIT NotificationCenter::instance()->signal_displayClassOperate("end", "1798468700");
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage(chat, hints).toStringList(),
                              (QStringList{"The class has started.", "The class has ended."}),
                              kPageWaitMs);

    // Leaving and entering again: the page is kept, logs in directly and
    // shows the whole history again, in order.
    view.reset();
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage(chat, shown).toStringList(), QStringList(), kPageWaitMs);
    view.initPage(pageUrl);
    QTRY_COMPARE_WITH_TIMEOUT(loggedIn.count(), 2, kPageWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage(chat, shown).toStringList(), before, kPageWaitMs);

    ClientContext::clientContext = nullptr;
    context.currentUser = nullptr;
}

void tst_ClassServerChat::noticeEndpointRefuses_data()
{
    QTest::addColumn<QString>("who"); // "", "stranger", "student", "teacher"
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("httpStatus");

    QTest::newRow("no token") << ""
                              << "n1" << 401;
    QTest::newRow("not in the class") << "stranger"
                                      << "n2" << 403;
    QTest::newRow("a student") << "student"
                               << "n3" << 403;
    QTest::newRow("too long") << "teacher" << QString(2001, QLatin1Char('x')) << 413;
}

void tst_ClassServerChat::noticeEndpointRefuses()
{
    QFETCH(QString, who);
    QFETCH(QString, notice);
    QFETCH(int, httpStatus);
    const QString token = who == "student"    ? m_studentToken
                          : who == "teacher"  ? m_teacherToken
                          : who == "stranger" ? m_server.logIn("stranger")
                                              : QString();

    const ClassServerRun::Reply sent = m_server.post(
            "/chat/notice", {{"room_id", ClassServerRun::kDemoClass}, {"notice", notice}}, token);

    QCOMPARE(sent.httpStatus, httpStatus);
    const QJsonObject kept
            = messages(m_studentToken).body.value("data").toObject().value("notice").toObject();
    QVERIFY(kept.value("text").toString() != notice);
}

void tst_ClassServerChat::teachersNoticeReachesTheStudent()
{
    const ClassServerRun::Reply configuration = m_server.post(
            "/service/ini/class", {{"room_id", ClassServerRun::kDemoClass}}, m_teacherToken);
    QVERIFY(configuration.ok());
    const QString pageUrl
            = configuration.body.value("data").toObject().value("imPageUrl").toString()
              + "?pcnewarch=1";
    ClientContext context;
    ClientContext::clientContext = &context;
    context.setParameter("imserverUrl", m_server.brokerAddress());
    context.currentClass = new ClassEntry(
            QStringLiteral(R"({"id":"%1","status":2})").arg(ClassServerRun::kDemoClass));
    context.currentClass->setParent(&context);
    User teacher(
            ClassServerRun::kDemoTeacher, "Ms Lin", QString(), "teacher", m_teacherToken, {}, {});
    User student(ClassServerRun::kDemoStudent, "Tom", QString(), "student", m_studentToken, {}, {});

    // The teacher's page and board, wired as the teacher's side panel does.
    context.currentUser = &teacher;
    CefChatWebView teacherView;
    CefChatWebAdapter *teacherChat = teacherView.getChatChannel();
    NoticeBoardFrame board;
    board.setup();
    board.setCanEdit(true);
    connect(&board,
            &NoticeBoardFrame::publishNotice,
            teacherChat,
            &CefChatWebAdapter::sendNoticeMsg);
    connect(teacherChat,
            &CefChatWebAdapter::chatLogInSuccess,
            &board,
            &NoticeBoardFrame::onEnablePublish);
    connect(teacherChat,
            &CefChatWebAdapter::signal_PublishNoticeResult,
            &board,
            &NoticeBoardFrame::slot_onPublishNoticeResult);
    QSignalSpy teacherIn(teacherChat, &CefChatWebAdapter::chatLogInSuccess);
    teacherView.enterRoom(pageUrl);
    QTRY_COMPARE_WITH_TIMEOUT(teacherIn.count(), 1, kPageWaitMs);

    // The student's page logs in with the student's own configuration.
    context.currentUser = &student;
    CefChatWebView studentView;
    CefChatWebAdapter *studentChat = studentView.getChatChannel();
    NoticeBoardFrame studentBoard;
    studentBoard.setup();
    connect(studentChat,
            &CefChatWebAdapter::recivedNotice,
            &studentBoard,
            &NoticeBoardFrame::onRecvNotice);
    QSignalSpy studentIn(studentChat, &CefChatWebAdapter::chatLogInSuccess);
    studentView.enterRoom(pageUrl);
    QTRY_COMPARE_WITH_TIMEOUT(studentIn.count(), 1, kPageWaitMs);

    // The teacher writes and saves: the page confirms, the student reads it.
    const QString notice = QStringLiteral("明天 9:00 考试, 100% \"必到\" ');x('");
    board.findChild<QPushButton *>(QStringLiteral("notice_editbtn"))->click();
    board.findChild<NoticeEdit *>()->setPlainText(notice);
    board.findChild<QPushButton *>(QStringLiteral("noticesavebtn"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(board.confirmedNotice(), notice, kPageWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(studentBoard.notice(), notice, kPageWaitMs);
    QCOMPARE(studentBoard.findChild<NoticeEdit *>()->toPlainText(), notice);

    // Saving only blanks takes the notice away for everyone.
    board.findChild<QPushButton *>(QStringLiteral("notice_editbtn"))->click();
    board.findChild<NoticeEdit *>()->setPlainText(QStringLiteral("  "));
    board.findChild<QPushButton *>(QStringLiteral("noticesavebtn"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(studentBoard.notice(), QString(), kPageWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(board.confirmedNotice(), QString(), kPageWaitMs);

    ClientContext::clientContext = nullptr;
    context.currentUser = nullptr;
}

// One member sending as fast as it can: three go, the rest are refused
// until the window passes, and the others still send.
void tst_ClassServerChat::membersSendThreeInFiveSeconds()
{
    QTest::qWait(kRateWindowMs);
    const ClassServerRun::Fields fields{{"room_id", ClassServerRun::kDemoClass}, {"text", "again"}};
    QList<int> statuses;
    for (int i = 0; i < 6; ++i)
        statuses << m_server.post("/chat/send", fields, m_studentToken).httpStatus;
    QCOMPARE(statuses, (QList<int>{200, 200, 200, 429, 429, 429}));
    QVERIFY(!send(m_teacherToken, "the teacher still speaks").isEmpty());
    QTest::qWait(kRateWindowMs);
    QCOMPARE(m_server.post("/chat/send", fields, m_studentToken).httpStatus, 200);
}

QTEST_MAIN(tst_ClassServerChat)
#include "tst_classserverchat.moc"
