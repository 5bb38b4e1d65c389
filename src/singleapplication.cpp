#include "singleapplication.h"

#include "utils/json.h"
#include "utils/localserver/localpeer.h"
#include "utils/localserver/socketfolder.h"
#include "utils/utility.h"
#include "view/common/roomaccess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>
#include <QtEndian>

#include <functional>

Q_LOGGING_CATEGORY(lcSingleApp, "classdesk.singleinstance")

namespace {

const QString kLaunchScheme = QStringLiteral("vezu");

// Collects one later copy's packet, then reports once: with the arguments
// when the packet was whole and well-formed, without them when it was not,
// when the copy went away, or when nothing came in time.
class LaunchPacketReader : public QObject
{
public:
    using Done = std::function<void(bool valid, const QList<QByteArray> &arguments)>;

    LaunchPacketReader(QLocalSocket *socket, int timeoutMs, Done done, QObject *parent)
        : QObject(parent)
        , m_socket(socket)
        , m_done(std::move(done))
    {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, &LaunchPacketReader::read);
        connect(socket, &QLocalSocket::disconnected, this, [this] { finish(false); });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { finish(false); });
        m_timer.start(timeoutMs);
        read(); // bytes may have come with the connection
    }

private:
    void read()
    {
        if (m_finished || m_socket->bytesAvailable() < SingleApplication::kHeaderBytes)
            return;
        const QByteArray header = m_socket->peek(SingleApplication::kHeaderBytes);
        const qint32 total = qFromLittleEndian<qint32>(header.constData());
        if (total < SingleApplication::kHeaderBytes || total > SingleApplication::kMaxPacketBytes) {
            qCWarning(lcSingleApp) << "SingleApplication: packet of impossible length" << total;
            finish(false);
            return;
        }
        if (m_socket->bytesAvailable() < total)
            return;
        QList<QByteArray> arguments;
        const bool valid = SingleApplication::parsePacket(m_socket->read(total), &arguments);
        if (!valid)
            qCWarning(lcSingleApp) << "SingleApplication: malformed packet dropped";
        finish(valid, arguments);
    }

    void finish(bool valid, const QList<QByteArray> &arguments = {})
    {
        if (m_finished)
            return;
        m_finished = true;
        m_timer.stop();
        m_socket->disconnect(this);
        m_done(valid, arguments);
        deleteLater();
    }

    QLocalSocket *m_socket;
    Done m_done;
    QTimer m_timer;
    bool m_finished = false;
};

} // namespace

SingleApplication *SingleApplication::instance()
{
    static SingleApplication guard(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    return &guard;
}

SingleApplication::SingleApplication(const QString &serverName, QObject *parent)
    : QObject(parent)
    , mServerName(serverName)
{
    qCDebug(lcSingleApp).noquote() << "mServerName: " + mServerName;
}

SingleApplication::~SingleApplication() = default;

void SingleApplication::setTimeouts(int connectMs, int writeMs, int readMs)
{
    mConnectTimeoutMs = connectMs;
    mWriteTimeoutMs = writeMs;
    mReadTimeoutMs = readMs;
}

void SingleApplication::initArgs(int &argc, char **argv)
{
    if (mInited)
        return;
    mArgc = argc;
    mArgv = argv;
    mRunning = false;

    QLocalSocket socket;
    socket.connectToServer(ns_localsocket::socketPath(mServerName), QIODevice::ReadWrite);
    qCDebug(lcSingleApp).noquote() << "SingleApplication:connect to localserver:" + mServerName;
    // The packet carries the launch URL with the user's credentials: only a
    // copy running as this user gets it.
    if (socket.waitForConnected(mConnectTimeoutMs) && ns_localpeer::isPeerSameUser(socket)) {
        qCDebug(lcSingleApp).noquote() << mServerName + " already running.\n";
        mRunning = true;
        sendToRunningInstance(socket);
    } else {
        qCDebug(lcSingleApp).noquote()
                << "SingleApplication:connect to localserver failed:" << socket.errorString()
                << ",no running exist,i can run";
        socket.abort();
        _newLocalServer();
    }
    mInited = true;
}

bool SingleApplication::sendToRunningInstance(QLocalSocket &socket)
{
    QList<QByteArray> arguments;
    for (int i = 0; i < mArgc; ++i)
        arguments << QByteArray(mArgv[i]);
    const QByteArray packet = makePacket(arguments);
    if (socket.write(packet) != packet.size()) {
        qCWarning(lcSingleApp).noquote() << "sendCommand got an error " + socket.errorString();
        return false;
    }
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(mWriteTimeoutMs))
            return false;
    }
    return true;
}

QByteArray SingleApplication::makePacket(const QList<QByteArray> &arguments)
{
    QByteArray packet(kHeaderBytes, '\0');
    qint32 count = 0;
    for (const QByteArray &argument : arguments) {
        if (packet.size() + argument.size() + 1 > kMaxPacketBytes) {
            qCWarning(lcSingleApp) << "SingleApplication: arguments from" << count
                                   << "on do not fit into the packet and are left off";
            break;
        }
        packet += argument;
        packet += '\0';
        ++count;
    }
    qToLittleEndian<qint32>(count, packet.data() + 4);
    qToLittleEndian<qint32>(qint32(packet.size()), packet.data());
    return packet;
}

bool SingleApplication::parsePacket(const QByteArray &packet, QList<QByteArray> *arguments)
{
    if (packet.size() < kHeaderBytes || packet.size() > kMaxPacketBytes)
        return false;
    const qint32 total = qFromLittleEndian<qint32>(packet.constData());
    const qint32 count = qFromLittleEndian<qint32>(packet.constData() + 4);
    if (total != packet.size() || count < 0)
        return false;
    const QByteArray body = packet.mid(kHeaderBytes);
    if (body.count('\0') != count || (!body.isEmpty() && !body.endsWith('\0')))
        return false;
    QList<QByteArray> parsed = body.split('\0');
    parsed.removeLast(); // the empty rest after the last NUL
    *arguments = parsed;
    return true;
}

void SingleApplication::_newLocalServer()
{
    mLocalServer = new QLocalServer(this);
    connect(mLocalServer,
            &QLocalServer::newConnection,
            this,
            &SingleApplication::_newLocalConnection);
    // A copy that crashed leaves its socket behind; since no copy answered
    // above, whatever is left under the name is stale.
    if (ns_localpeer::listenForCurrentUser(*mLocalServer, mServerName)) {
        qCDebug(lcSingleApp) << "SingleApplication::_newLocalServer:listen start";
        return;
    }
    qCWarning(lcSingleApp) << "SingleApplication::_newLocalServer:listen code:"
                           << mLocalServer->serverError() << mLocalServer->errorString();
}

void SingleApplication::_newLocalConnection()
{
    qCDebug(lcSingleApp) << "SingleApplication::_newLocalConnection come";
    QLocalSocket *connection = mLocalServer ? mLocalServer->nextPendingConnection() : nullptr;
    if (!connection)
        return;
    new LaunchPacketReader(
            connection,
            mReadTimeoutMs,
            [this](bool valid, const QList<QByteArray> &arguments) {
                _activateWindow();
                if (valid)
                    takeForwardedLaunch(arguments);
            },
            this);
}

void SingleApplication::takeForwardedLaunch(const QList<QByteArray> &arguments)
{
    if (arguments.size() < 2)
        return;
    mParams.clear();
    for (const QByteArray &argument : arguments)
        mParams << QString::fromUtf8(argument);
    const QUrlQuery query(QUrl(mParams.at(1), QUrl::TolerantMode));
    if (query.hasQueryItem(QStringLiteral("user")))
        mLaunchType = LaunchType_WithUser;
    else if (mLaunchType != LaunchType_WithUser)
        mLaunchType = LaunchType_Class;
    emit signal_activeClient(nullptr);
}

void SingleApplication::_activateWindow()
{
    if (!mActiveWindow)
        return;
    qCDebug(lcSingleApp).noquote()
            << "SingleApplication::_activateWindow:" + mActiveWindow->objectName();
    mActiveWindow->activateWindow();
    mActiveWindow->raise();
}

void SingleApplication::bindToActiveWindow(QWidget *window)
{
    mActiveWindow = window;
    qCDebug(lcSingleApp).noquote() << "SingleApplication:bind need active window:"
                                              + (window ? window->objectName() : QString());
}

void SingleApplication::restartClient()
{
    mRestart = true;
    if (roomaccess::mainWindow())
        roomaccess::exitApp();
}

void SingleApplication::uninit()
{
    mActiveWindow = nullptr;
    if (mLocalServer) {
        mLocalServer->close();
        mLocalServer = nullptr;
    }
    mInited = false;
}

QString SingleApplication::getRoomIdInParam() const
{
    if (mParams.size() < 2)
        return QString();
    const QUrl url(mParams.at(1), QUrl::TolerantMode);
    if (url.scheme() != g_AppName && url.scheme() != kLaunchScheme)
        return QString();
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("class")))
        return QString();
    QString classText = query.queryItemValue(QStringLiteral("class"), QUrl::FullyDecoded);
    classText.replace(QLatin1Char('\''), QLatin1Char('"'));
    return Json(classText).getString(QStringLiteral("id"));
}
