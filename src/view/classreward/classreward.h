#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The rewards of the current class, made with its app mode.
class ClassReward : public QObject
{
    Q_OBJECT

public:
    // The result of a reward request.
    enum ClassRewardErrorCode {
        RewardOk = 0,
        RewardTooFrequent = 1,
        RewardMaxReached = 2,
        RewardNotSupported = 3,
        RewardNetError = 4,
        RewardChannelDisconnected = 5,
        RewardNoSuchStudent = 6,
    };
    Q_ENUM(ClassRewardErrorCode)

Q_SIGNALS:
    void onRewardFired(QList<QString> userIds, int count, QString animationId);
    void onRewardCountChanged(int count);
    void onSendRewardFailed(ClassReward::ClassRewardErrorCode code);

public:
    explicit ClassReward(int /*appMode*/) {}

    // Fetches the class's rewards again. Not built yet: fetches nothing.
    void getRewardFromServer() {}
};
