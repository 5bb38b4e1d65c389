#pragma once

#include "adapter/imsession/imsessiontoolbase.h"

#include <QString>

// The red-packet game's messages (api "redEnvelope"): each carries a
// "command" with "cmd" ("start", "award" or "stop") and an "args" object,
// handed on as compact JSON text.
class RedPacketImSession : public ImSessionToolBase
{
    Q_OBJECT

public:
    using ImSessionToolBase::ImSessionToolBase;

    QString getApiName() const override { return QStringLiteral("redEnvelope"); }

Q_SIGNALS:
    void signal_redPacketStart(const QString &message);
    void signal_redPacketAward(const QString &message);
    void signal_redPacketStop(const QString &message);

protected:
    void dealRecvMessage(const QString &message) override;
};
