#include "localsocketpeers.h"
#include "logcapture.h"
#include "utils/localserver/socketfolder.h"

#include "singleapplication.h"
#include "utils/utility.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QWidget>
#include <QtEndian>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char kSecondInstanceRole[] = "--as-second-instance";
const QByteArray kProgramPath = "/Applications/x";
const QByteArray kLaunchUrl = "ovcr://enter?x=1";

// The child's part: a later copy started with the given arguments. Exits 0
// when it found a running copy and handed its arguments over.
int runSecondInstance(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString serverName = QString::fromLocal8Bit(argv[2]);
    int forwardedCount = argc - 3;
    char **forwarded = argv + 3;
    SingleApplication guard(serverName);
    guard.initArgs(forwardedCount, forwarded);
    return guard.isRunning() ? 0 : 2;
}

// As main() starts the guard for a program started without arguments. The
// guard keeps the argument vector, so it lives as long as the test program.
void initAsFirstStart(SingleApplication &guard)
{
    static char program[] = "classdesk";
    static char *argv[] = {program, nullptr};
    static int argc = 1;
    guard.initArgs(argc, argv);
}

QByteArray packetOf(qint32 total, qint32 count, const QByteArray &body)
{
    QByteArray packet(8, '\0');
    qToLittleEndian<qint32>(total, packet.data());
    qToLittleEndian<qint32>(count, packet.data() + 4);
    return packet + body;
}

// A socket file left behind by a process that ended without closing it.
bool leaveStaleSocket(const QString &name)
{
    const QByteArray path = QFile::encodeName(ns_localsocket::socketPath(name));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(QString::fromLocal8Bit(path));
}

} // namespace

class tst_SingleApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void secondInstanceSendsOnePacketAndEnds();
    void firstInstanceRaisesItsWindowAndTakesTheLaunch();
    void staleSocketIsReplaced();
    void malformedPacketsOnlyRaiseTheWindow_data();
    void malformedPacketsOnlyRaiseTheWindow();
    void packetKeepsWithinItsBound();
    void launchWithUserStaysMarked();
    void roomIdOfForwardedUrl_data();
    void roomIdOfForwardedUrl();

private:
    // Runs a later copy against the server name; its exit code.
    int runLaterCopy(const QList<QByteArray> &arguments);
    void raiseOther();

    QString m_name;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QWidget> m_other;
};

void tst_SingleApplication::init()
{
    m_name = LocalSocketPeers::uniqueName(QStringLiteral("single"));
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("boundWindow"));
    m_window->show();
    m_other = std::make_unique<QWidget>();
    m_other->show();
    raiseOther();
}

void tst_SingleApplication::cleanup()
{
    m_window.reset();
    m_other.reset();
    QLocalServer::removeServer(ns_localsocket::socketPath(m_name));
}

void tst_SingleApplication::raiseOther()
{
    m_other->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_other.get());
}

int tst_SingleApplication::runLaterCopy(const QList<QByteArray> &arguments)
{
    QStringList processArguments{QString::fromLatin1(kSecondInstanceRole), m_name};
    for (const QByteArray &argument : arguments)
        processArguments << QString::fromUtf8(argument);
    QProcess copy;
    QSignalSpy finished(&copy, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    copy.start(QCoreApplication::applicationFilePath(), processArguments);
    // Waits in an event loop: a first instance in this process serves meanwhile.
    if (!finished.wait(20000))
        return -1;
    return copy.exitStatus() == QProcess::NormalExit ? copy.exitCode() : -1;
}

void tst_SingleApplication::secondInstanceSendsOnePacketAndEnds()
{
    // A plain server poses as the running copy, to see the bytes as sent.
    QLocalServer running;
    QVERIFY(running.listen(ns_localsocket::socketPath(m_name)));
    QByteArray received;
    int connections = 0;
    connect(&running, &QLocalServer::newConnection, this, [&] {
        QLocalSocket *socket = running.nextPendingConnection();
        ++connections;
        connect(socket, &QLocalSocket::readyRead, this, [&, socket] {
            received += socket->readAll();
        });
    });

    QCOMPARE(runLaterCopy({kProgramPath, kLaunchUrl}), 0);

    QTRY_COMPARE(received.size(), 41);
    QCOMPARE(connections, 1);
    QCOMPARE(received, packetOf(41, 2, kProgramPath + '\0' + kLaunchUrl + '\0'));
}

void tst_SingleApplication::firstInstanceRaisesItsWindowAndTakesTheLaunch()
{
    LogCapture log;
    SingleApplication guard(m_name);
    initAsFirstStart(guard);
    QVERIFY(!guard.isRunning());
    QVERIFY(log.contains(QStringLiteral("SingleApplication::_newLocalServer:listen start")));
    guard.bindToActiveWindow(m_window.get());
    QSignalSpy launches(&guard, &SingleApplication::signal_activeClient);

    QCOMPARE(runLaterCopy({kProgramPath, kLaunchUrl}), 0);

    QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
    QVERIFY(log.contains(QStringLiteral("SingleApplication::_activateWindow:boundWindow")));
    QTRY_COMPARE(launches.count(), 1);
    QCOMPARE(guard.getParams(),
             QStringList({QString::fromUtf8(kProgramPath), QString::fromUtf8(kLaunchUrl)}));
    QCOMPARE(guard.getLaunchType(), int(SingleApplication::LaunchType_Class));

    // A copy started without a launch URL only brings the window forward.
    raiseOther();
    QCOMPARE(runLaterCopy({kProgramPath}), 0);
    QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
    QCOMPARE(launches.count(), 1);

    // A second initArgs changes nothing; after uninit nobody answers.
    initAsFirstStart(guard);
    QVERIFY(!guard.isRunning());
    guard.uninit();
    QCOMPARE(runLaterCopy({kProgramPath}), 2);
}

void tst_SingleApplication::staleSocketIsReplaced()
{
    QVERIFY(leaveStaleSocket(m_name));
    SingleApplication guard(m_name);
    initAsFirstStart(guard);
    QVERIFY(!guard.isRunning());
    guard.bindToActiveWindow(m_window.get());

    QCOMPARE(runLaterCopy({kProgramPath, kLaunchUrl}), 0);
    QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
}

void tst_SingleApplication::malformedPacketsOnlyRaiseTheWindow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray body = kProgramPath + '\0' + kLaunchUrl + '\0';
    QTest::newRow("length-over-bound") << packetOf(10241, 2, body);
    QTest::newRow("length-under-header") << packetOf(4, 0, QByteArray());
    QTest::newRow("count-too-high") << packetOf(41, 3, body);
    QTest::newRow("count-negative") << packetOf(41, -1, body);
    QTest::newRow("last-argument-unterminated")
            << packetOf(40, 2, kProgramPath + '\0' + kLaunchUrl);
    QTest::newRow("cut-short-then-closed") << packetOf(41, 2, body).left(20);
}

void tst_SingleApplication::malformedPacketsOnlyRaiseTheWindow()
{
    QFETCH(QByteArray, bytes);
    SingleApplication guard(m_name);
    initAsFirstStart(guard);
    guard.bindToActiveWindow(m_window.get());
    QSignalSpy launches(&guard, &SingleApplication::signal_activeClient);

    QLocalSocket copy;
    copy.connectToServer(ns_localsocket::socketPath(m_name));
    QVERIFY(copy.waitForConnected(5000));
    copy.write(bytes);
    QVERIFY(copy.waitForBytesWritten(5000));
    copy.disconnectFromServer();

    QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
    QVERIFY(guard.getParams().isEmpty());
    QCOMPARE(launches.count(), 0);
}

void tst_SingleApplication::packetKeepsWithinItsBound()
{
    const QByteArray path = "/opt/classdesk/classdesk";
    const QByteArray fits(10240 - 8 - (path.size() + 1) - 1, 'u');
    const QByteArray tooLong(10240, 'v');

    QList<QByteArray> arguments;
    QVERIFY(SingleApplication::parsePacket(SingleApplication::makePacket({path, fits}),
                                           &arguments));
    QCOMPARE(arguments, QList<QByteArray>({path, fits}));
    QCOMPARE(SingleApplication::makePacket({path, fits}).size(), 10240);

    // Arguments from the first that does not fit on are left off.
    const QByteArray cut = SingleApplication::makePacket({path, tooLong, "x"});
    QVERIFY(SingleApplication::parsePacket(cut, &arguments));
    QCOMPARE(arguments, QList<QByteArray>({path}));
}

void tst_SingleApplication::launchWithUserStaysMarked()
{
    SingleApplication guard(m_name);
    initAsFirstStart(guard);
    QSignalSpy launches(&guard, &SingleApplication::signal_activeClient);

    QCOMPARE(runLaterCopy({kProgramPath, "ovcr://enter?user=e30&class=e30"}), 0);
    QTRY_COMPARE(launches.count(), 1);
    QCOMPARE(guard.getLaunchType(), int(SingleApplication::LaunchType_WithUser));

    QCOMPARE(runLaterCopy({kProgramPath, kLaunchUrl}), 0);
    QTRY_COMPARE(launches.count(), 2);
    QCOMPARE(guard.getParams().value(1), QString::fromUtf8(kLaunchUrl));
    QCOMPARE(guard.getLaunchType(), int(SingleApplication::LaunchType_WithUser));
}

void tst_SingleApplication::roomIdOfForwardedUrl_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("roomId");

    QTest::newRow("none") << QStringList() << "";
    QTest::newRow("program-only") << QStringList{"p"} << "";
    QTest::newRow("app-scheme") << QStringList{"p", "ovcr://x?class={'id':'42'}"} << "42";
    QTest::newRow("fixed-scheme") << QStringList{"p", "vezu://x?class={'id':'42'}"} << "42";
    QTest::newRow("number-id") << QStringList{"p", "ovcr://x?class={'id':42}"} << "42";
    QTest::newRow("encoded") << QStringList{"p", "ovcr://x?class=%7B%27id%27%3A%277%27%7D"} << "7";
    QTest::newRow("other-scheme") << QStringList{"p", "http://x?class={'id':'42'}"} << "";
    QTest::newRow("no-class") << QStringList{"p", "ovcr://x?user={'id':'42'}"} << "";
    QTest::newRow("class-not-json") << QStringList{"p", "ovcr://x?class=42"} << "";
}

void tst_SingleApplication::roomIdOfForwardedUrl()
{
    QFETCH(QStringList, params);
    g_AppName = QStringLiteral("ovcr");
    SingleApplication guard(m_name);
    guard.getParams() = params;
    QTEST(guard.getRoomIdInParam(), "roomId");
}

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], kSecondInstanceRole) == 0)
        return runSecondInstance(argc, argv);
    QApplication app(argc, argv);
    tst_SingleApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleapplication.moc"
