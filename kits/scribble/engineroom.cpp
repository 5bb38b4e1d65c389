#include "engineroom.h"

#include "drawarea.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrl>

#include <utility>

Q_LOGGING_CATEGORY(lcEngineRoom, "scribble.room")

namespace ScribbleKit {

namespace {

const int kReconnectMs = 1000;
// The service drops a link that is slow to send its entry, as a member busy
// while it joins may be: such a link is made again, a few times, before the
// entry counts as failed.
const int kMostEntryLinks = 3;
const qint64 kMostImageBytes = 20 * 1024 * 1024;

bool isWebAddress(const QString &url)
{
    const QString scheme = QUrl(url).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Only the two rights there are: the number comes from the other side of a socket.
Scribble::Permission permissionOf(const StrokeWire::Message &message)
{
    return message.permission == Scribble::Permission_Draw ? Scribble::Permission_Draw
                                                           : Scribble::Permission_None;
}

} // namespace

ServiceAddress &serviceAddress()
{
    static ServiceAddress address;
    return address;
}

EngineRoom::EngineRoom()
    : m_idPrefix(QString::number(QRandomGenerator::global()->generate64(), 36))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(kReconnectMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        m_link.open(serviceAddress().host, serviceAddress().port);
    });
    connect(&m_link, &RoomLink::opened, this, &EngineRoom::onLinkOpened);
    connect(&m_link, &RoomLink::closed, this, &EngineRoom::onLinkClosed);
    connect(&m_link, &RoomLink::received, this, &EngineRoom::onReceived);
}

EngineRoom::~EngineRoom()
{
    for (DrawArea *area : qAsConst(m_areas))
        area->roomGone();
}

void EngineRoom::destroy()
{
    Close();
    deleteLater();
}

bool EngineRoom::Init(int role,
                      Scribble::IRoomNotifyCallBack *notify,
                      Scribble::IRoomOperateCallBack *operate,
                      int,
                      int,
                      int)
{
    m_role = role;
    m_notify = notify;
    m_operate = operate;
    m_closed = false;
    return true;
}

void EngineRoom::SetDelegate(Scribble::IRoomDelegate *roomDelegate)
{
    m_delegate = roomDelegate;
}

void EngineRoom::setLanguage(const QString &language)
{
    m_language = language;
}

void EngineRoom::setLargeClass(bool large)
{
    m_largeClass = large;
}

void EngineRoom::setMultiUser(bool multiUser)
{
    m_multiUser = multiUser;
}

void EngineRoom::setAccessToken(const QString &token)
{
    m_token = token;
}

void EngineRoom::EnterRoom(int userId, const QString &roomId, int, const QString &userName)
{
    m_userId = userId;
    m_roomId = roomId;
    m_userName = userName;
    m_everEntered = false;
    m_pulling = false;
    m_linkOpened = false;
    m_entryLinks = 0;
    m_state = State::Entering;
    qCInfo(lcEngineRoom).noquote()
            << "entering room" << roomId << "at" << serviceAddress().host << serviceAddress().port;
    m_link.open(serviceAddress().host, serviceAddress().port);
}

void EngineRoom::LeaveRoom()
{
    const bool inRoom = m_state != State::Idle;
    if (inRoom) {
        send(StrokeWire::Message(QStringLiteral("leave")));
        m_link.close();
    }
    m_retry.stop();
    m_state = State::Idle;
    later([this, inRoom] {
        if (!m_operate)
            return;
        if (inRoom)
            m_operate->onLeaveSuccess();
        else
            m_operate->onLeaveFailed(Scribble::Error_Refused, QStringLiteral("not in a room"));
    });
}

void EngineRoom::Close()
{
    m_link.close();
    m_retry.stop();
    m_state = State::Idle;
    m_notify = nullptr;
    m_operate = nullptr;
    m_delegate = nullptr;
    m_token.clear();
    m_closed = true;
}

// Rooms live as long as their class on the service, which clears them itself.
void EngineRoom::destroyRoom()
{
    later([this] {
        if (m_operate)
            m_operate->onDestoryRoomFail(Scribble::Error_Refused,
                                         QStringLiteral("rooms end with their class"));
    });
}

void EngineRoom::authorize(int userId, Scribble::Permission permission)
{
    m_rights.insert(userId, permission);
    StrokeWire::Message grant(QStringLiteral("authorize"));
    grant.user = userId;
    grant.permission = permission;
    send(grant);
}

void EngineRoom::EnableDraw(bool enable)
{
    m_drawEnabled = enable;
    emit inputChanged();
}

void EngineRoom::setPenType(Scribble::PenType type)
{
    m_penType = type;
    emit inputChanged();
}

void EngineRoom::setDashPattern(const QVector<double> &pattern)
{
    m_dashes = pattern.mid(0, StrokeWire::kMaxDashes);
}

void EngineRoom::replayScribble(const QByteArray &message)
{
    StrokeWire::Message parsed;
    QString error;
    if (!StrokeWire::parse(message.trimmed(), &parsed, &error)) {
        qCWarning(lcEngineRoom).noquote() << "replayScribble: dropped:" << error;
        return;
    }
    applyIncoming(parsed);
}

QString EngineRoom::newStrokeId()
{
    return QStringLiteral("%1-%2-%3")
            .arg(QString::number(m_userId), m_idPrefix, QString::number(++m_strokeCount));
}

QVector<StrokeWire::Stroke> EngineRoom::strokes(const QString &docId, int page) const
{
    return m_documents.value(docId).value(page);
}

void EngineRoom::addStrokes(const QString &docId,
                            int page,
                            const QVector<StrokeWire::Stroke> &strokes,
                            bool share)
{
    if (strokes.isEmpty())
        return;
    QVector<StrokeWire::Stroke> &kept = m_documents[docId][page];
    for (const StrokeWire::Stroke &stroke : strokes) {
        const auto same = std::find_if(
                kept.begin(), kept.end(), [&](const auto &old) { return old.id == stroke.id; });
        if (same != kept.end())
            *same = stroke;
        else
            kept.append(stroke);
    }
    fetchImages(strokes);
    if (share) {
        StrokeWire::Message message{QStringLiteral("stroke")};
        message.doc = docId;
        message.page = page;
        message.strokes = strokes;
        send(message);
    }
    emit pageChanged(docId, page);
}

void EngineRoom::removeStrokes(const QString &docId, int page, const QStringList &ids, bool share)
{
    if (ids.isEmpty())
        return;
    QVector<StrokeWire::Stroke> &kept = m_documents[docId][page];
    kept.erase(std::remove_if(kept.begin(),
                              kept.end(),
                              [&](const auto &stroke) { return ids.contains(stroke.id); }),
               kept.end());
    if (share) {
        StrokeWire::Message message{QStringLiteral("remove")};
        message.doc = docId;
        message.page = page;
        message.ids = ids;
        send(message);
    }
    emit pageChanged(docId, page);
}

void EngineRoom::forgetDocument(const QString &docId)
{
    m_documents.remove(docId);
    m_announcedDocs.remove(docId);
    emit pageChanged(docId, 0);
}

void EngineRoom::keepImage(const QString &url, const QImage &image)
{
    m_images.insert(url, image);
    emit imagesChanged();
}

void EngineRoom::attachArea(DrawArea *area)
{
    if (!m_areas.contains(area))
        m_areas.append(area);
}

void EngineRoom::detachArea(DrawArea *area)
{
    m_areas.removeAll(area);
}

void EngineRoom::announceHistory(bool canUndo, bool canRedo)
{
    later([this, canUndo, canRedo] {
        if (!m_operate)
            return;
        m_operate->onUndoStateChanged(canUndo);
        m_operate->onRedoStateChanged(canRedo);
    });
}

void EngineRoom::onLinkOpened()
{
    m_linkOpened = true;
    if (m_state == State::Entering)
        ++m_entryLinks;
    StrokeWire::Message enter{QStringLiteral("enter")};
    enter.room = m_roomId;
    enter.user = m_userId;
    enter.name = m_userName;
    enter.token = m_token;
    send(enter);
}

void EngineRoom::onLinkClosed(const QString &reason)
{
    qCWarning(lcEngineRoom).noquote() << "link to the room service:" << reason;
    const bool hadOpened = std::exchange(m_linkOpened, false);
    // The board would look complete while it lacks what was drawn before.
    if (std::exchange(m_pulling, false) && m_notify)
        m_notify->NotifyRoomErrorInfo(
                QStringLiteral("the strokes drawn before could not be loaded"));
    switch (m_state) {
    case State::Idle:
        return;
    case State::Entering:
        if (m_everEntered)
            break;
        if (hadOpened && m_entryLinks < kMostEntryLinks) {
            m_retry.start();
            return;
        }
        m_state = State::Idle;
        if (m_operate)
            m_operate->onEnterFailed(Scribble::Error_Unreachable, reason);
        return;
    case State::Entered:
        if (m_notify)
            m_notify->notifyDisconnection();
        break;
    case State::Reconnecting:
        break;
    }
    m_state = State::Reconnecting;
    m_retry.start();
}

void EngineRoom::onReceived(const StrokeWire::Message &message, const QByteArray &line)
{
    if (m_notify)
        m_notify->onMessageReceived(line);
    if (message.op == QLatin1String("entered")) {
        const bool again = m_everEntered;
        m_state = State::Entered;
        m_everEntered = true;
        const Scribble::Permission permission = permissionOf(message);
        if (again) {
            if (m_notify)
                m_notify->notifyConnection();
        } else if (m_operate) {
            m_operate->onEnterSuccess(permission, {});
        }
        if (m_notify)
            m_notify->notifyAuthorize(permission);
        // Rights given before the entry, or before a drop.
        for (auto it = m_rights.cbegin(); it != m_rights.cend(); ++it) {
            StrokeWire::Message grant(QStringLiteral("authorize"));
            grant.user = it.key();
            grant.permission = it.value();
            send(grant);
        }
    } else if (message.op == QLatin1String("authorized")) {
        if (message.user == m_userId) {
            if (m_notify)
                m_notify->notifyAuthorize(permissionOf(message));
        } else if (m_operate) {
            m_operate->onAuthorizeSuccess(message.user);
        }
    } else if (message.op == QLatin1String("authorizeFailed")) {
        if (m_operate)
            m_operate->onAuthorizeFailed(message.user, message.code, message.text);
    } else if (message.op == QLatin1String("enterFailed")) {
        m_state = State::Idle;
        m_link.close();
        if (m_operate)
            m_operate->onEnterFailed(message.code ? message.code : int(Scribble::Error_Refused),
                                     message.text);
    } else if (message.op == QLatin1String("pullBegin")) {
        m_pulling = true;
        if (m_operate)
            m_operate->onPullStaticStrokesBegin();
    } else if (message.op == QLatin1String("pullEnd")) {
        m_pulling = false;
        if (m_operate)
            m_operate->onPullStaticStrokesEnd();
    } else if (message.op == QLatin1String("memberEntered")) {
        if (m_notify)
            m_notify->notifyEnterRoom(message.user);
    } else if (message.op == QLatin1String("memberLeft")) {
        if (m_notify)
            m_notify->notifyExitRoom(message.user);
    } else if (message.op == QLatin1String("error")) {
        if (m_notify)
            m_notify->NotifyRoomErrorInfo(message.text);
    } else if (!m_syncDisabled) {
        applyIncoming(message);
    }
}

void EngineRoom::applyIncoming(const StrokeWire::Message &message)
{
    if (message.doc.isEmpty())
        return;
    if (message.op == QLatin1String("stroke"))
        addStrokes(message.doc, message.page, message.strokes, false);
    else if (message.op == QLatin1String("remove"))
        removeStrokes(message.doc, message.page, message.ids, false);
    else
        return;
    const bool shown = std::any_of(m_areas.cbegin(), m_areas.cend(), [&](DrawArea *area) {
        return area->docId() == message.doc;
    });
    if (!shown && !m_announcedDocs.contains(message.doc) && m_notify) {
        m_announcedDocs.insert(message.doc);
        m_notify->notifyCreateArea(message.doc);
    }
}

// Pictures of other members come by their address, web addresses only.
void EngineRoom::fetchImages(const QVector<StrokeWire::Stroke> &strokes)
{
    for (const StrokeWire::Stroke &stroke : strokes) {
        const QString url = stroke.imageUrl;
        if (url.isEmpty() || m_images.contains(url) || m_imagesAsked.contains(url)
            || !isWebAddress(url))
            continue;
        m_imagesAsked.insert(url);
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        QNetworkRequest request{QUrl(url)};
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(5);
        request.setTransferTimeout(30000);
        QNetworkReply *reply = m_network->get(request);
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMostImageBytes)
                reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
            reply->deleteLater();
            const QImage image = QImage::fromData(reply->readAll());
            if (reply->error() != QNetworkReply::NoError || image.isNull()) {
                qCWarning(lcEngineRoom).noquote() << "picture not loaded:" << reply->errorString();
                return;
            }
            keepImage(url, image);
        });
    }
}

void EngineRoom::send(const StrokeWire::Message &message)
{
    if (m_syncDisabled && message.op != QLatin1String("leave"))
        return;
    if (m_state != State::Entered && message.op != QLatin1String("enter"))
        return;
    const QByteArray line = StrokeWire::encode(message);
    m_link.send(line);
    if (m_notify)
        m_notify->onMessageSend(line);
}

void EngineRoom::later(std::function<void()> call)
{
    QTimer::singleShot(0, this, std::move(call));
}

} // namespace ScribbleKit
