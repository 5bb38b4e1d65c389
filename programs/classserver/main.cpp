// The local class server: the business endpoints, the start page and the
// in-class pages on 127.0.0.1 (and, when asked, the phone upload page on an
// address of the local network), with the message channel's broker and the
// whiteboard room service beside it.
#include "brokerhost.h"
#include "classserver.h"
#include "classstore.h"
#include "demomedia.h"
#include "mediaroomhost.h"
#include "scribbleservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const quint16 kDefaultPort = 8470;
// Where the whiteboard engine looks when the class names no port.
const quint16 kDefaultScribblePort = 9311;
// Connections the server takes at most, and descriptors kept for the rest
// (the store, the broker's pipes, the relay).
const int kMostConnections = 4096;
const int kOtherDescriptors = 128;
int g_signalPipe[2] = {-1, -1};

void onTermination(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so that the broker is stopped.
void quitOnTermination(QCoreApplication &app)
{
    if (::pipe(g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action = {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// One server at a time on a data folder: a second one would start a broker
// and a media room server of its own on the same files and end the first
// one's. The lock is the kernel's, so it goes with the process however it
// ends; the descriptor stays open for the process's life.
bool lockDataFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder + "/classserver.lock").constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC,
                          0600);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// The data folder, made owner-only with every folder above it that is
// missing; folders that exist are left as they are.
bool makeDataFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    if (!makeDataFolder(info.absolutePath()))
        return false;
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || QFileInfo(folder).isDir();
}

// A store an earlier version left readable to others is made owner-only.
void restrictStoreToOwner(const QString &storePath)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString path = storePath + QLatin1String(suffix);
        if (QFileInfo::exists(path))
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// As many connections as the process has descriptors for, with its soft
// limit raised to the hard one.
int connectionLimit()
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return kMostConnections;
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    const qint64 descriptors = files.rlim_cur == RLIM_INFINITY
                                       ? qint64(kMostConnections) + kOtherDescriptors
                                       : qint64(files.rlim_cur);
    return int(qBound<qint64>(16, descriptors - kOtherDescriptors, kMostConnections));
}

int fail(const QString &message)
{
    std::fprintf(stderr, "classserver: %s\n", qPrintable(message));
    return 1;
}

// The client reaches the server only through its app.ini; an installation
// adds values of its own ("clienttype", "language") as "key=value" texts. A
// base that cannot be read or is no JSON object ends with the reason and no
// output: a half-empty app.ini would start a client without its settings.
int printAppIni(const QString &basePath, const QString &port, const QStringList &values)
{
    QFile base(basePath);
    if (!base.open(QIODevice::ReadOnly))
        return fail(
                QStringLiteral("cannot read the app.ini %1: %2").arg(basePath, base.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(base.readAll(), &error);
    if (!document.isObject())
        return fail(QStringLiteral("the app.ini %1 is no JSON object: %2")
                            .arg(basePath,
                                 error.error == QJsonParseError::NoError
                                         ? QStringLiteral("not an object")
                                         : error.errorString()));
    QJsonObject ini = document.object();
    const QString server = QStringLiteral("http://127.0.0.1:") + port;
    const QJsonObject addresses{{"appId", "classdesk-local"},
                                {"businessServerUrl", server},
                                // The client adds the in-class pages' paths to it.
                                {"startPageUrl", server + "/"},
                                {"bridgePageUrl", server + "/pages/bridge"},
                                {"serverTimeUrl", server + "/time"},
                                {"serverTimeFallbackUrl", server + "/time"},
                                {"configServerUrl", server},
                                {"reportServerUrl", server + "/report"},
                                {"metricpostServerUrl", server + "/report"},
                                {"demoApiUrl", server},
                                {"demoApiTestUrl", server},
                                {"wsHttpDnsUrl", server},
                                {"aliHttpDnsUrl", server}};
    for (auto it = addresses.begin(); it != addresses.end(); ++it)
        ini.insert(it.key(), it.value());
    for (const QString &value : values) {
        const int equals = value.indexOf('=');
        if (equals <= 0)
            return fail(QStringLiteral("--set takes key=value, not %1").arg(value));
        ini.insert(value.left(equals), value.mid(equals + 1));
    }
    std::fputs(QJsonDocument(ini).toJson().constData(), stdout);
    return 0;
}

// A port option's value as a failure names it: 0 asked for a free one.
QString portText(const QString &option)
{
    return option.toUInt() == 0 ? QStringLiteral("a free one") : option;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("classserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The local class server of classdesk."));
    parser.addHelpOption();
    const QCommandLineOption portOption("port",
                                        "The HTTP port on 127.0.0.1 (0: a free one).",
                                        "port",
                                        QString::number(kDefaultPort));
    const QCommandLineOption brokerPortOption(
            "broker-port", "The broker's port on 127.0.0.1 (0: a free one).", "port", "0");
    const QCommandLineOption mediaPortOption(
            "media-port",
            "The media room server's WebSocket port on 127.0.0.1 (0: a free one).",
            "port",
            "0");
    const QCommandLineOption scribblePortOption(
            "scribble-port",
            "The whiteboard room service's port on 127.0.0.1 (0: a free one).",
            "port",
            QString::number(kDefaultScribblePort));
    const QCommandLineOption dataOption(
            "data", "The folder of the database and the broker's files.", "folder");
    const QCommandLineOption phoneAddressOption(
            "phone-address",
            "Also serves the phone upload page, and nothing else, on this IPv4 address of the "
            "machine's local network (same port), so that a phone can open the page a QR code "
            "names. Off unless given: the server listens on 127.0.0.1 only.",
            "address");
    const QCommandLineOption uploadsBytesOption(
            "uploads-bytes",
            "The most the uploaded files may take on disk, in bytes (default 8 GiB).",
            "bytes");
    const QCommandLineOption seedOption(
            "seed", "A JSON file of users and classes to add or renew.", "file");
    const QCommandLineOption appIniOption(
            "print-app-ini",
            "Prints the client's app.ini: the given one with this server's addresses (--port), "
            "and ends.",
            "file");
    const QCommandLineOption setOption(
            "set", "With --print-app-ini: one more value of the app.ini.", "key=value");
    parser.addOptions({portOption,
                       brokerPortOption,
                       mediaPortOption,
                       scribblePortOption,
                       dataOption,
                       seedOption,
                       phoneAddressOption,
                       uploadsBytesOption,
                       appIniOption,
                       setOption});
    parser.process(app);
    if (parser.isSet(appIniOption))
        return printAppIni(
                parser.value(appIniOption), parser.value(portOption), parser.values(setOption));
    if (!parser.isSet(dataOption))
        return fail(QStringLiteral("--data is needed"));

    // Password hashes, token digests and the broker's files: whatever the
    // server makes is its user's alone.
    ::umask(077);
    const QString folder = QDir(parser.value(dataOption)).absolutePath();
    if (!makeDataFolder(folder))
        return fail(QStringLiteral("cannot make %1").arg(folder));
    if (!lockDataFolder(folder))
        return fail(
                QStringLiteral("the data folder %1 is in use by another class server").arg(folder));
    const QString storePath = folder + "/classserver.sqlite";
    restrictStoreToOwner(storePath);
    ClassStore store;
    QString error;
    if (!store.open(storePath, &error))
        return fail(error);
    if (parser.isSet(seedOption)) {
        QFile seedFile(parser.value(seedOption));
        QJsonParseError parseError;
        const QJsonDocument seed
                = seedFile.open(QIODevice::ReadOnly)
                          ? QJsonDocument::fromJson(seedFile.readAll(), &parseError)
                          : QJsonDocument();
        if (!seed.isObject())
            return fail(
                    QStringLiteral("the seed file %1 is no JSON object").arg(seedFile.fileName()));
        if (!store.seed(seed.object(), &error))
            return fail(error);
    }

    BrokerHost broker(store);
    if (!broker.start(folder + "/broker", quint16(parser.value(brokerPortOption).toUInt())))
        return fail(QStringLiteral("the broker did not start (port %1)")
                            .arg(portText(parser.value(brokerPortOption))));
    MediaRoomHost mediaRooms(store);
    if (!mediaRooms.start(folder + "/janus", quint16(parser.value(mediaPortOption).toUInt())))
        return fail(QStringLiteral("the media room server did not start (port %1)")
                            .arg(portText(parser.value(mediaPortOption))));
    ScribbleService scribble(store);
    if (!scribble.start(quint16(parser.value(scribblePortOption).toUInt())))
        return fail(QStringLiteral("the whiteboard room service cannot listen on port %1")
                            .arg(parser.value(scribblePortOption)));
    ClassServer server(store, broker, mediaRooms);
    server.setScribblePort(scribble.port());
    server.setUpdatesFolder(folder + "/updates");
    if (parser.isSet(uploadsBytesOption)) {
        UploadGate::Bounds bounds;
        bool isNumber = false;
        bounds.folderBytes = parser.value(uploadsBytesOption).toLongLong(&isNumber);
        if (!isNumber || bounds.folderBytes < 0)
            return fail(QStringLiteral("--uploads-bytes takes a number of bytes, not %1")
                                .arg(parser.value(uploadsBytesOption)));
        server.setUploadBounds(bounds);
    }
    server.setUploadsFolder(folder + "/uploads");
    const QString mediaFolder = folder + "/media";
    if (!QDir().mkpath(mediaFolder) || !DemoMedia::write(mediaFolder, &error))
        return fail(error.isEmpty() ? QStringLiteral("cannot make %1").arg(mediaFolder) : error);
    server.setMediaFolder(mediaFolder);
    server.setConnectionLimit(connectionLimit());
    if (!server.listen(quint16(parser.value(portOption).toUInt())))
        return fail(QStringLiteral("cannot listen on port %1").arg(parser.value(portOption)));
    if (parser.isSet(phoneAddressOption)) {
        const QHostAddress phoneAddress(parser.value(phoneAddressOption));
        if (phoneAddress.protocol() != QAbstractSocket::IPv4Protocol)
            return fail(QStringLiteral("--phone-address takes an IPv4 address, not %1")
                                .arg(parser.value(phoneAddressOption)));
        if (!server.listenForPhones(phoneAddress))
            return fail(QStringLiteral("cannot listen for phones on %1 port %2")
                                .arg(phoneAddress.toString())
                                .arg(server.port()));
    }
    quitOnTermination(app);
    // Read by scripts and tests: the addresses, once all listen. The broker
    // speaks MQTT; clients get its address in the channel's own form
    // (BrokerHost::address()), and the media room server's as it is.
    std::printf("classserver listening on %s broker mqtt://127.0.0.1:%u pid %lld scribble %u "
                "media %s pid %lld\n",
                qPrintable(server.baseUrl()),
                unsigned(broker.port()),
                broker.processId(),
                unsigned(scribble.port()),
                qPrintable(mediaRooms.address().toString()),
                mediaRooms.processId());
    if (!server.phoneBaseUrl().isEmpty())
        std::printf("classserver phone upload page on %s\n", qPrintable(server.phoneBaseUrl()));
    std::fflush(stdout);
    const int code = app.exec();
    scribble.stop();
    mediaRooms.stop();
    broker.stop();
    return code;
}
