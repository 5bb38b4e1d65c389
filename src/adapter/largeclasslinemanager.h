#pragma once

#include "adapter/backuplines.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class PlayerAdapter;
class QTimer;
struct PreparedLine;

/*
 * The playback lines of a large class. The students watch the teacher as an
 * RTMP stream pulled from one of several CDN lines; this picks the line to
 * start with (the one played last, remembered in the context's local data
 * under "lastPlayCdnForLargeClass"), watches the attached player and moves to
 * the next line when the player does not connect, shows no first frame,
 * receives no data, stays buffering or fails. The user can pick a line by
 * hand. Everything it concludes reaches the views through signal_playStatus.
 *
 * One instance, made by the application context (soleInstance). GUI thread
 * only. Preparing the lines for a stream resolves addresses over HTTP while
 * processing events, so a new configuration, another play request or the
 * player's signals may arrive in the middle of playStream.
 */
class LargeClassLineManager : public QObject
{
    Q_OBJECT

public:
    // Why a line was changed on its own; the report carries it as text.
    enum euChangeUrlReason {
        ChangeReason_None = 0,
        ChangeReason_NotConnected = 9,
        ChangeReason_NoFirstFrame = 10,
        ChangeReason_NoData = 11,
        ChangeReason_StillBuffering = 12,
        ChangeReason_PlayerFailed = 14,   // player errors 1001 and 1007
        ChangeReason_PlayerNetError = 15, // player error 1006
    };
    Q_ENUM(euChangeUrlReason)

    // The first argument of signal_playStatus.
    enum PlayStatus {
        PlayStatus_AutoChanged = 1,
        PlayStatus_SeriousBuffering = 2,
        PlayStatus_AutoChangeLimit = 3, // just before the 1 of the same change
        PlayStatus_ManuallyChanged = 4,
        PlayStatus_StillBuffering = 5,
        PlayStatus_BufferingOver = 6,
        PlayStatus_FrameShown = 7, // after 8
        PlayStatus_FirstFrame = 8,
    };

    explicit LargeClassLineManager(QObject *parent = nullptr);
    ~LargeClassLineManager() override;

    static inline LargeClassLineManager *soleInstance = nullptr;

    // Replaces the lines with the "new_pull_list" of a large-class
    // configuration text. The old lines go even when the text is no JSON.
    void parseBackupLines(const QString &configText);
    // Watches that player (not owned) from now on; another player than the
    // attached one also plays the same stream again.
    void attachPlayer(PlayerAdapter *player);
    PlayerAdapter *attachedPlayer() const;
    // Prepares the lines for the stream and lets the attached player play
    // its first line; the stream already played does nothing.
    void playStream(const QString &streamId);
    void manualChangeLine(const QString &srcUrl);
    // The supplier of the line with that source address; 0 when none.
    int getLineSupplierBySrcUrl(const QString &srcUrl) const;
    // Stops the watch and forgets the player and the stream; the lines, the
    // current line and whether lines were read are kept.
    void reset();

    // A line's RTMP address resolved through its CDN supplier's HTTP DNS
    // service (the settings "wsHttpDnsUrl" and "aliHttpDnsUrl"); empty when
    // the service gave no usable rtmp:// or rtmps:// address, and the line
    // then plays its own. Each waits up to 20 s, processing events.
    QString getWsRtmpPath(const QString &url) const;
    QString getAliRtmpPath(const QString &url) const;
    // The parts of an RTMP address: "host_", "app_" (may hold "/") and
    // "stream_".
    static QHash<QString, QString> getAliUrlComponents(const QString &url);

    // For tests: every watchdog and delay multiplied by the scale, and the
    // clock (milliseconds since the epoch) that measures buffering.
    void setTimeScale(double scale) { m_timeScale = scale; }
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    BackupLines backupLines;

signals:
    void signal_playStatus(int statusCode, int currentLineIndex);

public slots:
    // Connected to the attached player; the player argument is not used.
    void onPlayStart();
    void onPlayStop();
    void onPlayStatus(const PlayerAdapter *player, int status_code);
    void onPlayError(const PlayerAdapter *player, int error_code);

    void reconnectForReason(LargeClassLineManager::euChangeUrlReason code);
    // Ends the watch of the current play, except the error mode's timer.
    void destroyTime();
    void requestServerTimeOut();
    void firstFrameTimeOut();
    void dataUpdateTimeout();
    void bufferNullTimeOut();
    void changeLineTimeOut();
    void seriousBufferStatistics();
    void tipsChange();

private:
    void instanceStreamBackupLines(const QString &streamId, quint64 playTicket);
    QString resolvedAddress(const PreparedLine &line) const;
    void applyPreparedLines(const std::vector<PreparedLine> &prepared);
    QString getFirstLine(const QString &streamId);
    bool changeToNextLine(euChangeUrlReason reason);
    // A watchdog's timer fired: the line changes when the player still owes
    // the step it watches.
    void watchdogFired(const char *slot, QTimer *timer, bool stillOwed, euChangeUrlReason reason);
    void reportBufferingTime();

    bool isPlayerPlaying() const;
    void rememberLine(const QString &url);
    void emitStatus(PlayStatus status);
    void restart(QTimer *timer, int intervalMs);
    int scaled(int ms) const;
    qint64 now() const { return m_clock(); }

    QPointer<PlayerAdapter> m_attachedPlayer;
    bool m_linesReady = false;
    int m_noDataTicks = 0;
    qint64 m_bufferingStartTime = 0; // ms since the epoch, 0 while none is open
    bool m_waitingConnect = false;
    bool m_waitingFirstFrame = false;
    bool m_waitingData = false;
    QTimer *m_requestServerTimer;
    QTimer *m_firstFrameTimer;
    QTimer *m_dataUpdateTimer;
    QTimer *m_bufferNullTimer;
    QTimer *m_changeLineTimer;
    bool m_skipFirstBufferingRecord = true;
    qint64 m_lastSeriousTipTime = 0;
    bool m_firstSeriousTip = true;
    bool m_bufferingNow = false;
    int m_autoChangeCount = 0;
    // Local end time "yyyy.MM.dd hh:mm:ss" of each buffering period to its
    // length in ms; the text orders as the time does.
    QMap<QString, double> m_bufferingRecords;
    QString m_currentStream;
    euChangeUrlReason m_lastChangeReason = ChangeReason_None;
    // Grows with every play request and every reset, so that a preparation
    // overtaken while it waited for addresses gives up.
    quint64 m_playTicket = 0;

    double m_timeScale = 1.0;
    std::function<qint64()> m_clock;
};
