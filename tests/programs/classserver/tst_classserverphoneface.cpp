#include "classserverrun.h"
#include "testenvironment.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTcpSocket>
#include <QUrl>
#include <QtTest>

namespace {

const char kClassId[] = "3001";
const char kTeacher[] = "1001";
const char kStudent[] = "2001";
// Stands in for the machine's address on the local network.
const char kPhoneHost[] = "127.0.0.2";
const char kPhonePage[] = "/pages/phoneupload#";

// What the phone page reads from the link's fragment.
QJsonObject codeOfLink(const QString &link)
{
    const QString fragment = link.mid(link.indexOf('#') + 1);
    const QByteArray base64 = QByteArray::fromPercentEncoding(fragment.toLatin1());
    return QJsonDocument::fromJson(QByteArray::fromBase64(base64)).object();
}

} // namespace

/*
 * The phone upload page on an address of the local network, which the
 * class server takes only when told (--phone-address): a second loopback
 * address stands in for it. The QR code's link names that address and
 * carries a token good for the phone upload alone; the page and its two
 * uploads work there with it; nothing else is served there, and no
 * member's own token is taken there.
 */
class tst_ClassServerPhoneFace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void linkNamesThePhoneAddress();
    void pictureFromThePhoneReachesTheClass();
    void nothingElseIsServedThere_data();
    void nothingElseIsServedThere();
    void uploadsThereTakeOnlyTheLinksToken_data();
    void uploadsThereTakeOnlyTheLinksToken();
    void linksTokenOpensNothingElse();
    void withoutTheOptionOnlyTheLoopback();

private:
    QString phoneLink(const QString &token, const QString &server = {}) const;

    ClassServerRun m_server;
    QString m_phoneBase;
    QString m_studentToken;
    QString m_phoneToken;
};

void tst_ClassServerPhoneFace::initTestCase()
{
    ClassServerRun::Options options;
    options.moreArguments = QStringList{"--phone-address", kPhoneHost};
    QVERIFY(m_server.start(ClassServerRun::demonstrationSeed(), options));
    m_phoneBase = QStringLiteral("http://%1:%2")
                          .arg(QLatin1String(kPhoneHost))
                          .arg(QUrl(m_server.baseUrl()).port());
    QVERIFY(m_server.output().contains("phone upload page on " + m_phoneBase.toUtf8()));
    m_studentToken = m_server.logIn("student", "pw-s");
    QVERIFY(!m_studentToken.isEmpty());
    m_phoneToken = codeOfLink(phoneLink(m_studentToken)).value("token").toString();
    QVERIFY(!m_phoneToken.isEmpty());
}

void tst_ClassServerPhoneFace::cleanupTestCase()
{
    m_server.stop();
}

QString tst_ClassServerPhoneFace::phoneLink(const QString &token, const QString &server) const
{
    const ClassServerRun::Reply reply
            = m_server.postTo(server.isEmpty() ? m_server.baseUrl() : server,
                              "/qrcode/link",
                              {{"lesson_id", kClassId}, {"provider", "exercises"}},
                              token);
    return reply.ok() ? reply.body.value("data").toObject().value("link").toString() : QString();
}

void tst_ClassServerPhoneFace::linkNamesThePhoneAddress()
{
    const QString link = phoneLink(m_studentToken);
    QVERIFY2(link.startsWith(m_phoneBase + kPhonePage), qPrintable(link));
    const QJsonObject code = codeOfLink(link);
    QCOMPARE(code.value("lessonid").toString(), QString(kClassId));
    QCOMPARE(code.value("provider").toString(), QString("exercises"));
    QCOMPARE(code.value("userid").toString(), QString(kStudent));
    // The member's own log-in stays on this machine.
    QVERIFY(!link.contains(m_studentToken));
    QVERIFY(code.value("token").toString() != m_studentToken);
    // Only the class's members are given one.
    QVERIFY(phoneLink(QString()).isEmpty());
    QVERIFY(phoneLink("not-a-token").isEmpty());
}

void tst_ClassServerPhoneFace::pictureFromThePhoneReachesTheClass()
{
    const ClassServerRun::Reply page = m_server.getFrom(m_phoneBase, "/pages/phoneupload");
    QCOMPARE(page.httpStatus, 200);

    const QByteArray picture = "a phone's picture" + QByteArray(512, '.');
    const ClassServerRun::Reply kept = m_server.postTo(m_phoneBase,
                                                       "/file/upload",
                                                       {{"lesson_id", kClassId}},
                                                       m_phoneToken,
                                                       {"image", "p.jpg", picture});
    QVERIFY2(kept.ok(), qPrintable(QString::number(kept.httpStatus)));
    const QString keptUrl = kept.body.value("data").toObject().value("oss").toString();
    QVERIFY2(keptUrl.startsWith(m_server.baseUrl() + "/files/"), qPrintable(keptUrl));

    const QString teacherToken = m_server.logIn("teacher", "pw-t");
    const auto listener = m_server.subscribe(
            kTeacher, teacherToken, {QStringLiteral("classdesk/%1/push").arg(kClassId)});
    QVERIFY(listener);
    const ClassServerRun::Reply told = m_server.postTo(
            m_phoneBase,
            "/qrcode/uploaded",
            {{"lesson_id", kClassId}, {"provider", "exercises"}, {"url", keptUrl}},
            m_phoneToken);
    QVERIFY2(told.ok(), qPrintable(QString::number(told.httpStatus)));
    QByteArray heard;
    QVERIFY(QTest::qWaitFor(
            [&] {
                heard += listener->readAll();
                return heard.contains("qrcode") && heard.contains(keptUrl.toUtf8());
            },
            30000));
    QVERIFY2(heard.contains(kStudent), heard.constData());
    TestEnvironment::stopProcess(*listener);
}

void tst_ClassServerPhoneFace::nothingElseIsServedThere_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("post");
    QTest::newRow("start page") << "/" << false;
    QTest::newRow("bridge page") << "/pages/bridge" << false;
    QTest::newRow("QR code page") << "/pages/qrcode" << false;
    QTest::newRow("chat page") << "/pages/chat" << false;
    QTest::newRow("localised phone page") << "/en/pages/phoneupload" << false;
    QTest::newRow("classes") << "/page/classes" << false;
    QTest::newRow("kept files") << "/files/" + QString(64, 'a') + ".jpg" << false;
    QTest::newRow("media") << "/media/replay-line-1.avi" << false;
    QTest::newRow("update feed") << "/updates/appcast.xml" << false;
    QTest::newRow("log-in") << "/page/login" << true;
    QTest::newRow("class configuration") << "/service/ini/class" << true;
    QTest::newRow("phone link") << "/qrcode/link" << true;
    QTest::newRow("QR picture") << "/qrcode.svg" << true;
}

void tst_ClassServerPhoneFace::nothingElseIsServedThere()
{
    QFETCH(QString, path);
    QFETCH(bool, post);
    // With every token a member might have: none of them opens more there.
    for (const QString &token : {QString(), m_studentToken, m_phoneToken}) {
        const ClassServerRun::Reply reply
                = post ? m_server.postTo(m_phoneBase, path, {{"lesson_id", kClassId}}, token)
                       : m_server.getFrom(m_phoneBase, path, token);
        QCOMPARE(reply.httpStatus, 404);
    }
}

void tst_ClassServerPhoneFace::uploadsThereTakeOnlyTheLinksToken_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("classId");
    const QString kClass = QString::fromLatin1(kClassId);
    for (const char *path : {"/file/upload", "/qrcode/uploaded"}) {
        const QString name = QString::fromLatin1(path);
        QTest::addRow("%s without a token", path) << name << QString() << kClass;
        QTest::addRow("%s with the member's own token", path)
                << name << QStringLiteral("%M") << kClass;
        QTest::addRow("%s with the link's token for another class", path)
                << name << QStringLiteral("%P") << QStringLiteral("3002");
        QTest::addRow("%s with a made-up phone token", path)
                << name
                << QStringLiteral("phone.MjAwMQ.AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")
                << kClass;
        QTest::addRow("%s with the link's token changed", path)
                << name << QStringLiteral("%PA") << kClass;
    }
}

void tst_ClassServerPhoneFace::uploadsThereTakeOnlyTheLinksToken()
{
    QFETCH(QString, path);
    QFETCH(QString, token);
    QFETCH(QString, classId);
    token.replace("%M", m_studentToken).replace("%P", m_phoneToken);
    const ClassServerRun::Reply reply = m_server.postTo(
            m_phoneBase,
            path,
            {{"lesson_id", classId}, {"provider", "exercises"}, {"url", m_server.baseUrl()}},
            token,
            {"image", "p.jpg", "a picture"});
    QCOMPARE(reply.httpStatus, 403);
}

void tst_ClassServerPhoneFace::linksTokenOpensNothingElse()
{
    // On the loopback too it is no member's log-in.
    QCOMPARE(m_server.get("/page/classes", m_phoneToken).httpStatus, 401);
    QVERIFY(phoneLink(m_phoneToken).isEmpty());
    QVERIFY(!m_server.post("/service/ini/class",
                           {{"app_id", "app"}, {"room_id", kClassId}, {"version", "1.0.0"}},
                           m_phoneToken)
                     .ok());
}

void tst_ClassServerPhoneFace::withoutTheOptionOnlyTheLoopback()
{
    ClassServerRun plain;
    QVERIFY(plain.start(ClassServerRun::demonstrationSeed()));
    QVERIFY(!plain.output().contains("phone upload page"));
    const QString token = plain.logIn("student", "pw-s");
    const ClassServerRun::Reply reply = plain.post(
            "/qrcode/link", {{"lesson_id", kClassId}, {"provider", "exercises"}}, token);
    QVERIFY(reply.ok());
    const QString link = reply.body.value("data").toObject().value("link").toString();
    QVERIFY2(link.startsWith(plain.baseUrl() + kPhonePage), qPrintable(link));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QLatin1String(kPhoneHost)),
                         quint16(QUrl(plain.baseUrl()).port()));
    QVERIFY(!socket.waitForConnected(5000));
    QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
    plain.stop();
}

QTEST_MAIN(tst_ClassServerPhoneFace)
#include "tst_classserverphoneface.moc"
