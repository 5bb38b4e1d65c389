#include "asyncnetworkcallback.h"

#include "model/classentry.h"

#include <QLoggingCategory>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcAsyncNetwork, "classdesk.business")

AsyncNetworkCallback::AsyncNetworkCallback(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
{
    connect(manager, &QNetworkAccessManager::finished, this, &AsyncNetworkCallback::onNetworkReply);
}

QMetaObject::Connection AsyncNetworkCallback::connectType(Type type,
                                                          const AsyncNetworkContext &context)
{
    m_type = type;
    m_contextId = context.contextId;
    if (type != RoomMemberCount || !context.receiver || !context.member)
        return {};
    qRegisterMetaType<std::shared_ptr<RoomMemberCountResult>>();
    return connect(
            this,
            SIGNAL(signal_getRoomMembercount(std::shared_ptr<RoomMemberCountResult>, qint64)),
            context.receiver,
            context.member);
}

void AsyncNetworkCallback::onNetworkReply(QNetworkReply *reply)
{
    if (m_type == RoomMemberCount)
        onRoomMemberCountReply(reply);
    clean(reply);
}

void AsyncNetworkCallback::onRoomMemberCountReply(QNetworkReply *reply)
{
    auto result = std::make_shared<RoomMemberCountResult>();
    QString text;
    if (handleBasicNetworkResponse(reply, result.get(), text))
        result->parse(text);
    emit signal_getRoomMembercount(result, m_contextId);
}

bool AsyncNetworkCallback::handleBasicNetworkResponse(QNetworkReply *reply,
                                                      ResultStatus *status,
                                                      QString &text)
{
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcAsyncNetwork).noquote()
                << QStringLiteral("network error, code is: ")
                           + QLatin1String(
                                   QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(
                                           reply->error()));
        status->type = BSRC_NETWORK_ERROR;
        return false;
    }
    text = QString::fromUtf8(reply->readAll());
    status->type = BSRC_OK;
    return true;
}

void AsyncNetworkCallback::clean(QNetworkReply *reply)
{
    deleteLater();
    reply->manager()->deleteLater();
}
