#include "scribbleservice.h"

#include "boundedlog.h"
#include "classstore.h"
#include "strokewire.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <atomic>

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
// Output queued toward a member that does not read, over all its links, and
// toward a room's members together: past either, the link with the most
// queued is cut off, as a browser's WebSocket would be, so that members who
// never read cannot make the server hold everything the room draws.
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

struct Member
{
    quint64 serial = 0; // in the order of connecting
    QByteArray buffer;
    QString userId;
    QString classId;
    int engineId = 0;
    bool entered = false;
    bool teacher = false;
    bool mayDraw = false;
    // The history still to send (the room's, shared), and what the room
    // relayed meanwhile, sent after it so that a removal never comes before
    // the stroke it removes.
    bool pulling = false;
    QByteArrayList history;
    int historySent = 0;
    QByteArrayList held;
    qint64 heldBytes = 0;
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

// Lives on the service's thread.
class ScribbleRelay : public QObject
{
public:
    explicit ScribbleRelay(ClassStore &store)
        : m_store(store)
    {
        m_server->setMaxPendingConnections(64);
        connect(m_server, &QTcpServer::newConnection, this, &ScribbleRelay::accept);
    }

    ~ScribbleRelay() override
    {
        for (QTcpSocket *socket : m_members.keys())
            delete socket;
    }

    quint16 listen(quint16 port)
    {
        return m_server->listen(QHostAddress::LocalHost, port) ? m_server->serverPort() : 0;
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            if (waitingCount() >= kMostWaiting)
                cutOff(oldestWaiting(), "the oldest of the connections waiting to enter");
            if (m_members.size() >= kMostMembers) {
                m_refusals.note(QStringLiteral("too many connections"));
                socket->abort();
                socket->deleteLater();
                continue;
            }
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            Member member;
            member.serial = ++m_serials;
            m_members.insert(socket, member);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
                sendHistory(socket);
            });
            QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(kEnterWithinMs, this, [this, guarded] {
                if (guarded && m_members.contains(guarded) && !m_members[guarded].entered)
                    cutOff(guarded, "a connection that did not enter in time");
            });
        }
    }

    int waitingCount() const
    {
        return int(std::count_if(m_members.cbegin(), m_members.cend(), [](const Member &member) {
            return !member.entered;
        }));
    }

    QTcpSocket *oldestWaiting() const
    {
        QTcpSocket *oldest = nullptr;
        quint64 serial = 0;
        for (auto it = m_members.cbegin(); it != m_members.cend(); ++it) {
            if (!it->entered && (!oldest || it->serial < serial)) {
                oldest = it.key();
                serial = it->serial;
            }
        }
        return oldest;
    }

    // Ends a connection at once, whatever it still had to send.
    void cutOff(QTcpSocket *socket, const char *why)
    {
        if (!socket)
            return;
        m_refusals.note(QString::fromLatin1(why));
        socket->abort();
        if (m_members.contains(socket))
            drop(socket);
    }

    void read(QTcpSocket *socket)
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

    void handle(QTcpSocket *socket, const QByteArray &line)
    {
        StrokeWire::Message message;
        QString error;
        if (!StrokeWire::parse(line, &message, &error)) {
            m_malformed.note(error);
            answerError(socket, QStringLiteral("malformed message: ") + error);
            return;
        }
        Member &member = m_members[socket];
        if (message.op == QLatin1String("enter")) {
            enter(socket, message);
        } else if (message.op == QLatin1String("leave")) {
            socket->disconnectFromHost();
        } else if (!member.entered) {
            answerError(socket, QStringLiteral("not in a room"));
        } else if (message.op == QLatin1String("stroke") || message.op == QLatin1String("remove")) {
            draw(socket, member, message);
        } else if (message.op == QLatin1String("authorize")) {
            authorize(socket, member, message);
        } else {
            answerError(socket, QStringLiteral("not a member's message: ") + message.op);
        }
    }

    void enter(QTcpSocket *socket, const StrokeWire::Message &message)
    {
        Member &member = m_members[socket];
        if (member.entered)
            return;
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
        member.entered = true;
        member.userId = user.id;
        member.classId = message.room;
        member.engineId = engineIdOf(user.id);
        member.teacher = user.id == record.teacherId;
        member.mayDraw
                = member.teacher || m_drawRights.value(member.classId).contains(member.engineId);
        StrokeWire::Message entered(QStringLiteral("entered"));
        entered.permission = member.mayDraw ? 1 : 0;
        socket->write(StrokeWire::encode(entered));
        socket->write(StrokeWire::encode(StrokeWire::Message(QStringLiteral("pullBegin"))));
        member.pulling = true;
        member.history = historyOf(member.classId).lines;
        const QString classId = member.classId;
        const int engineId = member.engineId;
        keepNewestLinksOf(user.id);
        sendHistory(socket);
        StrokeWire::Message arrived(QStringLiteral("memberEntered"));
        arrived.user = engineId;
        relay(socket, classId, arrived);
    }

    // The member's newest connections stay; older ones beyond the bound go.
    void keepNewestLinksOf(const QString &userId)
    {
        QList<QPair<quint64, QTcpSocket *>> links;
        for (auto it = m_members.cbegin(); it != m_members.cend(); ++it) {
            if (it->entered && it->userId == userId)
                links.append({it->serial, it.key()});
        }
        std::sort(links.begin(), links.end());
        for (int i = 0; i + kMostLinksPerMember < links.size(); ++i)
            cutOff(links.at(i).second, "a member's oldest connection beyond its share");
    }

    // The room's history, read from the store when no one has it.
    const RoomHistory &historyOf(const QString &classId)
    {
        auto found = m_histories.find(classId);
        if (found == m_histories.end())
            found = m_histories.insert(classId, historyLines(m_store.strokesOf(classId)));
        return *found;
    }

    // What the room kept of a member's drawing, in its history: new strokes
    // go on its end; a stroke drawn again or removed has it read anew.
    void noteDrawn(const QString &classId, const StrokeWire::Message &message)
    {
        const auto found = m_histories.find(classId);
        if (found == m_histories.end())
            return;
        const bool allNew = message.op == QLatin1String("stroke")
                            && std::none_of(message.strokes.cbegin(),
                                            message.strokes.cend(),
                                            [&found](const StrokeWire::Stroke &stroke) {
                                                return found->strokeIds.contains(stroke.id);
                                            });
        if (!allNew) {
            m_histories.erase(found);
            return;
        }
        found->lines.append(StrokeWire::encode(message));
        for (const StrokeWire::Stroke &stroke : message.strokes)
            found->strokeIds.insert(stroke.id);
    }

    // The strokes drawn before the member came, page by page, in batches as
    // the member takes them; then what the room relayed meanwhile.
    void sendHistory(QTcpSocket *socket)
    {
        auto member = m_members.find(socket);
        if (member == m_members.end() || !member->pulling)
            return;
        const QByteArrayList &history = member->history;
        while (member->historySent < history.size() && socket->bytesToWrite() < kHistoryLowWater)
            socket->write(history.at(member->historySent++));
        if (member->historySent < history.size())
            return;
        member->pulling = false;
        member->history.clear();
        socket->write(StrokeWire::encode(StrokeWire::Message(QStringLiteral("pullEnd"))));
        for (const QByteArray &line : qAsConst(member->held))
            socket->write(line);
        member->held.clear();
        member->heldBytes = 0;
    }

    void draw(QTcpSocket *socket, const Member &member, StrokeWire::Message message)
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
            if (m_store.strokeCount(member.classId) + message.strokes.size()
                > kMostStrokesPerRoom) {
                answerError(socket, QStringLiteral("the room holds too many strokes"));
                return;
            }
            QList<QPair<QString, QByteArray>> rows;
            for (StrokeWire::Stroke &stroke : message.strokes) {
                // A stroke is its sender's, whatever it says.
                stroke.author = member.engineId;
                rows.append({stroke.id, StrokeWire::encodeStroke(stroke)});
            }
            kept = m_store.keepStrokes(member.classId, message.doc, message.page, rows);
        } else {
            kept = m_store.removeStrokes(member.classId, message.doc, message.page, message.ids);
        }
        if (!kept) {
            answerError(socket, QStringLiteral("the strokes could not be kept"));
            return;
        }
        noteDrawn(member.classId, message);
        relay(socket, member.classId, message);
    }

    // The class's teacher gives or takes a member's drawing right: kept for
    // the class (a member entering again keeps it) and told to the teacher
    // and to that member.
    void authorize(QTcpSocket *socket, const Member &teacher, const StrokeWire::Message &message)
    {
        StrokeWire::Message answer(QStringLiteral("authorizeFailed"));
        answer.user = message.user;
        if (!teacher.teacher) {
            qCWarning(lcScribbleService).noquote()
                    << "drawing right refused: user" << teacher.userId << "is not the teacher of"
                    << teacher.classId;
            answer.code = 3;
            answer.text = QStringLiteral("only the class's teacher gives drawing rights");
            socket->write(StrokeWire::encode(answer));
            return;
        }
        if (message.user == 0 || message.user == teacher.engineId) {
            answer.code = 4;
            answer.text = QStringLiteral("no such member");
            socket->write(StrokeWire::encode(answer));
            return;
        }
        const bool draw = message.permission != 0;
        QSet<int> &rights = m_drawRights[teacher.classId];
        if (draw)
            rights.insert(message.user);
        else
            rights.remove(message.user);
        qCInfo(lcScribbleService).noquote() << "drawing right of" << message.user << "in"
                                            << teacher.classId << (draw ? "given" : "taken");
        StrokeWire::Message told(QStringLiteral("authorized"));
        told.user = message.user;
        told.permission = draw ? 1 : 0;
        const QByteArray line = StrokeWire::encode(told);
        for (auto it = m_members.begin(); it != m_members.end(); ++it) {
            if (it->entered && it->classId == teacher.classId && it->engineId == message.user
                && !it->teacher) {
                it->mayDraw = draw;
                it.key()->write(line);
            }
        }
        socket->write(line);
    }

    void relay(QTcpSocket *from, const QString &classId, const StrokeWire::Message &message)
    {
        const QByteArray line = StrokeWire::encode(message);
        for (auto it = m_members.begin(); it != m_members.end(); ++it) {
            if (it.key() == from || !it->entered || it->classId != classId)
                continue;
            if (it->pulling) {
                it->held.append(line);
                it->heldBytes += line.size();
            } else {
                it.key()->write(line);
            }
        }
        cutOffWhatIsNotRead(classId);
    }

    // What a link has queued: written and not yet taken, and held behind
    // its history.
    qint64 queuedBytes(QTcpSocket *socket, const Member &member) const
    {
        return socket->bytesToWrite() + member.heldBytes;
    }

    // The links of the room's members that hold the most queued, until each
    // member and the room are within their bounds.
    void cutOffWhatIsNotRead(const QString &classId)
    {
        QList<QPair<qint64, QTcpSocket *>> links;
        QHash<QString, qint64> perMember;
        qint64 room = 0;
        for (auto it = m_members.cbegin(); it != m_members.cend(); ++it) {
            if (!it->entered || it->classId != classId)
                continue;
            const qint64 queued = queuedBytes(it.key(), *it);
            links.append({queued, it.key()});
            perMember[it->userId] += queued;
            room += queued;
        }
        std::sort(links.begin(), links.end(), [](const auto &a, const auto &b) {
            return a.first > b.first;
        });
        // Chosen first: each cut off tells the room, which looks again.
        QList<QTcpSocket *> unread;
        for (const auto &[queued, socket] : qAsConst(links)) {
            const QString userId = m_members.value(socket).userId;
            if (room <= kMostQueuedBytesPerRoom
                && perMember.value(userId) <= kMostQueuedBytesPerMember)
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

    void answerError(QTcpSocket *socket, const QString &text)
    {
        StrokeWire::Message error(QStringLiteral("error"));
        error.text = text;
        socket->write(StrokeWire::encode(error));
    }

    void drop(QTcpSocket *socket)
    {
        const Member member = m_members.take(socket);
        socket->deleteLater();
        if (!member.entered)
            return;
        // An empty room keeps nothing.
        if (std::none_of(m_members.cbegin(), m_members.cend(), [&member](const Member &other) {
                return other.entered && other.classId == member.classId;
            }))
            m_histories.remove(member.classId);
        StrokeWire::Message left(QStringLiteral("memberLeft"));
        left.user = member.engineId;
        relay(socket, member.classId, left);
    }

    ClassStore &m_store;
    // A child, so that it moves to the service's thread with the relay: it
    // listens and accepts there, and the sockets it makes are its children.
    QTcpServer *m_server = new QTcpServer(this);
    QHash<QTcpSocket *, Member> m_members;
    // Per class, the members the teacher let draw, by engine id.
    QHash<QString, QSet<int>> m_drawRights;
    QHash<QString, RoomHistory> m_histories;
    quint64 m_serials = 0;
    BoundedLog m_refusals{lcScribbleService(), "connections refused or cut off"};
    BoundedLog m_malformed{lcScribbleService(), "malformed messages dropped"};
};

ScribbleService::ScribbleService(ClassStore &store)
    : m_store(store)
{}

ScribbleService::~ScribbleService()
{
    stop();
}

bool ScribbleService::start(quint16 port)
{
    m_relay = new ScribbleRelay(m_store);
    m_relay->moveToThread(&m_thread);
    // Deleted on its thread as that thread ends: a delete queued to it could
    // come after its loop quit, and never run. Connected before the thread
    // starts, which orders the connection before the thread's use of it.
    QObject::connect(&m_thread, &QThread::finished, m_relay, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("scribble-service"));
    m_thread.start();
    // The port comes back through an atomic: the blocking call's own return
    // value is written by Qt's internals, whose hand-off the thread checks
    // cannot see.
    std::atomic<quint16> listening{0};
    QMetaObject::invokeMethod(
            m_relay,
            [this, port, &listening] { listening.store(m_relay->listen(port)); },
            Qt::BlockingQueuedConnection);
    m_port = listening.load();
    return m_port != 0;
}

void ScribbleService::stop()
{
    if (!m_relay)
        return;
    m_relay = nullptr;
    m_thread.quit();
    m_thread.wait();
}
