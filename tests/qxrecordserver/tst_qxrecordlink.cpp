#include "localsocketpeers.h"

#include "qxrecordserver/QxLocalServerWrapper.h"
#include "qxrecordserver/qxnoblocklocalclient.h"
#include "utils/localserver/socketfolder.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The recorder link against a real recorder-side peer on local sockets.
class tst_QxRecordLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sendsArriveInOrderOnePerConnection();
    void failedSendsLetTheNextGo();
    void nothingIsPerformedAfterReset();
    void serverStartsOverStaleSocket();
    void serverHandsOnTextUpToNul_data();
    void serverHandsOnTextUpToNul();
    void serverRefusesOtherUsers();
};

namespace {

using Result = QPair<QString, int>;

// The recorder's server: one message per connection, ended by the
// connection's end.
class RecorderPeer : public QObject
{
public:
    explicit RecorderPeer(const QString &name)
    {
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    m_received[socket].append(socket->readAll());
                });
                connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                    messages.append(m_received.take(socket) + socket->readAll());
                    socket->deleteLater();
                });
            }
        });
        QLocalServer::removeServer(ns_localsocket::socketPath(name));
        m_listening = m_server.listen(ns_localsocket::socketPath(name));
    }
    bool isListening() const { return m_listening; }
    QString name() const { return m_server.serverName(); }

    QList<QByteArray> messages;

private:
    QHash<QLocalSocket *, QByteArray> m_received;
    bool m_listening = false;
    // Last, so that its connections close while the rest still stands.
    QLocalServer m_server;
};

// Results in arrival order, with the thread each was emitted on.
class ResultLog : public QObject
{
public:
    explicit ResultLog(QxNonBlockLocalClient &client)
    {
        connect(
                &client,
                &QxNonBlockLocalClient::signal_sendresult,
                this,
                [this](const QString &data, int code) {
                    QMutexLocker locker(&m_lock);
                    m_results.append({data, code});
                    m_threads.insert(QThread::currentThread());
                },
                Qt::DirectConnection);
    }
    // A copy of its own, not one sharing m_results' data: the sender's thread
    // appends in place once the test's copy is gone, ordered only by Qt 5's
    // relaxed check of the shared count.
    QList<Result> results() const
    {
        QMutexLocker locker(&m_lock);
        return QList<Result>(m_results.cbegin(), m_results.cend());
    }
    QSet<QThread *> threads() const
    {
        QMutexLocker locker(&m_lock);
        return QSet<QThread *>(m_threads.cbegin(), m_threads.cend()); // own copy, as above
    }

private:
    mutable QMutex m_lock;
    QList<Result> m_results;
    QSet<QThread *> m_threads;
};

// A socket file left behind by a server that died: bound, then closed
// without being removed.
bool leaveStaleSocket(const QString &name)
{
    const QByteArray path = QFile::encodeName(ns_localsocket::socketPath(name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound
            = ::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(descriptor);
    return bound && QFile::exists(QFile::decodeName(path));
}

// More than a local socket buffers for a peer that does not read.
QString bigMessage()
{
    return QString(2 * 1024 * 1024, QLatin1Char('x'));
}

} // namespace

void tst_QxRecordLink::initTestCase()
{
    // Failed writes log the whole message, megabytes here.
    QLoggingCategory::setFilterRules(QStringLiteral("classdesk.localsocket.debug=false"));
}

void tst_QxRecordLink::sendsArriveInOrderOnePerConnection()
{
    RecorderPeer peer(LocalSocketPeers::uniqueName("qxs"));
    QVERIFY(peer.isListening());
    QxNonBlockLocalClient client;
    ResultLog log(client);

    const QStringList texts = {QStringLiteral("WM_COPYDATA&1036&/录制/第一课.mp4&42"),
                               QStringLiteral("WM_COPYDATA&1001&start"),
                               QStringLiteral("WM_USER&1040&")};
    for (const QString &text : texts)
        client.sendDataToServer(peer.name(), text);

    QTRY_COMPARE(log.results(), QList<Result>({{texts[0], 0}, {texts[1], 0}, {texts[2], 0}}));
    QTRY_COMPARE(peer.messages.size(), 3);
    QCOMPARE(peer.messages,
             QList<QByteArray>(
                     {texts[0].toLocal8Bit(), texts[1].toLocal8Bit(), texts[2].toLocal8Bit()}));
    // The socket work never ran on the caller's thread.
    QCOMPARE(log.threads().size(), 1);
    QVERIFY(!log.threads().contains(QThread::currentThread()));
}

void tst_QxRecordLink::failedSendsLetTheNextGo()
{
    RecorderPeer peer(LocalSocketPeers::uniqueName("qxs"));
    QVERIFY(peer.isListening());
    QxNonBlockLocalClient client;
    ResultLog log(client);

    client.sendDataToServer(LocalSocketPeers::uniqueName("nobody"), QStringLiteral("unheard"));
    client.sendDataToServer(peer.name(), QString());
    client.sendDataToServer(QString(), QStringLiteral("nameless"));
    client.sendDataToServer(peer.name(), QStringLiteral("WM_USER&1040&"));

    QTRY_COMPARE(log.results(),
                 QList<Result>({{"unheard", QxNonBlockLocalClient::NotConnected},
                                {"", QxNonBlockLocalClient::NothingToSend},
                                {"nameless", QxNonBlockLocalClient::NothingToSend},
                                {"WM_USER&1040&", QxNonBlockLocalClient::Sent}}));
    QTRY_COMPARE(peer.messages, QList<QByteArray>({"WM_USER&1040&"}));
}

void tst_QxRecordLink::nothingIsPerformedAfterReset()
{
    RecorderPeer peer(LocalSocketPeers::uniqueName("qxs"));
    QVERIFY(peer.isListening());
    DeafListener deaf(LocalSocketPeers::uniqueName("stalled"));
    QVERIFY(deaf.isValid());

    QxNonBlockLocalClient client;
    client.setTimeouts(1000, 300);
    ResultLog log(client);
    // The first send holds the worker until its write gives up; the second waits.
    client.sendDataToServer(deaf.name(), bigMessage());
    client.sendDataToServer(peer.name(), QStringLiteral("waiting"));
    QTRY_VERIFY(deaf.hasConnection());
    QVERIFY(client.reset());
    client.sendDataToServer(peer.name(), QStringLiteral("after reset"));

    // A live client's message is the sign that the peer has seen all it will.
    QxNonBlockLocalClient marker;
    marker.sendDataToServer(peer.name(), QStringLiteral("marker"));
    QTRY_COMPARE(peer.messages, QList<QByteArray>({"marker"}));
    QCoreApplication::processEvents();
    QCOMPARE(peer.messages, QList<QByteArray>({"marker"}));
    QCOMPARE(log.results().size(), 1);
    QCOMPARE(log.results().at(0).second, int(QxNonBlockLocalClient::NotWritten));
}

void tst_QxRecordLink::serverStartsOverStaleSocket()
{
    QxLocalServerWrapper server;
    QVERIFY(!server.startServer(QString()));
    server.stopServer(); // nothing to stop yet

    const QString name = LocalSocketPeers::uniqueName("qxc");
    QVERIFY(leaveStaleSocket(name));
    QVERIFY(server.startServer(name));
    QVERIFY(server.startServer(name)); // already listening
    QVERIFY(QxNonBlockLocalClient::isServerExist(name));

    server.stopServer();
    QVERIFY(!QxNonBlockLocalClient::isServerExist(name));
    QVERIFY(server.startServer(name));
    QVERIFY(QxNonBlockLocalClient::isServerExist(name));
}

void tst_QxRecordLink::serverHandsOnTextUpToNul_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("expected");

    QTest::newRow("reply") << QByteArray("1041@2") << QStringLiteral("1041@2");
    QTest::newRow("cut at nul") << QByteArray("1040@0\0junk", 11) << QStringLiteral("1040@0");
    QTest::newRow("utf-8") << QByteArray("1036@\xe5\xae\x8c") << QStringLiteral("1036@完");
}

void tst_QxRecordLink::serverHandsOnTextUpToNul()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, expected);

    QxLocalServerWrapper server;
    const QString name = LocalSocketPeers::uniqueName("qxc");
    QVERIFY(server.startServer(name));
    QSignalSpy received(&server, &QxLocalServerWrapper::signal_recvdata);

    QLocalSocket recorder;
    recorder.connectToServer(ns_localsocket::socketPath(name));
    QVERIFY(recorder.waitForConnected(2000));
    recorder.write(written);
    QVERIFY(recorder.waitForBytesWritten(2000));
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), expected);
}

void tst_QxRecordLink::serverRefusesOtherUsers()
{
    if (!ForeignUserScope::available())
        QSKIP("needs root to connect as another user");
    QxLocalServerWrapper server;
    const QString name = LocalSocketPeers::uniqueName("qxc");
    QVERIFY(server.startServer(name));
    QSignalSpy received(&server, &QxLocalServerWrapper::signal_recvdata);

    QLocalSocket stranger;
    {
        ForeignUserScope foreign;
        stranger.connectToServer(ns_localsocket::socketPath(name));
        QVERIFY(!stranger.waitForConnected(2000));
    }
    QCOMPARE(stranger.error(), QLocalSocket::SocketAccessError);
    QCoreApplication::processEvents();
    QCOMPARE(received.count(), 0);
}

QTEST_GUILESS_MAIN(tst_QxRecordLink)
#include "tst_qxrecordlink.moc"
