#include "mediaroomhost.h"

#include "brokersetup.h"
#include "classstore.h"
#include "mediaroomgate.h"
#include "roomserver.h"
#include "securerandom.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QMetaObject>
#include <QSaveFile>

#include <atomic>

Q_LOGGING_CATEGORY(lcMediaRooms, "classserver.mediarooms")

namespace {

const int kRoomKeyBytes = 32;

// The key the rooms' pins and tokens derive from, kept in the folder (this
// user's only) so that a server started again hands out the same ones and
// its members' clients get back in with what they were told; a new one when
// there is none yet. Empty when it can be neither read nor kept.
QByteArray roomKey(const QString &folder)
{
    const QString path = folder + QStringLiteral("/rooms.key");
    QFile kept(path);
    if (kept.open(QIODevice::ReadOnly)) {
        const QByteArray key = kept.read(kRoomKeyBytes + 1);
        if (key.size() == kRoomKeyBytes)
            return key;
        qCWarning(lcMediaRooms).noquote()
                << "the media room key" << path << "is not a key; a new one replaces it";
    }
    const QByteArray key = SecureRandom::bytes(kRoomKeyBytes);
    QSaveFile file(path);
    if (QDir().mkpath(folder) && file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(key) == key.size() && file.commit())
        return key;
    qCWarning(lcMediaRooms).noquote() << "the media room key cannot be kept in" << path;
    return QByteArray();
}

} // namespace

MediaRoomHost::MediaRoomHost(ClassStore &store)
    : m_store(store)
    , m_adminKey(QString::fromLatin1(SecureRandom::bytes(24).toHex()))
    , m_tokenSecret(QString::fromLatin1(SecureRandom::bytes(24).toHex()))
    , m_process(std::make_unique<RoomServerProcess>(QCoreApplication::applicationDirPath()
                                                    + QStringLiteral("/../lib")))
{
    m_roomThread.setObjectName(QStringLiteral("media rooms"));
    m_gateThread.setObjectName(QStringLiteral("media room door"));
}

MediaRoomHost::~MediaRoomHost()
{
    stop();
}

bool MediaRoomHost::start(const QString &folder, quint16 port)
{
    m_key = roomKey(folder);
    if (m_key.isEmpty())
        return false;
    // A free port, which only the door is told (taken by another in the
    // meantime: try anew).
    for (int attempt = 0; attempt < 3 && !m_process->isRunning(); ++attempt) {
        m_roomServerPort = BrokerSetup::freeLoopbackPort();
        if (!RoomServerSetup::writeConfiguration(
                    {folder, m_roomServerPort, m_adminKey, m_tokenSecret}))
            return false;
        m_process->start(folder);
    }
    if (!m_process->isRunning())
        return false;
    makeRooms();
    if (!openGate(port))
        return false;
    auto *roomContext = new QObject;
    roomContext->moveToThread(&m_roomThread);
    QObject::connect(&m_roomThread, &QThread::finished, roomContext, &QObject::deleteLater);
    m_roomThread.start();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_roomContext = roomContext;
    }
    // A room server started again knows no room: all are made anew.
    QObject::connect(m_process->child(), &KeptChild::restarted, roomContext, [this] {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_listed.clear();
        }
        makeRooms();
    });
    return true;
}

bool MediaRoomHost::openGate(quint16 port)
{
    MediaRoomGate::Rooms rooms;
    rooms.memberOf = [this](const QString &room, const QString &token) {
        return memberOf(room, token);
    };
    rooms.pin = [this](const QString &room) {
        return pin(room);
    };
    rooms.roomServerToken = [secret = m_tokenSecret] {
        return RoomServerSetup::signedToken(secret);
    };
    m_gate = new MediaRoomGate(rooms, RoomServerSetup::address(m_roomServerPort));
    m_gate->moveToThread(&m_gateThread);
    // Deleted on its thread as that thread ends: a delete queued to it could
    // come after its loop quit, and never run.
    QObject::connect(&m_gateThread, &QThread::finished, m_gate, &QObject::deleteLater);
    m_gateThread.start();
    // The port comes back through an atomic, whose hand-off the thread
    // checks see.
    std::atomic<quint16> listening{0};
    QMetaObject::invokeMethod(
            m_gate,
            [this, port, &listening] { listening.store(m_gate->listen(port)); },
            Qt::BlockingQueuedConnection);
    m_port = listening.load();
    return m_port != 0;
}

void MediaRoomHost::makeRooms()
{
    QStringList classes;
    for (const ClassStore::Membership &member : m_store.memberships())
        classes += member.classIds;
    classes.removeDuplicates();
    for (const QString &classId : qAsConst(classes))
        makeRoom(classId);
}

void MediaRoomHost::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_roomContext = nullptr;
    }
    m_gateThread.quit();
    m_gateThread.wait();
    m_gate = nullptr;
    m_roomThread.quit();
    m_roomThread.wait();
    m_process->stop();
}

void MediaRoomHost::ensureMember(const QString &classId,
                                 const QString &userId,
                                 std::function<void()> ready)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool listed = m_listed.contains(token(userId, classId));
        if (!listed && m_roomContext) {
            // Queued behind the rooms a restarted room server is being given.
            QMetaObject::invokeMethod(m_roomContext, [this, classId, ready] {
                makeRoom(classId);
                ready();
            });
            return;
        }
    }
    ready();
}

void MediaRoomHost::makeRoom(const QString &classId)
{
    RoomServerAdmin::Room room;
    room.id = classId;
    room.secret = derived(QStringLiteral("secret"), classId, QString());
    room.pin = pin(classId);
    for (const ClassStore::Membership &member : m_store.memberships()) {
        if (!member.classIds.contains(classId))
            continue;
        const QString memberToken = token(member.userId, classId);
        room.tokens.append(memberToken);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_members.insert(memberToken, {classId, member.userId});
    }
    const QString failure
            = RoomServerAdmin::ensureRoom(RoomServerSetup::address(m_roomServerPort),
                                          m_adminKey,
                                          room,
                                          RoomServerSetup::signedToken(m_tokenSecret));
    if (!failure.isEmpty()) {
        qCWarning(lcMediaRooms).noquote() << "no media room for class" << classId << ":" << failure;
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const QString &listed : qAsConst(room.tokens))
        m_listed.insert(listed);
}

QString MediaRoomHost::memberOf(const QString &classId, const QString &token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_members.constFind(token);
    return found != m_members.cend() && found->classId == classId ? found->userId : QString();
}

QString MediaRoomHost::token(const QString &userId, const QString &classId) const
{
    return derived(QStringLiteral("token"), classId, userId);
}

QString MediaRoomHost::pin(const QString &classId) const
{
    return derived(QStringLiteral("pin"), classId, QString());
}

QString
MediaRoomHost::derived(const QString &purpose, const QString &classId, const QString &userId) const
{
    // Unambiguous: the parts are joined by a byte none of them holds.
    const QByteArray message = (purpose + QChar(0) + classId + QChar(0) + userId).toUtf8();
    return QString::fromLatin1(
            QMessageAuthenticationCode::hash(message, m_key, QCryptographicHash::Sha256).toHex());
}

QUrl MediaRoomHost::address() const
{
    return RoomServerSetup::address(m_port);
}

qint64 MediaRoomHost::processId() const
{
    return m_process->processId();
}
