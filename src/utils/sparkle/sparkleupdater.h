#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

/*
 * The program's one hold on the application updater (kits/updater): owns
 * the delegate, hands the updater the feed address and the key that signs
 * the packages, and starts checks and installations. The update state only
 * records the last request. GUI thread only.
 */
class SparkleUpdater
{
public:
    enum UpdateState { Init = 0, CheckingUpdate = 1, ForceUpdating = 2 };

    static SparkleUpdater *instance();
    ~SparkleUpdater();

    void init(QString feedUrl);
    void setFeedUrl(const QString &feedUrl);
    QString getFeedUrl() const;
    // Base64 of the Ed25519 public key the packages are signed with.
    void setPublicKey(const QByteArray &base64Key);
    void setCheckInterval(int seconds);

    void checkForUpdates();
    void checkForUpdateInformation();
    void checkForUpdateInBackground();
    void forceUpdate();

    UpdateState getUpdateState() const;
    void setUpdateState(UpdateState state);

    static SparkleUpdater *sparkleUpdater;

private:
    SparkleUpdater();

    struct Private;
    std::unique_ptr<Private> d;
};
