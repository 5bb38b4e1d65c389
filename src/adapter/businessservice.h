#pragma once

#include "model/classentry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

/*
 * The business server's HTTP API as the client sees it: one virtual call per
 * endpoint and the result signals of the calls that answer later. The
 * synchronous calls keep the GUI thread's events running while they wait.
 */
class BusinessService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The user's inner institution ids; empty on any failure.
    virtual QStringList requestInnerInstId(const QString &token, int timeout) = 0;
    virtual ClassActionResult startClass(const QString &appId,
                                         const QString &userId,
                                         const QString &roomId,
                                         int recordMode,
                                         const QString &token)
            = 0;
    virtual ClassActionResult endClass(const QString &appId,
                                       const QString &userId,
                                       const QString &roomId,
                                       const QString &token)
            = 0;
    // Records that the targets went on the podium; does not wait for the reply.
    // False when nothing was sent.
    virtual bool
    recordPodium(const QString &roomId, const QString &token, const QList<QString> &targets)
            = 0;

Q_SIGNALS:
    void signal_startClassResult(const ClassStatusResult &result);
    void signal_endClassResult(const ClassStatusResult &result);
    void signal_classStatusResult(const ClassStatusResult &result);
    void signal_classRewardCountChanged(const QString &userId,
                                        int classCount,
                                        int userCount,
                                        const QString &text);
    void signal_requestPodiumSuccess(QList<QString> userIds, QList<int> numbers);
    void signal_requestMikeSuccess(QList<QString> userIds, QList<int> numbers);
};
