#include "channelheard.h"

#include "adapter/channelmanager/channelsignals.h"
#include "model/classentry.h"
#include "notificationcenter.h"

#include <QJsonDocument>
#include <QJsonObject>

ChannelHeard::ChannelHeard(ChannelSignals *notifier)
{
    connect(notifier, &ChannelSignals::streamComming, this, [this](const QString &message) {
        events << "stream:" + message;
    });
    connect(notifier,
            &ChannelSignals::controlMessageReceived,
            this,
            [this](int kind, const QString &message) {
                events << QStringLiteral("control:%1:%2").arg(QString::number(kind), message);
            });

    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub, &NotificationCenter::signal_classStarted, this, [this](const ClassEntry *entry) {
        events << "started:" + entry->id;
    });
    connect(hub, &NotificationCenter::signal_classEnd, this, [this](const ClassEntry *entry) {
        events << "ended:" + entry->id;
    });
    connect(hub, &NotificationCenter::signal_recvForceExitNotify, this, [this] {
        events << QStringLiteral("forceExit");
    });
    connect(hub,
            &NotificationCenter::signal_leaveRoom,
            this,
            [this](const ClassEntry *entry, eLeaveFrom reason) {
                events << QStringLiteral("leave:%1:%2")
                                  .arg(entry ? entry->id : QStringLiteral("null"),
                                       QString::number(reason));
            });
    connect(hub, &NotificationCenter::signal_kickOtherOff, this, [this](const QString &uid) {
        events << "kick:" + uid;
    });
    connect(hub, &NotificationCenter::signal_userDeleted, this, [this](const QString &userId) {
        events << "deleted:" + userId;
    });
    connect(hub,
            &NotificationCenter::signal_displayClassOperate,
            this,
            [this](const QString &operation, const QString &time) {
                events << QStringLiteral("operate:%1:%2").arg(operation, time);
            });
    connect(hub, &NotificationCenter::signal_scanUploadSuccess, this, [this](QString provider) {
        events << "success:" + provider;
    });
    connect(hub, &NotificationCenter::signal_scribbleInsertRemoteImage, this, [this](QString url) {
        events << "insert:" + url;
    });
    connect(hub, &NotificationCenter::signal_scanQRCodeUpload, this, [this](const QString &url) {
        events << "photo:" + url;
    });
}

QStringList ChannelHeard::startingWith(const QString &prefix) const
{
    QStringList found;
    for (const QString &event : events) {
        if (event.startsWith(prefix))
            found << event;
    }
    return found;
}

QString classControlText(const QString &command,
                         const QString &appId,
                         const QString &roomId,
                         const QString &userId)
{
    const QJsonObject object{
            {"appid", appId}, {"cmdtype", command}, {"roomId", roomId}, {"userId", userId}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
