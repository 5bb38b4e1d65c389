#pragma once

#include "adapter/recorderadapter/recordadapter.h"

#include <QMap>
#include <QPointer>

#include <memory>

class QxLocalServerWrapper;
class QxNonBlockLocalClient;
class RecorderLinkAdapter;

// Looks once, some time after the recorder went missing, whether the
// recorder process we launched runs without ever opening its link, and ends
// it so that the heartbeat launches it afresh.
class RecorderTracker : public QObject
{
    Q_OBJECT

public:
    RecorderTracker(RecorderLinkAdapter *adapter, int interval);

public Q_SLOTS:
    void track();

private:
    QPointer<RecorderLinkAdapter> m_adapter;
};

/*
 * What both recorder programs' adapters share: the recorder link, finding
 * and launching the recorder, the heartbeat that resends the start message
 * every 5000 ms while a recording is wanted, the process check, and the
 * recovery from the recorder's status replies (a microphone restart at most
 * twice, the next record server after three publish failures, a resume once
 * the message channel is back). Each adapter says how its recorder is
 * launched, what its start message carries and what its status values mean.
 * GUI thread only; the presence probe blocks it up to 2000 ms while the
 * recorder is absent.
 */
class RecorderLinkAdapter : public RecordAdapter
{
    Q_OBJECT

public:
    ~RecorderLinkAdapter() override;

    bool initialize() override;
    void uninitialize() override;
    void config(const QHash<QString, QString> &config) override;
    void setRecordMicrophone(const QString &microphone) override;
    void setRecordSpeaker(const QString &speaker) override;
    void startRecord(const QString &streamId, bool serverRecord) override;
    void stopRecord(bool quit) override;
    bool isRecroding() override;
    bool isRecorderStart() override;
    void enableMicRecord(bool enable) override;
    void targetWindowResized() override;

    // The recording configuration from the hash; the start message adds
    // "streamId" (and, for the TRTC recorder, "subHandles").
    static QMap<QString, QString> configObject(const QHash<QString, QString> &config);
    // The object compact, members in code order.
    static QString objectText(const QMap<QString, QString> &object);

    static constexpr int SearchMs = 1000;
    static constexpr int HeartbeatMs = 5000;
    static constexpr int QuitWaitMs = 1000;
    static constexpr int QuitSendMs = 2000;

public Q_SLOTS:
    void OnRecvClientData(const QString &data);
    void onNetworkReconnected();

protected:
    // What differs between the recorders.
    struct Traits
    {
        QString engineWord;    // of the socket names
        QString logName;       // the class name the log lines begin with
        QString processName;   // the recorder program's process name
        int trackerMs = 60000; // the process check's delay
        bool relaunchWhileSearching = false;
        QString initializingCode, initializedCode, initializingText, initializedText;
        QString foundCode;
        bool *foundReported = nullptr; // the registry's once-per-room flag
        QString serversExhaustedKey;   // UI text of exception 4
        QString micGiveUpText;         // message of exception 5
        QString notFoundLine;          // logged when the recorder does not answer
        QString resizeNotFoundLine;    // the same, for a window change
        QString trackerLine;           // logged by the process check's end
    };
    // Moments the TRTC recorder reports as tips.
    enum class Moment { StartWithoutInit, TryBackupServer, ServersExhausted, MicRestartsExhausted };

    explicit RecorderLinkAdapter(Traits traits);

    // Checks before the link comes up; false leaves the adapter uninitialised.
    virtual bool prepareInitialize();
    // Starts the recorder program; true when it started.
    virtual bool launchRecorder() = 0;
    // The start message's data members beyond the configuration.
    virtual void addStartMembers(QMap<QString, QString> &object);
    virtual QString startFrame(int id, const QString &data) const;
    // Members the configuration adds to the common ones.
    virtual void addConfigMembers(QMap<QString, QString> &object);
    virtual void reportMoment(Moment moment);
    // The recorder's own process check, armed with the interval.
    virtual std::unique_ptr<RecorderTracker> makeTracker(int interval) = 0;
    // A status reply of the recorder (id 1041).
    virtual void dealMessageFromRecorder(int id, int value) = 0;

    // Launches and, on success, arms the search.
    bool startRecorderAndSearch();
    bool launchNewRecorder();
    void armSearch();
    void armHeartbeat();
    // The process check, when none exists.
    void armTracker();
    void sendToRecorder(const QString &frame);
    // The quit frame beside the queue, on a worker, and a detached
    // recorder ended by its id when it does not go.
    void quitRecorderInBackground();
    void sendRecordMessage();
    bool probe() const;
    // Ends a recorder process the adapter itself launched and that still
    // runs under the recorder's name; nothing else is ever ended.
    void endLaunchedRecorder();
    QString uiText(const QString &key) const;

    // The reactions both recorders share.
    void failWith(int code, const QString &message);
    void onPublishFailure();
    void onNetworkResumed();
    void restartForMicError();

    void findRecorder();
    void pingRecorder();
    void recorderFound();
    void waitRecorderClosedToRestart();
    void tryAnotherRecordServer();

    const Traits m_traits;
    std::unique_ptr<QxLocalServerWrapper> m_localServer;
    std::unique_ptr<QxNonBlockLocalClient> m_localClient;
    QString m_streamId;
    bool m_initialized = false;
    bool m_recorderFailed = false;
    bool m_serverRecord = false;
    bool m_startPending = false;
    bool m_pingArmed = false;
    bool m_findArmed = false;
    int m_rtmpFailCount = 0;
    int m_micRestartCount = 0;
    // The recorder was asked to quit for a microphone restart and no new
    // one has been launched yet.
    bool m_recorderQuitting = false;
    QHash<QString, QString> m_configHash;
    QMap<QString, QString> m_configMembers;
    QString m_configJson;
    std::unique_ptr<RecorderTracker> m_tracker;
    // The id of the detached recorder process last launched; 0 for none.
    qint64 m_launchedPid = 0;

    friend class RecorderTracker;
};
