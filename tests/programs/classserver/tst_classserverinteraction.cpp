#include "classserverrun.h"
#include "loopbackimsession.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "adapter/defaultbusinessservice.h"
#include "adapter/webonlinetest/webonlinetest.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/cef-web-adapter/cef_web_online_test_adapter.h"
#include "view/dialog/webonlinetestdialog.h"

#include <cefmanager.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const char kClassId[] = "3001";
const char kOtherClassId[] = "3002";
const char kTeacher[] = "1001";
const char kStudent[] = "2001";
const char kRecordPath[] = "/api/interaction/record";
const char kResultPath[] = "/question/result";

QJsonObject seed()
{
    return {{"users",
             QJsonArray{ClassServerRun::seedUser(kTeacher, "teacher", "teacher"),
                        ClassServerRun::seedUser(kStudent, "student", "student"),
                        ClassServerRun::seedUser("2002", "other", "student")}},
            {"classes",
             QJsonArray{QJsonObject{{"id", kClassId},
                                    {"title", "Maths"},
                                    {"teacher", kTeacher},
                                    {"students", QJsonArray{kStudent}}},
                        QJsonObject{{"id", kOtherClassId},
                                    {"title", "Music"},
                                    {"teacher", kTeacher},
                                    {"students", QJsonArray{"2002"}}}}}};
}

} // namespace

/*
 * The class server's side of the online test and the red packets: the
 * question results and the interaction records a student's client sends,
 * each taken from the student it names only, and the student's own client
 * sending both to it from the server's answer page in the real browser.
 */
class tst_ClassServerInteraction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void questionResults_data();
    void questionResults();
    void interactionRecords_data();
    void interactionRecords();
    void studentClientSendsBoth();

private:
    // A record posted as the client posts it: the token without a scheme.
    int postRecord(const QByteArray &authorization, const QByteArray &body);
    QString token(const QString &who) const;

    ClassServerRun m_server;
    QString m_studentToken;
    QString m_otherToken;
};

void tst_ClassServerInteraction::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    WebOnlineTestDialog::setLoadTimeOutSeconds(50);
    QVERIFY(m_server.start(seed()));
    m_studentToken = m_server.logIn("student");
    m_otherToken = m_server.logIn("other");
    QVERIFY(!m_studentToken.isEmpty() && !m_otherToken.isEmpty());
}

void tst_ClassServerInteraction::cleanupTestCase()
{
    m_server.stop();
}

QString tst_ClassServerInteraction::token(const QString &who) const
{
    if (who == QLatin1String("student"))
        return m_studentToken;
    return who == QLatin1String("other") ? m_otherToken : QString();
}

int tst_ClassServerInteraction::postRecord(const QByteArray &authorization, const QByteArray &body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_server.baseUrl() + kRecordPath));
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply = manager.post(request, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(30000))
        return 0;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return status;
}

void tst_ClassServerInteraction::questionResults_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<int>("status");

    QTest::newRow("own-answer") << "student" << kStudent << 200;
    QTest::newRow("another-students-answer") << "student"
                                             << "2002" << 403;
    QTest::newRow("outside-the-class") << "other"
                                       << "2002" << 403;
    QTest::newRow("no-log-in") << "" << kStudent << 401;
}

void tst_ClassServerInteraction::questionResults()
{
    QFETCH(QString, who);
    QFETCH(QString, uid);
    QFETCH(int, status);
    const int before = m_server.records(kResultPath).size();
    const ClassServerRun::Reply reply = m_server.post(
            kResultPath,
            {{"cid", kClassId}, {"uid", uid}, {"tid", "q1"}, {"option", "A"}, {"type", "single"}},
            token(who));
    QCOMPARE(reply.httpStatus, status);
    const QList<QJsonObject> records = m_server.records(kResultPath);
    QCOMPARE(records.size(), before + (status == 200 ? 1 : 0));
    if (status == 200) {
        QVERIFY(reply.ok());
        QCOMPARE(records.last(), (QJsonObject{{"user_id", kStudent}, {"class_id", kClassId}}));
    }
}

void tst_ClassServerInteraction::interactionRecords_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QJsonValue>("studentId");
    QTest::addColumn<int>("type");
    QTest::addColumn<QJsonObject>("classNamed");
    QTest::addColumn<int>("status");

    QTest::newRow("answer") << "student" << QJsonValue(kStudent) << 3 << QJsonObject() << 200;
    QTest::newRow("red-packet-id-as-number")
            << "student" << QJsonValue(2001) << 5 << QJsonObject() << 200;
    QTest::newRow("another-student")
            << "other" << QJsonValue(kStudent) << 4 << QJsonObject() << 403;
    QTest::newRow("id-past-whole-numbers")
            << "student" << QJsonValue(1e300) << 4 << QJsonObject() << 403;
    QTest::newRow("no-log-in") << "" << QJsonValue(kStudent) << 3 << QJsonObject() << 401;
    QTest::newRow("no-interaction-type")
            << "student" << QJsonValue(kStudent) << 9 << QJsonObject() << 400;
    // A record may name only a class of its student's.
    QTest::newRow("naming-its-class")
            << "student" << QJsonValue(kStudent) << 3 << QJsonObject{{"class_id", kClassId}} << 200;
    QTest::newRow("naming-a-class-not-its-own") << "student" << QJsonValue(kStudent) << 4
                                                << QJsonObject{{"class_id", kOtherClassId}} << 403;
    QTest::newRow("room-not-its-own-beside-its-class")
            << "student" << QJsonValue(kStudent) << 5
            << QJsonObject{{"class_id", kClassId}, {"room_id", kOtherClassId}} << 403;
}

void tst_ClassServerInteraction::interactionRecords()
{
    QFETCH(QString, who);
    QFETCH(QJsonValue, studentId);
    QFETCH(int, type);
    QFETCH(QJsonObject, classNamed);
    QFETCH(int, status);
    const int before = m_server.records(kRecordPath).size();
    QJsonObject record{{"course_type", 1},
                       {"type", type},
                       {"interaction_id", 7},
                       {"student_id", studentId},
                       {"student_name", "S"},
                       {"answer", "A"}};
    for (auto it = classNamed.begin(); it != classNamed.end(); ++it)
        record.insert(it.key(), it.value());
    QCOMPARE(postRecord(token(who).toUtf8(), QJsonDocument(record).toJson()), status);
    QCOMPARE(m_server.records(kRecordPath).size(), before + (status == 200 ? 1 : 0));
    if (status == 200 && !classNamed.isEmpty())
        QCOMPARE(m_server.records(kRecordPath).last().value("class_id").toString(),
                 classNamed.value("class_id").toString());
    // What is no record is refused as such.
    if (who == QLatin1String("student"))
        QCOMPARE(postRecord(m_studentToken.toUtf8(), "not json"), 400);
}

void tst_ClassServerInteraction::studentClientSendsBoth()
{
    // The student's own controller, on a context naming this server.
    ClientContext context;
    ClientContext::clientContext = &context;
    context.businessService = new DefaultBusinessService(&context);
    context.setParameter(QStringLiteral("businessServerUrl"), m_server.baseUrl());
    context.setParameter(QStringLiteral("interactionServerUrl"), m_server.baseUrl());
    context.currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"2001","name":"Tom","type":"student"})"));
    context.currentUser->token = m_studentToken;
    context.currentClass = new ClassEntry(QStringLiteral(R"({"id":"3001","roomid":"3001"})"));
    context.currentClass->setParent(&context);
    context.currentClass->teacherId = kTeacher;
    context.currentClass->sameCity = true;
    LoopbackImSession session(kStudent);
    session.inclassOpen = true;
    ImSession::imSession = &session;
    const int results = m_server.records(kResultPath).size();
    const int records = m_server.records(kRecordPath).size();
    {
        // The test starts; the student answers on the server's own page.
        WebOnlineTest test;
        const QJsonObject args{{"tid", "q1"},
                               {"interactionId", 5},
                               {"question", "Which <b>one</b>?"},
                               {"rightAnswer", QJsonArray{"B"}}};
        const QString url = m_server.baseUrl() + "/onlinetest/answer?uid=2001";
        test.onRecivedOnlineTestCmd(QString::fromUtf8(QJsonDocument(QJsonObject{{"cmd", "start"},
                                                                                {"id", "1"},
                                                                                {"args", args},
                                                                                {"url", url}})
                                                              .toJson(QJsonDocument::Compact)),
                                    "1.0",
                                    kTeacher);
        QPointer<WebOnlineTestDialog> window = new WebOnlineTestDialog(&test, nullptr, true);
        window->openUrl(url);
        window->run();
        window->onStartTest(1, QString::fromUtf8(QJsonDocument(args).toJson()));
        QTRY_VERIFY_WITH_TIMEOUT(
                evalInPage(window->webAdapter(),
                           "document.getElementById('question').textContent === 'Which <b>one</b>?'"
                           " && document.querySelectorAll('#choices button').length === 4")
                        .toBool(),
                60000);
        evalInPage(window->webAdapter(),
                   "Array.from(document.querySelectorAll('#choices button'))"
                   ".find(function (b) { return b.textContent === 'B'; }).click(), 1");
        QTRY_COMPARE_WITH_TIMEOUT(session.messages.size(), 1, 30000);
        const QJsonObject report
                = QJsonDocument::fromJson(LoopbackImSession::commandTextOf(
                                                  session.messages.at(0).message, "onlineTest")
                                                  .toUtf8())
                          .object();
        QCOMPARE(report.value("args").toObject().value("qoption").toString(),
                 QStringLiteral("{'result':true,'userid':'2001','score':'1','choice':'B'}"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.records(kRecordPath).size(), records + 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.records(kResultPath).size(), results + 1, 30000);
        window->closePopup();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 60000);
    }
    QCOMPARE(m_server.records(kResultPath).last(),
             (QJsonObject{{"user_id", kStudent}, {"class_id", kClassId}}));
    QCOMPARE(m_server.records(kRecordPath).last().value("user_id").toString(), QString(kStudent));
    ImSession::imSession = nullptr;
    ClientContext::clientContext = nullptr;
    UserManager::soleInstance->reset();
}

QTEST_MAIN(tst_ClassServerInteraction)
#include "tst_classserverinteraction.moc"
