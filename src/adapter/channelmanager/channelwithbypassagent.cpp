#include "channelwithbypassagent.h"

#include "adapter/channelmanager/senderbinding.h"
#include "adapter/imsession/imsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "model/channelmsgdefine/immessagebase.h"
#include "model/user.h"
#include "utils/json.h"
#include "utils/templatefill.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QStringList>

namespace {

Q_LOGGING_CATEGORY(lcBypass, "classdesk.channel")

const QString kAll = QStringLiteral("all");
constexpr int kNoIndex = -1;
constexpr int kErrorToastMs = 5000;

QString currentUserId()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentUser ? context->currentUser->id : QString();
}

bool carriesHeader(const QString &text)
{
    return text.contains(QLatin1String("msg_uuid"))
           && text.contains(QLatin1String("msg_group_key"));
}

} // namespace

ChannelWithBypassAgent::ChannelWithBypassAgent()
    : SafeSingleton(true)
{}

void ChannelWithBypassAgent::enter()
{
    // A second enter without a leave would hear every text twice.
    leave();
    connectSessionAndEngine();
}

void ChannelWithBypassAgent::connectSessionAndEngine()
{
    if (ImSession *session = ImSession::imSession) {
        m_connections << connect(session,
                                 &ImSession::signal_userJoined,
                                 this,
                                 &ChannelWithBypassAgent::slot_userJoin);
        m_connections << connect(session,
                                 &ImSession::signal_userLeft,
                                 this,
                                 &ChannelWithBypassAgent::slot_userLeave);
    }
    m_connections << connect(StreamContext::signalObject(),
                             &StreamContextSignal::signal_recv_messageFrom,
                             this,
                             &ChannelWithBypassAgent::slot_recvStreamFromEngine,
                             Qt::QueuedConnection);
}

void ChannelWithBypassAgent::leave()
{
    resetState();
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void ChannelWithBypassAgent::resetState()
{
    m_sendIndexes.clear();
    m_recvIndexes.clear();
    m_seenIds[0].clear();
    m_seenIds[1].clear();
    m_currentGeneration = 1;
    m_uuidCounter = 0;
}

int ChannelWithBypassAgent::getSendMsgIndex(const QString &groupKey)
{
    const auto found = m_sendIndexes.constFind(groupKey);
    const int index = found == m_sendIndexes.constEnd() ? 0 : found.value() + 1;
    m_sendIndexes.insert(groupKey, index);
    return index;
}

QString ChannelWithBypassAgent::getUUId()
{
    const QString userId = currentUserId();
    if (userId.isEmpty())
        return QString();
    return ns_utils::fillTemplate(u"%1_%2_%3",
                                  {userId,
                                   QString::number(QDateTime::currentMSecsSinceEpoch()),
                                   QString::number(m_uuidCounter++)});
}

void ChannelWithBypassAgent::slot_recvStreamFromChannel(const QString &text)
{
    receive(text, nullptr);
}

void ChannelWithBypassAgent::slot_recvStreamFromEngine(const QString &publisherId,
                                                       const QString &text)
{
    receive(text, &publisherId);
}

void ChannelWithBypassAgent::receive(const QString &text, const QString *origin)
{
    const QString self = currentUserId();
    if (self.isEmpty())
        return;
    if (!carriesHeader(text)) {
        if (!origin) {
            emit signal_receiveStreamMsg(text);
            return;
        }
        // An engine copy without the header is bound to its publisher as the
        // channel binds its own texts, so that it names no sender of its
        // choice either.
        QString bound = text;
        if (origin->isEmpty() || !SenderBinding::bind(QStringLiteral("stream"), *origin, &bound)) {
            qCWarning(lcBypass).noquote() << "zego-channel:recvStream:sender is not the publisher "
                                          << *origin << ":" << text;
            return;
        }
        emit signal_receiveStreamMsg(bound);
        return;
    }
    ByPassMsgBase header;
    header.fromJsonStr(text);
    if (!header.isHeaderComplete()) {
        qCDebug(lcBypass).noquote() << "zego-channel:recvStream:empty param:" + text;
        if (isTestEvniornment())
            makeToast(ToastTip_Action,
                      QStringLiteral("zego sdk channel recv msg error"),
                      kErrorToastMs);
        return;
    }
    if (!hasValidOrigin(header, origin, text))
        return;
    if (header.msgIndex == 0 && getCurRecvMsgIndex(header.msgSender, header.msgGroupKey) != 0) {
        resetRecvUserIndexWithKey(header.msgSender, header.msgGroupKey);
        qCInfo(lcBypass).noquote() << "zego-channel:recvStream:resetRecvUserIndexWithKey:" + text;
    }
    if (header.msgReceiver != self && header.msgReceiver != kAll)
        return;
    if (isRecvSameMsg(header.msgUuid))
        return;
    markRecvMsg(header.msgUuid, header.msgSender);
    if (isRecvDisorderMsg(header.msgSender, header.msgGroupKey, header.msgIndex)) {
        qCInfo(lcBypass).noquote() << "zego-channel:recvStream:disorder msg:" + text;
        return;
    }
    updateRecvMsgIndex(header.msgSender, header.msgGroupKey, header.msgIndex);
    emit signal_receiveStreamMsg(text);
}

// The header of an engine copy is only the publisher's word when it names
// the publisher: anyone in the engine room can send in-band texts.
bool ChannelWithBypassAgent::hasValidOrigin(const ByPassMsgBase &header,
                                            const QString *origin,
                                            const QString &text) const
{
    if (!origin || header.msgSender == *origin)
        return true;
    qCWarning(lcBypass).noquote() << "zego-channel:recvStream:sender is not the publisher "
                                  << *origin << ":" << text;
    return false;
}

void ChannelWithBypassAgent::slot_userJoin(const QString &text)
{
    resetRecvUserIndex(Json(text).getString(QStringLiteral("actorId")));
}

void ChannelWithBypassAgent::slot_userLeave(const QString &text)
{
    resetRecvUserIndex(Json(text).getString(QStringLiteral("actorId")));
}

int ChannelWithBypassAgent::getCurRecvMsgIndex(const QString &sender, const QString &groupKey) const
{
    const auto user = m_recvIndexes.constFind(sender);
    if (user == m_recvIndexes.constEnd())
        return kNoIndex;
    return user->value(groupKey, kNoIndex);
}

void ChannelWithBypassAgent::resetRecvUserIndexWithKey(const QString &sender,
                                                       const QString &groupKey)
{
    const auto user = m_recvIndexes.find(sender);
    if (user != m_recvIndexes.end())
        user->remove(groupKey);
    qCInfo(lcBypass).noquote() << "zego-channel:resetRecvUserIndexWithKey:" + describeRecvIndexes();
}

void ChannelWithBypassAgent::resetRecvUserIndex(const QString &sender)
{
    m_recvIndexes.remove(sender);
    qCInfo(lcBypass).noquote() << "zego-channel:resetRecvUserIndex:" + describeRecvIndexes();
}

bool ChannelWithBypassAgent::isRecvSameMsg(const QString &uniqueId) const
{
    return m_seenIds[0].contains(uniqueId) || m_seenIds[1].contains(uniqueId);
}

// Two generations bound the memory: when the current one is full, the other,
// older one is emptied at once and takes the new ids.
void ChannelWithBypassAgent::markRecvMsg(const QString &uniqueId, const QString &sender)
{
    QHash<QString, QString> &current = m_seenIds[m_currentGeneration - 1];
    current.insert(uniqueId, sender);
    if (current.size() <= kGenerationSize)
        return;
    m_currentGeneration = m_currentGeneration == 1 ? 2 : 1;
    m_seenIds[m_currentGeneration - 1].clear();
}

bool ChannelWithBypassAgent::isRecvDisorderMsg(const QString &sender,
                                               const QString &groupKey,
                                               int index) const
{
    const int stored = getCurRecvMsgIndex(sender, groupKey);
    return stored != kNoIndex && stored >= index;
}

void ChannelWithBypassAgent::updateRecvMsgIndex(const QString &sender,
                                                const QString &groupKey,
                                                int index)
{
    m_recvIndexes[sender].insert(groupKey, index);
}

QString ChannelWithBypassAgent::describeRecvIndexes() const
{
    QStringList users;
    for (auto user = m_recvIndexes.constBegin(); user != m_recvIndexes.constEnd(); ++user) {
        QStringList keys;
        for (auto key = user->constBegin(); key != user->constEnd(); ++key)
            keys << key.key() + QLatin1Char('=') + QString::number(key.value());
        users << user.key() + QLatin1Char('{') + keys.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return users.join(QLatin1Char(' '));
}

namespace {

// The messages' ordering header takes its numbers from the agent, which
// checks them on receipt.
class BypassAgentSendOrder final : public ByPassSendOrder
{
public:
    int getSendMsgIndex(const QString &groupKey) override
    {
        return ChannelWithBypassAgent::instance()->getSendMsgIndex(groupKey);
    }
    QString getUUId() override { return ChannelWithBypassAgent::instance()->getUUId(); }
};

ByPassSendOrder *bypassAgentSendOrder()
{
    static BypassAgentSendOrder order;
    return &order;
}

[[maybe_unused]] const bool bypassAgentSendOrderRegistered
        = (ByPassSendOrder::registerCurrent(&bypassAgentSendOrder), true);

} // namespace
