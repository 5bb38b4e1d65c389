#pragma once

#include "model/businessservice.h"

#include <QMetaObject>
#include <QObject>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class RoomMemberCountResult;

/*
 * Reads the reply of one asynchronous request made on a manager of its own,
 * hands the result to the caller's receiver, and then deletes itself and that
 * manager (the reply goes with the manager). GUI thread.
 */
class AsyncNetworkCallback : public QObject
{
    Q_OBJECT

public:
    enum Type { None = 0, RoomMemberCount = 1 };

    AsyncNetworkCallback(QNetworkAccessManager *manager, QObject *parent);

    // Sends the result of the kind to the context's receiver and slot; an
    // empty connection for a kind without a result, or a context without a
    // receiver.
    QMetaObject::Connection connectType(Type type, const AsyncNetworkContext &context);

Q_SIGNALS:
    void signal_getRoomMembercount(std::shared_ptr<RoomMemberCountResult> result, qint64 contextId);

public Q_SLOTS:
    void onNetworkReply(QNetworkReply *reply);

private:
    void onRoomMemberCountReply(QNetworkReply *reply);
    // Type 3 and false on a network error, else type 1, the body and true.
    static bool
    handleBasicNetworkResponse(QNetworkReply *reply, ResultStatus *status, QString &text);
    void clean(QNetworkReply *reply);

    Type m_type = None;
    qint64 m_contextId = -1;
};

Q_DECLARE_METATYPE(std::shared_ptr<RoomMemberCountResult>)
