#pragma once

#include <QHash>
#include <QString>

/*
 * The one memo of stream signalling, shared by every stream session and kept
 * across a change of media engine: the own and remote stream announcements,
 * the last device status of each own stream, whose video this client muted,
 * and the mutes others imposed on it. Reached through
 * StreamSession::s_shareSessionMemoment. GUI thread only.
 */
struct StreamSessionMemoment
{
    // Empties the four tables, clears the three flags and the count.
    void reset();
    // Removes every device status of the stream, whatever its type.
    void deleteStreamDeviceStatus(const QString &streamUrl);
    // The key of one own stream's device status: "_<streamUrl>_<streamType>".
    static QString deviceStatusKey(const QString &streamUrl, int streamType);

    // Stream id to its whole "addStream" text.
    QHash<QString, QString> ownStreams;
    QHash<QString, QString> remoteStreams;
    // deviceStatusKey() to the last "updateStreamDeviceStatus" text sent.
    QHash<QString, QString> ownDeviceStatus;
    // User id to whether this client last muted that user's video.
    QHash<QString, bool> remoteVideoMuted;
    bool ownAudioMuted = false;
    bool audioMutedForAll = false;
    bool ownVideoMuted = false;
    // How many decisions on the own microphone came in: a caller that waits
    // tells by it whether one came meanwhile.
    int ownAudioMutesReceived = 0;
};
