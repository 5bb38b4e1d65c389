#include "upplatformlistmanager.h"

#include "adapter/imsession/imsession.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/json.h"
#include "view/classboard/playerentry.h"

#include <QLoggingCategory>
#include <QStringList>

namespace {

Q_LOGGING_CATEGORY(lcUpplatform, "classdesk.upplatform")

const QString kUpplatformListManagerTeacher = QStringLiteral("teacher");

bool isClassTeacher(const QString &userId)
{
    const ClassEntry *entry = appcontext::currentClass();
    return entry && !userId.isEmpty() && entry->teacherId == userId;
}

// Who sent a message: its own sender field, else its "actorId"; empty when
// it names neither. Reads a copy, so the caller's reader keeps the keys.
QString upplatformListManagerSenderOf(Json message)
{
    const QString sender = message.getString(QStringLiteral("msg_sender"));
    return sender.isEmpty() ? message.getString(QStringLiteral("actorId")) : sender;
}

// A join or join acknowledgement of the class's own teacher; anyone can call
// themselves a teacher.
bool isFromClassTeacher(const Json &message)
{
    Json reader = message;
    if (reader.getString(QStringLiteral("actorType")) != kUpplatformListManagerTeacher)
        return false;
    const QString sender = upplatformListManagerSenderOf(message);
    if (isClassTeacher(sender))
        return true;
    qCWarning(lcUpplatform).noquote()
            << "UpplatformListManager: a teacher message from someone who is not the class's "
               "teacher, sender:"
            << sender;
    return false;
}

} // namespace

UpplatformListManager::UpplatformListManager(QList<PlayerEntry *> &entries, QObject *parent)
    : QObject(parent)
    , m_entries(entries)
{}

bool UpplatformListManager::isIdle()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->appMode == AppModeLargeClass;
}

bool UpplatformListManager::everyoneOnStage() const
{
    return m_teacherVersion == QLatin1String("1") || m_teacherVersion == QLatin1String("1.0");
}

bool UpplatformListManager::isUpPlatForm(const QString &userId) const
{
    if (isIdle())
        return false;
    return everyoneOnStage() || m_onStage.contains(userId);
}

void UpplatformListManager::enter()
{
    if (isIdle())
        return;
    disconnectSignals();
    connectSignals();
}

void UpplatformListManager::reset()
{
    if (isIdle())
        return;
    m_onStage.clear();
    disconnectSignals();
}

void UpplatformListManager::changUpPlatform(const QString &userId, bool up)
{
    qCInfo(lcUpplatform).noquote().nospace() << "UpplatformListManager::changUpPlatform:" << userId
                                             << ",up:" << (up ? "true" : "false");
    if (isIdle())
        return;
    if (up)
        m_onStage.insert(userId, true);
    else
        m_onStage.remove(userId);
}

void UpplatformListManager::connectSignals()
{
    const auto keep = [this](const QMetaObject::Connection &connection) {
        // Invalid when that connection exists already.
        if (connection)
            m_connections.append(connection);
    };
    if (StreamSession *session = StreamContext::streamSession)
        keep(connect(session,
                     &StreamSession::signal_floatstream,
                     this,
                     &UpplatformListManager::slot_uploadPlatformList,
                     Qt::UniqueConnection));
    if (ImSession *session = ImSession::imSession) {
        keep(connect(session,
                     &ImSession::signal_teacherJoined,
                     this,
                     &UpplatformListManager::slot_teacherJoined,
                     Qt::UniqueConnection));
        keep(connect(session,
                     &ImSession::signal_teacherJoinedAck,
                     this,
                     &UpplatformListManager::slot_teacherJoinedAck,
                     Qt::UniqueConnection));
        keep(connect(session,
                     &ImSession::signal_userLeft,
                     this,
                     &UpplatformListManager::slot_userLeft,
                     Qt::UniqueConnection));
    }
}

void UpplatformListManager::disconnectSignals()
{
    // By handle: the sessions may have been replaced since they were connected.
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void UpplatformListManager::slot_teacherJoined(QString message)
{
    Json reader(message);
    if (!isFromClassTeacher(reader))
        return;
    m_onStage.clear();
    m_teacherVersion = reader.getString(QStringLiteral("version"));
    qCDebug(lcUpplatform).noquote()
            << "UpplatformListManager::teacher join,version:" << m_teacherVersion;
}

void UpplatformListManager::slot_teacherJoinedAck(QString message)
{
    Json reader(message);
    if (!isFromClassTeacher(reader))
        return;
    m_teacherVersion = reader.getString(QStringLiteral("version"));
    qCDebug(lcUpplatform).noquote()
            << "UpplatformListManager::teacher join ack,version:" << m_teacherVersion;
    if (everyoneOnStage())
        sendrequestStreamGeometry();
}

void UpplatformListManager::slot_userLeft(QString message)
{
    Json reader(message);
    const QString actorId = reader.getString(QStringLiteral("actorId"));
    const bool teacher
            = reader.getString(QStringLiteral("actorType")) == kUpplatformListManagerTeacher
              && isClassTeacher(actorId);
    if (teacher) {
        m_onStage.clear();
        qCDebug(lcUpplatform) << "UpplatformListManager::teacher left,clear list";
        return;
    }
    m_onStage.remove(actorId);
    qCDebug(lcUpplatform).noquote()
            << "UpplatformListManager::student left,remove user:" << actorId;
}

void UpplatformListManager::slot_uploadPlatformList(QString message)
{
    qCInfo(lcUpplatform).noquote() << "UpplatformListManager::slot_uploadPlatformList:" << message;
    Json reader(message);
    // The teacher's list names no sender; one that names somebody else is not
    // the teacher's.
    const QString sender = upplatformListManagerSenderOf(reader);
    if (!sender.isEmpty() && !isClassTeacher(sender)) {
        qCWarning(lcUpplatform).noquote()
                << "UpplatformListManager::slot_uploadPlatformList:not from the teacher:" << sender;
        return;
    }
    m_onStage.clear();
    if (reader.getString(QStringLiteral("api")) != QLatin1String("floatstream")) {
        qCDebug(lcUpplatform) << "UpplatformListManager::slot_uploadPlatformList:api not right";
        return;
    }
    Json command(reader.getString(QStringLiteral("command")));
    if (command.getString(QStringLiteral("cmd")) != QLatin1String("floatPreviewList")) {
        qCDebug(lcUpplatform) << "UpplatformListManager::slot_uploadPlatformList:cmd not right";
        return;
    }
    const QStringList seats = command.getString(QStringLiteral("seats")).split(QLatin1Char(','));
    for (const QString &userId : seats)
        m_onStage.insert(userId, true);
    sendrequestStreamGeometry();
    qCInfo(lcUpplatform).noquote() << "UpplatformListManager::seats:"
                                   << QStringList(m_onStage.keys()).join(QLatin1Char(','));
}

void UpplatformListManager::sendrequestStreamGeometry()
{
    const ClassEntry *entry = appcontext::currentClass();
    StreamSession *session = StreamContext::streamSession;
    if (!entry || entry->status == 3 || !session)
        return;
    // A copy: sending may let the board change its list.
    const QList<PlayerEntry *> entries = m_entries;
    for (const PlayerEntry *played : entries) {
        if (!played || !played->user || played->playMode != StreamPlayMode_Seat
            || !isUpPlatForm(played->user->id))
            continue;
        session->requestStreamGeometry(
                played->user->id, played->streamType, played->streamUrl, entry->teacherId);
    }
}
