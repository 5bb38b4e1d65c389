#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QString>

#include <vector>

class QJsonArray;
class QTimer;

// One timed moment of a media file: milliseconds from the media's start.
struct _AIRecord
{
    int begin = 0;
    int end = 0;
    int duration = 0;
    QString word; // the first word of the moment
    QString cid;  // the component the moment belongs to
};

/*
 * Runs the interactions of a media file against the interaction service:
 * while the media plays (start()), it opens an interaction at each timed
 * moment read by init(), closes it when the position leaves the moment or the
 * media pauses or stops, and 3000 ms after leaving a moment or pausing fetches
 * the interaction's results and sends the points won as class rewards.
 *
 * Feed it the media player's position (slot_timechange) and state
 * (slot_playStateChanged). GUI thread only; the requests wait in a local event
 * loop, so the slots may be entered again meanwhile. Requests carry the
 * current user's token and name the current class (ClientContext).
 */
class aiManager : public QObject
{
    Q_OBJECT

public:
    explicit aiManager(QObject *parent = nullptr);
    ~aiManager() override;

    // Fetches the add-ins and the components documents and reads the moments.
    void init(const QString &addInsJson, const QString &componentsJson);
    void start();
    void stop();

    void parseJson(const QString &addIns, const QString &components);
    const std::vector<_AIRecord> &records() const { return m_records; }

    // "hh:mm:ss:zzz" in milliseconds; -3661001 for any other text.
    static int strToTimes(const QString &text);
    // The service address of "start", "stop" or "process"; empty otherwise.
    QString getAIServerUrl(const QString &kind) const;

    // 3000 ms from leaving a moment to fetching its results, unless a test
    // shortens it.
    void setResultDelayMs(int milliseconds) { m_resultDelayMs = milliseconds; }

Q_SIGNALS:
    void signal_aiStart(const QString &interactionId, const QString &word, int duration, int begin);
    void signal_aiStop(const QString &interactionId, const QString &word, int duration);
    void signal_aiGetReslut(const QString &json);
    void singal_aiSynTime(const QString &);

public Q_SLOTS:
    void slot_playStateChanged(QMediaPlayer::State state, QMediaPlayer::State);
    void slot_timechange(qint64 position);
    void slot_aiGetResult();
    void slot_aiSynTime();

private:
    void startNextMoments(qint64 position);
    void aiStart(const _AIRecord &record);
    void aiStop(const _AIRecord &record);
    void http_TeachStartInteraction(int &interactionId);
    void http_TeachStopInteraction();
    void http_TeachGetResult(QString &reply);
    void sendRewards(const QJsonArray &info);
    void httpSynGet(const QString &url, QString &reply);
    void httpSynPost(const QString &url, const QString &body, QString &reply);

    std::vector<_AIRecord> m_records;
    int m_type = 1;
    int m_interactionId = 0;
    QTimer *m_resultTimer;
    bool bRun = false;
    _AIRecord m_current;
    bool bStart = false;
    int m_resultDelayMs = 3000;
};
