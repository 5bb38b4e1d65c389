#include "loopbackstreamroom.h"

#include "adapter/imsession/streamsessionmemoment.h"
#include "adapter/streamcontext.h"

#include <QJsonDocument>

#include <utility>

LoopbackStreamRoom::LoopbackStreamRoom(const QString &userId, const QString &userType)
    : im(userId)
{
    im.join(userId, userId, userType, QStringLiteral("app1"), QStringLiteral("room1"));
    ImSession::imSession = &im;
    m_replacedStream = std::exchange(StreamContext::streamSession, &stream);
    Q_EMIT stream.signal_enteredStreamRoom(QStringLiteral("room1"));
    stream.onEnableSend(true);
    im.messages.clear();
}

LoopbackStreamRoom::~LoopbackStreamRoom()
{
    if (StreamContext::streamSession == &stream)
        StreamContext::streamSession = m_replacedStream.data();
    if (ImSession::imSession == &im)
        ImSession::imSession = nullptr;
    StreamSession::s_shareSessionMemoment->reset();
}

QList<QJsonObject> LoopbackStreamRoom::sent(const QString &api) const
{
    QList<QJsonObject> found;
    for (const LoopbackImSession::Message &message : im.messages) {
        const QJsonObject object = QJsonDocument::fromJson(message.message.toUtf8()).object();
        if (object.value(QStringLiteral("api")).toString() == api)
            found.append(object);
    }
    return found;
}
