#include "scribbleservice.h"

#include "boundedlog.h"
#include "classstore.h"
#include "strokewire.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <map>

Q_LOGGING_CATEGORY(lcScribbleService, "classserver.scribble")

namespace {

const int kMostMembers = 512;
// Connections that have not entered yet: a small share of the slots, and a
// short time to enter, so that a process without a token cannot keep the
// members out. A new connection takes the place of the oldest waiting one.
const int kMostWaiting = 32;
const int kEnterWithinMs = 3000;
// A member's connections: a reconnecting engine may still hold its old one.
const int kMostLinksPerMember = 4;
// Output queued toward a member that does not read, over all its links in
// the room, and toward a room's members together: past either, the link
// with the most queued is cut off, as a browser's WebSocket would be, so
// that members who never read cannot make the server hold everything the
// room draws. The history on its way is not counted: it goes out only as
// the member takes it, and a class that enters a long history together
// holds that much while each takes it.
const qint64 kMostQueuedBytesPerMember = 4 << 20;
const qint64 kMostQueuedBytesPerRoom = 32 << 20;
// The history goes out as the member takes it: a batch while less than this
// waits to be sent, each batch well under the line limit.
const qint64 kHistoryLowWater = 256 << 10;
const int kHistoryBatchBytes = StrokeWire::kMaxLineBytes / 2;
const int kStrokesPerPullMessage = 200;
const int kMostStrokesPerRoom = 50000;
const int kEngineIdDigits = 9;

// The engine's numeric id of a user, as the client makes it.
int engineIdOf(const QString &userId)
{
    bool ok = false;
    const int id = userId.toInt(&ok, 10);
    if (ok)
        return id;
    const int tail = userId.right(kEngineIdDigits).toInt(&ok, 10);
    return ok ? tail : 0;
}

void answerError(QTcpSocket *socket, const QString &text)
{
    StrokeWire::Message error(QStringLiteral("error"));
    error.text = text;
    socket->write(StrokeWire::encode(error));
}

// Who entered through a link, as the door found it.
struct Entrant
{
    quint64 serial = 0; // in the order of connecting
    QString userId;
    QString classId;
    int engineId = 0;
    bool teacher = false;
};

struct Member
{
    Entrant entrant;
    QByteArray buffer;
    bool mayDraw = false;
    // The history still to send (the room's, shared), and what the room
    // relayed meanwhile, sent after it so that a removal never comes before
    // the stroke it removes.
    bool pulling = false;
    QByteArrayList history;
    int historySent = 0;
    QByteArrayList held;
    qint64 heldBytes = 0;
    // Of the link's output still to write, the history's share.
    qint64 historyQueued = 0;
};

// A room's history as entering members get it: the lines of its strokes,
// read from the store and encoded once for all who enter, then the lines of
// strokes drawn since. Until a stroke is removed or drawn again, which reads
// it anew.
struct RoomHistory
{
    QByteArrayList lines;
    QSet<QString> strokeIds;
};

// The room's strokes in lines of batches, page by page, each batch well
// under the line limit.
RoomHistory historyLines(const QList<ClassStore::StoredStroke> &strokes)
{
    RoomHistory history;
    for (int next = 0; next < strokes.size();) {
        StrokeWire::Message batch(QStringLiteral("stroke"));
        batch.doc = strokes.at(next).docId;
        batch.page = strokes.at(next).page;
        int bytes = 0;
        for (; next < strokes.size(); ++next) {
            const ClassStore::StoredStroke &stored = strokes.at(next);
            if (stored.docId != batch.doc || stored.page != batch.page
                || batch.strokes.size() >= kStrokesPerPullMessage
                || (!batch.strokes.isEmpty() && bytes + stored.body.size() > kHistoryBatchBytes))
                break;
            StrokeWire::Stroke stroke;
            QString error;
            if (StrokeWire::parseStroke(stored.body, &stroke, &error)) {
                batch.strokes.append(stroke);
                history.strokeIds.insert(stroke.id);
                bytes += stored.body.size();
            }
        }
        if (!batch.strokes.isEmpty())
            history.lines.append(StrokeWire::encode(batch));
    }
    return history;
}

} // namespace

class ScribbleDoor;

// One class's room, on a thread of its own, so that a room busy with a long
// history or many members never holds up the entries and drawing of
// another. It gets its members' links from the door once they entered, and
// tells the door of each link that ends and of each drawing right given or
// taken.
class ScribbleRoomRelay : public QObject
{
public:
    ScribbleRoomRelay(ClassStore &store,
                      ScribbleDoor *door,
                      const QString &classId,
                      const QSet<int> &drawRights)
        : m_store(store)
        , m_door(door)
        , m_classId(classId)
        , m_drawRights(drawRights)
    {}

    // Its links end with it, quietly: the door goes too.
    ~ScribbleRoomRelay() override
    {
        const QList<QTcpSocket *> sockets = m_members.keys();
        m_members.clear();
        for (QTcpSocket *socket : sockets) {
            socket->disconnect(this);
            delete socket;
        }
    }

    // A link that entered, moved to this room's thread, with what it sent
    // after its entry.
    void take(QTcpSocket *socket, const Entrant &entrant, const QByteArray &sentAfter);
    // The door's bound on a member's links.
    void cutOffLink(quint64 serial, const char *why);

private:
    void read(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const QByteArray &line);
    const RoomHistory &history();
    void noteDrawn(const StrokeWire::Message &message);
    void sendHistory(QTcpSocket *socket);
    void written(QTcpSocket *socket, qint64 bytes);
    void draw(QTcpSocket *socket, const Member &member, StrokeWire::Message message);
    void authorize(QTcpSocket *socket, const Member &teacher, const StrokeWire::Message &message);
    void relay(QTcpSocket *from, const StrokeWire::Message &message);
    void cutOffWhatIsNotRead();
    void cutOff(QTcpSocket *socket, const char *why);
    void drop(QTcpSocket *socket);
    void tellLinkEnded(quint64 serial);

    ClassStore &m_store;
    ScribbleDoor *const m_door;
    const QString m_classId;
    QHash<QTcpSocket *, Member> m_members;
    // The members the teacher let draw, by engine id.
    QSet<int> m_drawRights;
    std::unique_ptr<RoomHistory> m_history;
    BoundedLog m_refusals{lcScribbleService(), "room links cut off"};
    BoundedLog m_malformed{lcScribbleService(), "malformed messages dropped"};
};

// Lives on the service's thread: takes the connections, lets in those that
// enter a class they belong to, and hands each to its class's room. Holds
// the bounds over all rooms (connections in all, those waiting to enter, a
// member's links) and the drawing rights, which outlive a room that
// empties.
class ScribbleDoor : public QObject
{
public:
    explicit ScribbleDoor(ClassStore &store)
        : m_store(store)
    {
        m_server->setMaxPendingConnections(64);
        connect(m_server, &QTcpServer::newConnection, this, &ScribbleDoor::accept);
    }

    ~ScribbleDoor() override
    {
        for (const QString &classId : m_rooms.keys())
            endRoom(classId);
    }

    quint16 listen(quint16 port)
    {
        return m_server->listen(QHostAddress::LocalHost, port) ? m_server->serverPort() : 0;
    }

    // From the rooms' threads, queued.
    void linkEnded(quint64 serial);
    void keepDrawRights(const QString &classId, const QSet<int> &rights)
    {
        m_drawRights.insert(classId, rights);
    }

private:
    struct Waiting
    {
        quint64 serial = 0;
        QByteArray buffer;
        // Of the buffer, the lines already handled.
        int taken = 0;
    };
    struct Room
    {
        QThread *thread = nullptr;
        ScribbleRoomRelay *relay = nullptr;
        int links = 0;
    };
    struct Link
    {
        QString userId;
        QString classId;
        bool cutOff = false;
    };

    void accept();
    QTcpSocket *waitingWith(quint64 serial) const;
    QTcpSocket *oldestWaiting() const;
    void refuse(QTcpSocket *socket, const char *why);
    void read(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const QByteArray &line);
    void enter(QTcpSocket *socket, const StrokeWire::Message &message);
    void handOver(QTcpSocket *socket, const Entrant &entrant);
    Room &roomOf(const QString &classId);
    void endRoom(const QString &classId);
    void keepNewestLinksOf(const QString &userId);

    ClassStore &m_store;
    // A child, so that it moves to the service's thread with the door: it
    // listens and accepts there, and the sockets it makes are its children
    // until they enter.
    QTcpServer *m_server = new QTcpServer(this);
    QHash<QTcpSocket *, Waiting> m_waiting;
    // Links handed to the rooms, by serial: ordered, oldest first.
    std::map<quint64, Link> m_links;
    QHash<QString, Room> m_rooms;
    // Per class, the members the teacher let draw, by engine id.
    QHash<QString, QSet<int>> m_drawRights;
    quint64 m_serials = 0;
    BoundedLog m_refusals{lcScribbleService(), "connections refused or cut off"};
    BoundedLog m_malformed{lcScribbleService(), "malformed messages dropped"};
};

// --- The door, on the service's thread.

void ScribbleDoor::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_waiting.size() >= kMostWaiting)
            refuse(oldestWaiting(), "the oldest of the connections waiting to enter");
        if (m_waiting.size() + int(m_links.size()) >= kMostMembers) {
            m_refusals.note(QStringLiteral("too many connections"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const quint64 serial = ++m_serials;
        m_waiting.insert(socket, {serial, {}, 0});
        // Read from the loop, not inside the socket's signal: an entry moves
        // the socket to its room's thread, and Qt's socket code goes on with
        // it on this thread once the slot returns, while the room's thread
        // takes it up (the service crashed so on a busy machine). A read
        // queued for a socket handed over or gone finds it no longer waiting.
        connect(
                socket,
                &QTcpSocket::readyRead,
                this,
                [this, socket] { read(socket); },
                Qt::QueuedConnection);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_waiting.remove(socket))
                socket->deleteLater();
        });
        // By its serial: once entered, the socket is its room's.
        QTimer::singleShot(kEnterWithinMs, this, [this, serial] {
            refuse(waitingWith(serial), "a connection that did not enter in time");
        });
    }
}

QTcpSocket *ScribbleDoor::waitingWith(quint64 serial) const
{
    for (auto it = m_waiting.cbegin(); it != m_waiting.cend(); ++it) {
        if (it->serial == serial)
            return it.key();
    }
    return nullptr;
}

QTcpSocket *ScribbleDoor::oldestWaiting() const
{
    QTcpSocket *oldest = nullptr;
    quint64 serial = 0;
    for (auto it = m_waiting.cbegin(); it != m_waiting.cend(); ++it) {
        if (!oldest || it->serial < serial) {
            oldest = it.key();
            serial = it->serial;
        }
    }
    return oldest;
}

// Ends a connection that has not entered, at once.
void ScribbleDoor::refuse(QTcpSocket *socket, const char *why)
{
    if (!socket || !m_waiting.remove(socket))
        return;
    m_refusals.note(QString::fromLatin1(why));
    socket->abort();
    socket->deleteLater();
}

void ScribbleDoor::read(QTcpSocket *socket)
{
    auto waiting = m_waiting.find(socket);
    if (waiting == m_waiting.end())
        return;
    waiting->buffer.append(socket->readAll());
    for (int end = waiting->buffer.indexOf('\n', waiting->taken); end >= 0;
         end = waiting->buffer.indexOf('\n', waiting->taken)) {
        const QByteArray line = waiting->buffer.mid(waiting->taken, end - waiting->taken);
        waiting->taken = end + 1;
        handle(socket, line);
        // Entered, refused or gone: what it sent after goes with it.
        waiting = m_waiting.find(socket);
        if (waiting == m_waiting.end())
            return;
    }
    waiting->buffer.remove(0, waiting->taken);
    waiting->taken = 0;
    if (waiting->buffer.size() > StrokeWire::kMaxLineBytes) {
        qCWarning(lcScribbleService) << "a connection sent an over-long line: cut off";
        refuse(socket, "an over-long line");
    }
}

void ScribbleDoor::handle(QTcpSocket *socket, const QByteArray &line)
{
    StrokeWire::Message message;
    QString error;
    if (!StrokeWire::parse(line, &message, &error)) {
        m_malformed.note(error);
        answerError(socket, QStringLiteral("malformed message: ") + error);
    } else if (message.op == QLatin1String("enter")) {
        enter(socket, message);
    } else if (message.op == QLatin1String("leave")) {
        socket->disconnectFromHost();
    } else {
        answerError(socket, QStringLiteral("not in a room"));
    }
}

void ScribbleDoor::enter(QTcpSocket *socket, const StrokeWire::Message &message)
{
    ClassStore::User user;
    ClassStore::ClassRecord record;
    QString refusal;
    if (message.token.isEmpty() || !m_store.userOfToken(message.token, &user))
        refusal = QStringLiteral("not logged in");
    else if (!m_store.classRecord(message.room, &record)
             || !m_store.isMember(message.room, user.id))
        refusal = QStringLiteral("not a member of this class");
    if (!refusal.isEmpty()) {
        m_refusals.note(QStringLiteral("entry to room %1: %2").arg(message.room, refusal));
        StrokeWire::Message failed(QStringLiteral("enterFailed"));
        failed.code = 2;
        failed.text = refusal;
        socket->write(StrokeWire::encode(failed));
        socket->disconnectFromHost();
        return;
    }
    Entrant entrant;
    entrant.serial = m_waiting.value(socket).serial;
    entrant.userId = user.id;
    entrant.classId = message.room;
    entrant.engineId = engineIdOf(user.id);
    entrant.teacher = user.id == record.teacherId;
    handOver(socket, entrant);
    keepNewestLinksOf(user.id);
}

// The link goes to its room's thread, with what it sent after its entry.
void ScribbleDoor::handOver(QTcpSocket *socket, const Entrant &entrant)
{
    const Waiting waiting = m_waiting.take(socket);
    const QByteArray sentAfter = waiting.buffer.mid(waiting.taken);
    Room &room = roomOf(entrant.classId);
    ++room.links;
    m_links.emplace(entrant.serial, Link{entrant.userId, entrant.classId});
    socket->disconnect(this);
    socket->setParent(nullptr);
    socket->moveToThread(room.thread);
    ScribbleRoomRelay *relay = room.relay;
    QMetaObject::invokeMethod(
            relay,
            [relay, socket, entrant, sentAfter] { relay->take(socket, entrant, sentAfter); },
            Qt::QueuedConnection);
}

ScribbleDoor::Room &ScribbleDoor::roomOf(const QString &classId)
{
    auto found = m_rooms.find(classId);
    if (found != m_rooms.end())
        return *found;
    Room room;
    room.thread = new QThread;
    room.relay = new ScribbleRoomRelay(m_store, this, classId, m_drawRights.value(classId));
    room.relay->moveToThread(room.thread);
    // Deleted on its thread as that thread ends, as the service's door is.
    connect(room.thread, &QThread::finished, room.relay, &QObject::deleteLater);
    room.thread->setObjectName(QStringLiteral("scribble-room"));
    room.thread->start();
    return *m_rooms.insert(classId, room);
}

// The room's thread ends once what was queued to it ran: the links handed
// to it are its own by then, and go with it.
void ScribbleDoor::endRoom(const QString &classId)
{
    const Room room = m_rooms.take(classId);
    QMetaObject::invokeMethod(
            room.relay, [] {}, Qt::BlockingQueuedConnection);
    room.thread->quit();
    room.thread->wait();
    delete room.thread;
}

void ScribbleDoor::linkEnded(quint64 serial)
{
    const auto found = m_links.find(serial);
    if (found == m_links.end())
        return;
    const QString classId = found->second.classId;
    m_links.erase(found);
    // An empty room keeps nothing: its history and its thread go.
    auto room = m_rooms.find(classId);
    if (room != m_rooms.end() && --room->links == 0)
        endRoom(classId);
}

// The member's newest connections stay; older ones beyond the bound go.
void ScribbleDoor::keepNewestLinksOf(const QString &userId)
{
    QList<std::map<quint64, Link>::iterator> links;
    for (auto it = m_links.begin(); it != m_links.end(); ++it) {
        if (!it->second.cutOff && it->second.userId == userId)
            links.append(it);
    }
    for (int i = 0; i + kMostLinksPerMember < links.size(); ++i) {
        Link &link = links.at(i)->second;
        link.cutOff = true;
        ScribbleRoomRelay *relay = m_rooms.value(link.classId).relay;
        const quint64 serial = links.at(i)->first;
        QMetaObject::invokeMethod(
                relay,
                [relay, serial] {
                    relay->cutOffLink(serial, "a member's oldest connection beyond its share");
                },
                Qt::QueuedConnection);
    }
}

// --- A room, on its own thread.

void ScribbleRoomRelay::take(QTcpSocket *socket,
                             const Entrant &entrant,
                             const QByteArray &sentAfter)
{
    // Ended as it was handed over (Qt tells of a socket's end after the
    // slot that read its last bytes returned, the door's): it only leaves.
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->deleteLater();
        tellLinkEnded(entrant.serial);
        return;
    }
    Member &member = m_members[socket];
    member.entrant = entrant;
    member.mayDraw = entrant.teacher || m_drawRights.contains(entrant.engineId);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket](qint64 bytes) {
        written(socket, bytes);
    });
    StrokeWire::Message entered(QStringLiteral("entered"));
    entered.permission = member.mayDraw ? 1 : 0;
    socket->write(StrokeWire::encode(entered));
    socket->write(StrokeWire::encode(StrokeWire::Message(QStringLiteral("pullBegin"))));
    member.pulling = true;
    member.history = history().lines;
    member.buffer = sentAfter;
    sendHistory(socket);
    StrokeWire::Message arrived(QStringLiteral("memberEntered"));
    arrived.user = entrant.engineId;
    relay(socket, arrived);
    // It may have said more than it could be read for.
    if (m_members.contains(socket))
        read(socket);
}

void ScribbleRoomRelay::cutOffLink(quint64 serial, const char *why)
{
    for (auto it = m_members.cbegin(); it != m_members.cend(); ++it) {
        if (it->entrant.serial == serial) {
            cutOff(it.key(), why);
            return;
        }
    }
}

void ScribbleRoomRelay::read(QTcpSocket *socket)
{
    auto member = m_members.find(socket);
    if (member == m_members.end())
        return;
    member->buffer.append(socket->readAll());
    int start = 0;
    for (int end = member->buffer.indexOf('\n'); end >= 0;
         end = member->buffer.indexOf('\n', start)) {
        const QByteArray line = member->buffer.mid(start, end - start);
        start = end + 1;
        handle(socket, line);
        member = m_members.find(socket);
        if (member == m_members.end())
            return;
    }
    member->buffer.remove(0, start);
    if (member->buffer.size() > StrokeWire::kMaxLineBytes) {
        qCWarning(lcScribbleService) << "a member sent an over-long line: cut off";
        socket->abort();
    }
}

void ScribbleRoomRelay::handle(QTcpSocket *socket, const QByteArray &line)
{
    StrokeWire::Message message;
    QString error;
    if (!StrokeWire::parse(line, &message, &error)) {
        m_malformed.note(error);
        answerError(socket, QStringLiteral("malformed message: ") + error);
        return;
    }
    const Member &member = m_members[socket];
    if (message.op == QLatin1String("enter")) {
        // In a room already.
    } else if (message.op == QLatin1String("leave")) {
        socket->disconnectFromHost();
    } else if (message.op == QLatin1String("stroke") || message.op == QLatin1String("remove")) {
        draw(socket, member, message);
    } else if (message.op == QLatin1String("authorize")) {
        authorize(socket, member, message);
    } else {
        answerError(socket, QStringLiteral("not a member's message: ") + message.op);
    }
}

// The room's history, read from the store when no one has it.
const RoomHistory &ScribbleRoomRelay::history()
{
    if (!m_history)
        m_history = std::make_unique<RoomHistory>(historyLines(m_store.strokesOf(m_classId)));
    return *m_history;
}

// What the room kept of a member's drawing, in its history: new strokes go
// on its end; a stroke drawn again or removed has it read anew.
void ScribbleRoomRelay::noteDrawn(const StrokeWire::Message &message)
{
    if (!m_history)
        return;
    const bool allNew = message.op == QLatin1String("stroke")
                        && std::none_of(message.strokes.cbegin(),
                                        message.strokes.cend(),
                                        [this](const StrokeWire::Stroke &stroke) {
                                            return m_history->strokeIds.contains(stroke.id);
                                        });
    if (!allNew) {
        m_history.reset();
        return;
    }
    m_history->lines.append(StrokeWire::encode(message));
    for (const StrokeWire::Stroke &stroke : message.strokes)
        m_history->strokeIds.insert(stroke.id);
}

// The strokes drawn before the member came, page by page, in batches as the
// member takes them; then what the room relayed meanwhile.
void ScribbleRoomRelay::sendHistory(QTcpSocket *socket)
{
    auto member = m_members.find(socket);
    if (member == m_members.end() || !member->pulling)
        return;
    const QByteArrayList &lines = member->history;
    while (member->historySent < lines.size() && socket->bytesToWrite() < kHistoryLowWater) {
        const QByteArray &line = lines.at(member->historySent++);
        socket->write(line);
        member->historyQueued += line.size();
    }
    if (member->historySent < lines.size())
        return;
    member->pulling = false;
    member->history.clear();
    socket->write(StrokeWire::encode(StrokeWire::Message(QStringLiteral("pullEnd"))));
    for (const QByteArray &line : qAsConst(member->held))
        socket->write(line);
    member->held.clear();
    member->heldBytes = 0;
}

// The bytes written are taken off the history's share: output goes in the
// order it was written, so at worst what is left counts as more unread than
// it is.
void ScribbleRoomRelay::written(QTcpSocket *socket, qint64 bytes)
{
    auto member = m_members.find(socket);
    if (member == m_members.end())
        return;
    member->historyQueued = qMax<qint64>(0, member->historyQueued - bytes);
    sendHistory(socket);
}

void ScribbleRoomRelay::draw(QTcpSocket *socket, const Member &member, StrokeWire::Message message)
{
    if (!member.mayDraw) {
        answerError(socket, QStringLiteral("no drawing permission"));
        return;
    }
    if (message.doc.isEmpty()) {
        answerError(socket, QStringLiteral("no document"));
        return;
    }
    bool kept = false;
    if (message.op == QLatin1String("stroke")) {
        if (m_store.strokeCount(m_classId) + message.strokes.size() > kMostStrokesPerRoom) {
            answerError(socket, QStringLiteral("the room holds too many strokes"));
            return;
        }
        QList<QPair<QString, QByteArray>> rows;
        for (StrokeWire::Stroke &stroke : message.strokes) {
            // A stroke is its sender's, whatever it says.
            stroke.author = member.entrant.engineId;
            rows.append({stroke.id, StrokeWire::encodeStroke(stroke)});
        }
        kept = m_store.keepStrokes(m_classId, message.doc, message.page, rows);
    } else {
        kept = m_store.removeStrokes(m_classId, message.doc, message.page, message.ids);
    }
    if (!kept) {
        answerError(socket, QStringLiteral("the strokes could not be kept"));
        return;
    }
    noteDrawn(message);
    relay(socket, message);
}

// The class's teacher gives or takes a member's drawing right: kept for the
// class (a member entering again keeps it) and told to the teacher and to
// that member.
void ScribbleRoomRelay::authorize(QTcpSocket *socket,
                                  const Member &teacher,
                                  const StrokeWire::Message &message)
{
    StrokeWire::Message answer(QStringLiteral("authorizeFailed"));
    answer.user = message.user;
    if (!teacher.entrant.teacher) {
        qCWarning(lcScribbleService).noquote()
                << "drawing right refused: user" << teacher.entrant.userId
                << "is not the teacher of" << m_classId;
        answer.code = 3;
        answer.text = QStringLiteral("only the class's teacher gives drawing rights");
        socket->write(StrokeWire::encode(answer));
        return;
    }
    if (message.user == 0 || message.user == teacher.entrant.engineId) {
        answer.code = 4;
        answer.text = QStringLiteral("no such member");
        socket->write(StrokeWire::encode(answer));
        return;
    }
    const bool draw = message.permission != 0;
    if (draw)
        m_drawRights.insert(message.user);
    else
        m_drawRights.remove(message.user);
    ScribbleDoor *door = m_door;
    const QString classId = m_classId;
    const QSet<int> rights = m_drawRights;
    QMetaObject::invokeMethod(
            door,
            [door, classId, rights] { door->keepDrawRights(classId, rights); },
            Qt::QueuedConnection);
    qCInfo(lcScribbleService).noquote() << "drawing right of" << message.user << "in" << m_classId
                                        << (draw ? "given" : "taken");
    StrokeWire::Message told(QStringLiteral("authorized"));
    told.user = message.user;
    told.permission = draw ? 1 : 0;
    const QByteArray line = StrokeWire::encode(told);
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (it->entrant.engineId == message.user && !it->entrant.teacher) {
            it->mayDraw = draw;
            it.key()->write(line);
        }
    }
    socket->write(line);
}

void ScribbleRoomRelay::relay(QTcpSocket *from, const StrokeWire::Message &message)
{
    const QByteArray line = StrokeWire::encode(message);
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (it.key() == from)
            continue;
        if (it->pulling) {
            it->held.append(line);
            it->heldBytes += line.size();
        } else {
            it.key()->write(line);
        }
    }
    cutOffWhatIsNotRead();
}

// The links of the room's members that hold the most queued (written and
// not yet taken, and held behind their history), until each member and the
// room are within their bounds.
void ScribbleRoomRelay::cutOffWhatIsNotRead()
{
    QList<QPair<qint64, QTcpSocket *>> links;
    QHash<QString, qint64> perMember;
    qint64 room = 0;
    for (auto it = m_members.cbegin(); it != m_members.cend(); ++it) {
        const qint64 queued = it.key()->bytesToWrite() - it->historyQueued + it->heldBytes;
        links.append({queued, it.key()});
        perMember[it->entrant.userId] += queued;
        room += queued;
    }
    std::sort(links.begin(), links.end(), [](const auto &a, const auto &b) {
        return a.first > b.first;
    });
    // Chosen first: each cut off tells the room, which looks again.
    QList<QTcpSocket *> unread;
    for (const auto &[queued, socket] : qAsConst(links)) {
        const QString userId = m_members.value(socket).entrant.userId;
        if (room <= kMostQueuedBytesPerRoom && perMember.value(userId) <= kMostQueuedBytesPerMember)
            continue;
        room -= queued;
        perMember[userId] -= queued;
        unread.append(socket);
    }
    for (QTcpSocket *socket : qAsConst(unread)) {
        if (m_members.contains(socket))
            cutOff(socket, "a member that does not read what the room sends");
    }
}

// Ends a link at once, whatever it still had to send.
void ScribbleRoomRelay::cutOff(QTcpSocket *socket, const char *why)
{
    m_refusals.note(QString::fromLatin1(why));
    socket->abort();
    if (m_members.contains(socket))
        drop(socket);
}

void ScribbleRoomRelay::drop(QTcpSocket *socket)
{
    const Member member = m_members.take(socket);
    socket->deleteLater();
    tellLinkEnded(member.entrant.serial);
    StrokeWire::Message left(QStringLiteral("memberLeft"));
    left.user = member.entrant.engineId;
    relay(socket, left);
}

void ScribbleRoomRelay::tellLinkEnded(quint64 serial)
{
    ScribbleDoor *door = m_door;
    QMetaObject::invokeMethod(
            door, [door, serial] { door->linkEnded(serial); }, Qt::QueuedConnection);
}

// --- The service.

ScribbleService::ScribbleService(ClassStore &store)
    : m_store(store)
{}

ScribbleService::~ScribbleService()
{
    stop();
}

bool ScribbleService::start(quint16 port)
{
    m_door = new ScribbleDoor(m_store);
    m_door->moveToThread(&m_thread);
    // Deleted on its thread as that thread ends: a delete queued to it could
    // come after its loop quit, and never run. Connected before the thread
    // starts, which orders the connection before the thread's use of it.
    QObject::connect(&m_thread, &QThread::finished, m_door, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("scribble-service"));
    m_thread.start();
    // The port comes back through an atomic: the blocking call's own return
    // value is written by Qt's internals, whose hand-off the thread checks
    // cannot see.
    std::atomic<quint16> listening{0};
    QMetaObject::invokeMethod(
            m_door,
            [this, port, &listening] { listening.store(m_door->listen(port)); },
            Qt::BlockingQueuedConnection);
    m_port = listening.load();
    return m_port != 0;
}

void ScribbleService::stop()
{
    if (!m_door)
        return;
    m_door = nullptr;
    m_thread.quit();
    m_thread.wait();
}
