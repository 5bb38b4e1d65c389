#pragma once

#include "utils/safesingleton.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class ByPassMsgBase;

/*
 * Merges the in-class messages of the message channel with the copies that
 * came over the stream engine's in-band path. A text with an ordering header
 * is passed on once per "msg_uuid", and only when its "msg_index" is above
 * the last one accepted from its sender in its group; a text without the
 * header is passed on every time. Also hands out the send indexes and unique
 * ids of outgoing headers (ByPassMsgBase::fillByPassInfo).
 *
 * An engine copy keeps its origin: one whose "msg_sender" is not the user who
 * published the stream it came on is dropped, and one that names no sender
 * gets the publisher's, so nobody in the engine room can speak, or reset
 * indexes, in another's name.
 *
 * Lives on the GUI thread: both paths reach it through queued connections.
 */
class ChannelWithBypassAgent : public QObject,
                               public ns_utils::SafeSingleton<ChannelWithBypassAgent>
{
    Q_OBJECT

public:
    // Starts merging: resets the state and listens to the in-class session's
    // joins and leaves and to the engine's in-band texts.
    void enter();
    // The same, and also listens to the message channel's texts
    // (streamComming of its signal notifier, when there is one).
    template<typename ChannelNotifier>
    void enter(ChannelNotifier *channelNotifier);
    // Stops merging and resets the state.
    void leave();
    void resetState();

    // The next send index of groupKey: 0 for its first message, then 1, 2...
    int getSendMsgIndex(const QString &groupKey);
    // "<current user>_<ms since epoch>_<counter>"; empty without a current user.
    QString getUUId();

    // The most ids remembered in one generation before the other takes over.
    static constexpr int kGenerationSize = 3000;

Q_SIGNALS:
    // Each accepted text, exactly as received; an engine copy without the
    // ordering header gets its publisher as "msg_sender".
    void signal_receiveStreamMsg(const QString &text);

public Q_SLOTS:
    void slot_recvStreamFromChannel(const QString &text);
    // A text received over the engine on a stream published by publisherId.
    void slot_recvStreamFromEngine(const QString &publisherId, const QString &text);
    void slot_userJoin(const QString &text);
    void slot_userLeave(const QString &text);

private:
    friend class ns_utils::SafeSingleton<ChannelWithBypassAgent>;
    ChannelWithBypassAgent();

    void connectSessionAndEngine();
    // origin is the publishing user of an engine copy, null for the channel.
    void receive(const QString &text, const QString *origin);
    bool
    hasValidOrigin(const ByPassMsgBase &header, const QString *origin, const QString &text) const;

    int getCurRecvMsgIndex(const QString &sender, const QString &groupKey) const;
    void resetRecvUserIndexWithKey(const QString &sender, const QString &groupKey);
    void resetRecvUserIndex(const QString &sender);
    bool isRecvSameMsg(const QString &uniqueId) const;
    void markRecvMsg(const QString &uniqueId, const QString &sender);
    bool isRecvDisorderMsg(const QString &sender, const QString &groupKey, int index) const;
    void updateRecvMsgIndex(const QString &sender, const QString &groupKey, int index);
    QString describeRecvIndexes() const;

    QMap<QString, int> m_sendIndexes;
    QMap<QString, QMap<QString, int>> m_recvIndexes;
    QHash<QString, QString> m_seenIds[2];
    int m_currentGeneration = 1;
    int m_uuidCounter = 0;
    QList<QMetaObject::Connection> m_connections;
};

template<typename ChannelNotifier>
void ChannelWithBypassAgent::enter(ChannelNotifier *channelNotifier)
{
    enter();
    if (channelNotifier)
        m_connections << connect(channelNotifier,
                                 &ChannelNotifier::streamComming,
                                 this,
                                 &ChannelWithBypassAgent::slot_recvStreamFromChannel,
                                 Qt::QueuedConnection);
}
