#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

/*
 * The teacher's side of class rewards: decides whether a reward may be given
 * now, asks the business server to record it, tells the class (with the
 * animation every member plays) and reports the outcome. One per current
 * class, made with the class's app mode. GUI thread only.
 */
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

    // The least time between two rewards of the same single student.
    static constexpr int kSameStudentIntervalMs = 1000;

Q_SIGNALS:
    void onRewardFired(QList<QString> userIds, int count, QString animationId);
    void onRewardCountChanged(int count);
    void onSendRewardFailed(ClassReward::ClassRewardErrorCode code);

public:
    explicit ClassReward(int appMode);

    // One student of the class.
    ClassRewardErrorCode reward(const QString &userId, int const &count);
    // Several students; rewardAll marks a reward of the whole class.
    ClassRewardErrorCode reward(const QList<QString> &userIds, int const &count, bool rewardAll);
    bool isRewardSupported() const;
    // Asks for the class's reward count (all students).
    bool getRewardFromServer();
    // Asks for one student's reward count.
    void getRewardCount(const QString &userId);
    // Keeps the class's count as a reward update carried it, without telling
    // anyone: onRewardCountChanged stays for the class's own answer.
    void setClassRewardCount(int count) { m_classRewardCount = count; }
    int classRewardCount() const { return m_classRewardCount; }

public Q_SLOTS:
    void onGetClassReward(int count);
    void onSendClassRewardFailed();
    void
    onSendClassRewardSuccessed(QList<QString> userIds, int count, bool rewardAll, QString json);

private:
    ClassRewardErrorCode rewardInternal(const QList<QString> &userIds, int count, bool rewardAll);
    bool sendRewardToServer(const QList<QString> &userIds, int count, bool rewardAll);
    // Picks one animation for every entry of the reply's "data"; false when
    // the text holds no such list.
    static bool getAnimation(QString &animationId, QString &json);

    int m_appMode = 0;
    int m_maxRewardCount = 0;
    int m_classRewardCount = 0;
    QElapsedTimer m_lastRewardTime;
    bool m_lastRewardTimeValid = false;
};
