#include "classserverrun.h"
#include "rawhttpclient.h"
#include "testenvironment.h"
#include "testtiming.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QUrl>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const qint64 kMiB = 1024 * 1024;
// The uploads folder's bound the server is started with: the large uploads
// of one test fit, a file of most of the bound beside them does not.
const qint64 kFolderBytes = 300 * kMiB;
const QByteArray kBoundary = "bound4ry";

// The form of an upload before and after its file's bytes.
QByteArray formHead(const char *classId)
{
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"lesson_id\"\r\n\r\n"
           + classId + "\r\n--" + kBoundary
           + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"film.mp4\"\r\n"
             "Content-Type: video/mp4\r\n\r\n";
}

QByteArray formTail()
{
    return "\r\n--" + kBoundary + "--\r\n";
}

// The request's header for a file of that size.
QByteArray uploadHeader(const QString &token, qint64 fileBytes)
{
    const qint64 length
            = formHead(ClassServerRun::kDemoClass).size() + fileBytes + formTail().size();
    QByteArray header = "POST /file/upload HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                        "Content-Type: multipart/form-data; boundary="
                        + kBoundary + "\r\nContent-Length: " + QByteArray::number(length) + "\r\n";
    if (!token.isEmpty())
        header += "Authorization: Bearer " + token.toUtf8() + "\r\n";
    return header + "\r\n";
}

// A file's bytes a mebibyte at a time: each the same.
QByteArray fileMiB()
{
    QByteArray bytes(int(kMiB), 'f');
    for (int i = 0; i < bytes.size(); i += 4096)
        bytes[i] = char('a' + (i / 4096) % 26);
    return bytes;
}

} // namespace

/*
 * Uploads against the class server: a body goes to disk as it comes, so
 * that large uploads at once leave the server's memory where it was; a
 * member, an address and the uploads folder each have a bound, answered
 * before the body is read, and what an upload held is given back when its
 * connection goes.
 */
class tst_ClassServerUploads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void largeUploadsAtOnceLeaveMemoryFlat();
    void uploadsBeyondTheirBoundsAreRefused_data();
    void uploadsBeyondTheirBoundsAreRefused();

private:
    QString tokenOf(const QString &who) const;
    int bodiesComing() const;

    ClassServerRun m_server;
    QString m_teacherToken;
    QString m_studentToken;
};

void tst_ClassServerUploads::initTestCase()
{
    ClassServerRun::Options options;
    options.moreArguments = QStringList{"--uploads-bytes", QString::number(kFolderBytes)};
    QVERIFY(m_server.start(ClassServerRun::demonstrationSeed(), options));
    m_teacherToken = m_server.logIn("teacher", "pw-t");
    m_studentToken = m_server.logIn("student", "pw-s");
    QVERIFY(!m_teacherToken.isEmpty() && !m_studentToken.isEmpty());
}

void tst_ClassServerUploads::cleanupTestCase()
{
    m_server.stop();
}

QString tst_ClassServerUploads::tokenOf(const QString &who) const
{
    if (who == "teacher")
        return m_teacherToken;
    if (who == "student")
        return m_studentToken;
    // A token of no one, each its own.
    return who.isEmpty() ? QString() : "phone." + who;
}

// The bodies on their way to disk.
int tst_ClassServerUploads::bodiesComing() const
{
    return QDir(m_server.dataFolder() + "/uploads/incoming").entryList(QDir::Files).size();
}

// Four uploads of 64 MiB by two members, their bodies sent a mebibyte at a
// time each in turn: held in memory they took 2.5 times their size.
void tst_ClassServerUploads::largeUploadsAtOnceLeaveMemoryFlat()
{
    const quint16 port = quint16(QUrl(m_server.baseUrl()).port());
    const qint64 fileBytes = 64 * kMiB;
    const QByteArray piece = fileMiB();
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (const QString &token : {m_teacherToken, m_teacherToken, m_studentToken, m_studentToken}) {
        clients.push_back(std::make_unique<RawHttpClient>());
        QVERIFY(clients.back()->connectTo(port));
        QVERIFY(clients.back()->send(uploadHeader(token, fileBytes)
                                     + formHead(ClassServerRun::kDemoClass)));
    }
    const qint64 idleKiB = TestEnvironment::residentKiB(m_server.processId());
    qint64 peakKiB = idleKiB;
    for (qint64 sent = 0; sent < fileBytes; sent += piece.size()) {
        for (const auto &client : clients)
            QVERIFY(client->send(piece));
        peakKiB = qMax(peakKiB, TestEnvironment::residentKiB(m_server.processId()));
    }
    for (const auto &client : clients) {
        QVERIFY(client->send(formTail()));
        const RawHttpClient::Answer answer = client->readAnswer();
        peakKiB = qMax(peakKiB, TestEnvironment::residentKiB(m_server.processId()));
        QCOMPARE(answer.status, 200);
    }
    qInfo("server resident %lld KiB idle, %lld KiB at most during four 64 MiB uploads",
          idleKiB,
          peakKiB);
    // A sanitizer's allocator keeps what is freed: there resident memory
    // tells nothing of what the server holds.
#if !defined(CLASSDESK_TEST_ADDRESS_SANITIZER) && !defined(CLASSDESK_TEST_THREAD_SANITIZER)
    QVERIFY2(peakKiB - idleKiB < 64 * 1024, "the server held the bodies in memory");
#endif

    // The file is kept whole, once; nothing of the bodies is left behind.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qint64 sent = 0; sent < fileBytes; sent += piece.size())
        hash.addData(piece);
    const QFileInfo kept(m_server.dataFolder() + "/uploads/" + hash.result().toHex() + ".mp4");
    QVERIFY(kept.exists());
    QCOMPARE(kept.size(), fileBytes);
    QTRY_COMPARE(bodiesComing(), 0);
}

void tst_ClassServerUploads::uploadsBeyondTheirBoundsAreRefused_data()
{
    // Uploads under way first (each with its header and a part of its
    // body), then another, whose answer comes before its body or after.
    QTest::addColumn<QStringList>("heldBy");
    QTest::addColumn<QString>("heldFrom");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("from");
    QTest::addColumn<qint64>("fileBytes");
    QTest::addColumn<int>("status");
    const QStringList sixteenPhones = [] {
        QStringList tokens;
        for (int i = 0; i < 16; ++i)
            tokens.append(QStringLiteral("link%1").arg(i));
        return tokens;
    }();
    const QStringList twoOfStudent{"student", "student"};
    // Large enough that a body read on would be seen.
    const qint64 large = 16 * kMiB;
    QTest::newRow("a member's third at once") << twoOfStudent << "127.0.0.1"
                                              << "student"
                                              << "127.0.0.1" << large << 429;
    QTest::newRow("another member beside them") << twoOfStudent << "127.0.0.1"
                                                << "teacher"
                                                << "127.0.0.1" << kMiB << 200;
    QTest::newRow("an address's seventeenth") << sixteenPhones << "127.0.0.3"
                                              << "teacher"
                                              << "127.0.0.3" << large << 429;
    QTest::newRow("another address beside them") << sixteenPhones << "127.0.0.3"
                                                 << "teacher"
                                                 << "127.0.0.4" << kMiB << 200;
    QTest::newRow("beyond the folder's bound") << QStringList() << "127.0.0.1"
                                               << "teacher"
                                               << "127.0.0.1" << 250 * kMiB << 507;
    QTest::newRow("no token") << QStringList() << "127.0.0.1"
                              << ""
                              << "127.0.0.1" << large << 401;
}

void tst_ClassServerUploads::uploadsBeyondTheirBoundsAreRefused()
{
    QFETCH(QStringList, heldBy);
    QFETCH(QString, heldFrom);
    QFETCH(QString, who);
    QFETCH(QString, from);
    QFETCH(qint64, fileBytes);
    QFETCH(int, status);
    const quint16 port = quint16(QUrl(m_server.baseUrl()).port());
    std::vector<std::unique_ptr<RawHttpClient>> held;
    for (const QString &holder : heldBy) {
        held.push_back(std::make_unique<RawHttpClient>(heldFrom));
        QVERIFY(held.back()->connectTo(port));
        QVERIFY(held.back()->send(uploadHeader(tokenOf(holder), kMiB)
                                  + formHead(ClassServerRun::kDemoClass)));
    }
    QTRY_COMPARE(bodiesComing(), heldBy.size());

    RawHttpClient client(from);
    QVERIFY(client.connectTo(port));
    QVERIFY(client.send(uploadHeader(tokenOf(who), fileBytes)
                        + formHead(ClassServerRun::kDemoClass)));
    const QByteArray piece = fileMiB();
    const qint64 sent = client.sendUntilAnswered(piece, fileBytes);
    if (sent == fileBytes)
        QVERIFY(client.send(formTail()));
    QCOMPARE(client.readAnswer().status, status);
    // A refusal comes before the body: the server read no more of it.
    QCOMPARE(sent < fileBytes, status != 200);

    // What the uploads under way held goes with their connections.
    held.clear();
    QTRY_COMPARE(bodiesComing(), 0);
}

QTEST_GUILESS_MAIN(tst_ClassServerUploads)
#include "tst_classserveruploads.moc"
