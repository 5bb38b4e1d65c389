#include "localsocketpeers.h"

#include "utils/localserver/socketfolder.h"
#include "utils/zserver/zserver.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QtTest>

#include <algorithm>
#include <unistd.h>

namespace {

const quint32 kAnswerMe = 0x20000001; // a 32-bit id: the server answers with id + 1

using Message = QPair<quint32, QByteArray>;

class RecordingServer : public CZServer
{
public:
    QList<Message> messages;
    QList<stInnerClient *> connections;

protected:
    void onMessage(const zHeader &header, stInnerClient *client) override
    {
        const QByteArray body = client->recvBuf.left(header.length);
        messages.append({header.id, body});
        connections.append(client);
        if (header.id == kAnswerMe && addHeader(header.id + 1, body, client))
            writeOut(client);
    }
};

class RecordingClient : public CZClient
{
public:
    QList<Message> messages;

protected:
    void onMessage(const zHeader &header) override
    {
        messages.append({header.id, messageBody(header)});
    }
};

QByteArray message(quint32 id, const QByteArray &body)
{
    QByteArray bytes;
    ns_zframe::appendMessage(bytes, id, body);
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(zTestRecord)

class tst_ZServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void headerLayout_data();
    void headerLayout();
    void framing_data();
    void framing();
    void testMessageIsEchoed_data();
    void testMessageIsEchoed();
    void clientAndServerExchange();
    void oversizeBodiesAreRefused();
    void initOnConnectedClientKeepsConnection();
    void serverIsOwnerOnly();
    void foreignServerIsRefused();

private:
    std::unique_ptr<RecordingServer> m_server;
    QString m_name;
};

void tst_ZServer::init()
{
    m_name = LocalSocketPeers::uniqueName("zserver");
    m_server = std::make_unique<RecordingServer>();
    QVERIFY(m_server->init(m_name));
}

void tst_ZServer::cleanup()
{
    m_server.reset();
}

void tst_ZServer::headerLayout_data()
{
    QTest::addColumn<quint32>("id");
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("test-message") << quint32(4097) << 3 << QByteArray::fromHex("0110000003000100");
    QTest::newRow("32-bit-id") << quint32(0x12345678) << 0
                               << QByteArray::fromHex("7856341200000100");
    QTest::newRow("largest-body") << quint32(1) << 65535 << QByteArray::fromHex("01000000ffff0100");
}

void tst_ZServer::headerLayout()
{
    QFETCH(quint32, id);
    QFETCH(int, bodySize);
    QFETCH(QByteArray, expected);

    const QByteArray bytes = message(id, QByteArray(bodySize, 'x'));
    QCOMPARE(bytes.left(zHeader::kSize), expected);
    QCOMPARE(bytes.size(), zHeader::kSize + bodySize);
    const zHeader header = zHeader::fromBytes(bytes.constData());
    QCOMPARE(header.id, id);
    QCOMPARE(int(header.length), bodySize);
}

void tst_ZServer::framing_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<Message>>("expected");

    const QByteArray chinese = QStringLiteral("板书已保存").toUtf8();
    QTest::newRow("one") << message(7, "body") << QList<Message>({{7, "body"}});
    QTest::newRow("two-in-one-read") << message(7, "first") + message(8, "second")
                                     << QList<Message>({{7, "first"}, {8, "second"}});
    QTest::newRow("empty-body") << message(9, QByteArray()) + message(10, "after")
                                << QList<Message>({{9, QByteArray()}, {10, "after"}});
    QTest::newRow("utf-8") << message(11, chinese) << QList<Message>({{11, chinese}});
}

void tst_ZServer::framing()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<Message>, expected);

    // Whole, in one write.
    QLocalSocket writer;
    writer.connectToServer(ns_localsocket::socketPath(m_name));
    QVERIFY(writer.waitForConnected(2000));
    writer.write(stream);
    QTRY_COMPARE(m_server->messages, expected);

    // Byte by byte: each message goes out once, and never before its last byte.
    QList<int> messageEnds;
    for (const Message &each : expected)
        messageEnds.append((messageEnds.isEmpty() ? 0 : messageEnds.last())
                           + message(each.first, each.second).size());
    m_server->messages.clear();
    for (int written = 1; written <= stream.size(); ++written) {
        writer.write(stream.mid(written - 1, 1));
        writer.flush();
        QCoreApplication::processEvents();
        const auto complete = std::count_if(messageEnds.cbegin(),
                                            messageEnds.cend(),
                                            [written](int end) { return end <= written; });
        QVERIFY(m_server->messages.size() <= complete);
    }
    QTRY_COMPARE(m_server->messages, expected);
}

void tst_ZServer::testMessageIsEchoed_data()
{
    QTest::addColumn<zTestRecord>("record");
    QTest::newRow("sample") << zTestRecord{"a", "b", "c", 33, 1};
    QTest::newRow("chinese-and-negative")
            << zTestRecord{QStringLiteral("老师"), QString(), QStringLiteral("学生"), -5, -1};
}

void tst_ZServer::testMessageIsEchoed()
{
    QFETCH(zTestRecord, record);

    QLocalSocket peer;
    peer.connectToServer(ns_localsocket::socketPath(m_name));
    QVERIFY(peer.waitForConnected(2000));
    peer.write(message(zHeader::kTestMessageId, record.encode()));

    QByteArray answer;
    QTRY_VERIFY((answer += peer.readAll()).size() >= zHeader::kSize
                && answer.size() >= zHeader::kSize + zHeader::fromBytes(answer.constData()).length);
    const zHeader header = zHeader::fromBytes(answer.constData());
    QCOMPARE(header.id, zHeader::kTestMessageId);
    QCOMPARE(header.version, quint16(1));
    QCOMPARE(zTestRecord::decode(answer.mid(zHeader::kSize)), record);
    QVERIFY(m_server->messages.isEmpty());
}

void tst_ZServer::clientAndServerExchange()
{
    RecordingClient client;
    QVERIFY(client.init(m_name));
    QVERIFY(client.sendTest());
    QVERIFY(client.sendMsg(kAnswerMe, "question"));

    QTRY_COMPARE(client.messages, QList<Message>({{kAnswerMe + 1, "question"}}));
    QCOMPARE(m_server->messages, QList<Message>({{kAnswerMe, "question"}}));

    // Messages are staged with addHeader and go out with the next send.
    QVERIFY(client.addHeader(21, "staged"));
    QVERIFY(client.sendMsg(22, "sent"));
    QTRY_COMPARE(m_server->messages.size(), 3);
    QCOMPARE(m_server->messages.mid(1), QList<Message>({{21, "staged"}, {22, "sent"}}));
}

void tst_ZServer::oversizeBodiesAreRefused()
{
    RecordingClient client;
    QVERIFY(client.init(m_name));
    QVERIFY(!client.sendMsg(30, QByteArray(65536, 'x')));
    QVERIFY(!client.addHeader(31, QByteArray(70000, 'x')));
    QVERIFY(client.sendMsg(32, QByteArray(65535, 'y')));

    QTRY_COMPARE(m_server->messages.size(), 1);
    QCOMPARE(m_server->messages.at(0).first, quint32(32));
    QCOMPARE(m_server->messages.at(0).second, QByteArray(65535, 'y'));
}

void tst_ZServer::initOnConnectedClientKeepsConnection()
{
    RecordingClient client;
    QVERIFY(client.init(m_name));
    QVERIFY(client.sendMsg(40, "one"));
    QVERIFY(client.init(LocalSocketPeers::uniqueName("elsewhere")));
    QVERIFY(client.sendMsg(41, "two"));

    QTRY_COMPARE(m_server->connections.size(), 2);
    QCOMPARE(m_server->connections.at(0), m_server->connections.at(1));

    RecordingClient absent;
    QVERIFY(!absent.init(LocalSocketPeers::uniqueName("absent")));
    QVERIFY(!absent.isConnected());
}

void tst_ZServer::serverIsOwnerOnly()
{
    const QFileInfo endpoint(ns_localsocket::socketPath(m_name));
    QVERIFY(endpoint.exists());
    QCOMPARE(endpoint.ownerId(), uint(::getuid()));
    QCOMPARE(
            endpoint.permissions()
                    & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
}

void tst_ZServer::foreignServerIsRefused()
{
    if (!ForeignUserScope::available())
        QSKIP("needs root to listen as another user");
    RecordingServer foreign;
    const QString name = LocalSocketPeers::sharedSocketPath("foreign");
    {
        ForeignUserScope scope;
        QVERIFY(foreign.init(name));
    }
    RecordingClient client;
    QVERIFY(!client.init(name));
    QVERIFY(!client.isConnected());
}

QTEST_GUILESS_MAIN(tst_ZServer)
#include "tst_zserver.moc"
