#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// The playback lines of a large class.
class LargeClassLineManager : public QObject
{
public:
    using QObject::QObject;
    ~LargeClassLineManager() override
    {
        if (soleInstance == this)
            soleInstance = nullptr;
    }

    static inline LargeClassLineManager *soleInstance = nullptr;

    void parseBackupLines(const QString &) {}

    // A line's RTMP address resolved through its CDN supplier's HTTP DNS
    // service (the settings "wsHttpDnsUrl" and "aliHttpDnsUrl"); empty when
    // the service gave no usable rtmp:// or rtmps:// address, and the line
    // then plays its own. Each waits up to 20 s, processing events.
    QString getWsRtmpPath(const QString &url) const;
    QString getAliRtmpPath(const QString &url) const;
    // The parts of an RTMP address: "host_", "app_" (may hold "/") and
    // "stream_".
    static QHash<QString, QString> getAliUrlComponents(const QString &url);
};
