#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QLocalSocket;

/*
 * The reporter program. Started by the client with 17 flag and value pairs,
 * it uploads the batch folder it is given (and, with "--searchlog" "1", the
 * batches earlier runs left behind) as multipart HTTP POSTs to the report
 * server, removing each once uploaded and any older than 7 days, and serves the client's keep-alive
 * frames on a local socket of its user ("ping" and "updateinfo" are recorded; the upload details
 * are those of the command line). A copy started while another one serves only uploads and ends.
 *
 * It keeps records under "<datapath>/crashreporter/": starts.jsonl (one line
 * per start: pid, program, arguments), frames.txt (each frame received, as
 * received) and uploads.jsonl (each upload: folder, HTTP status).
 *
 * The environment variable CLASSDESK_REPORTER_MODE changes its behaviour:
 * "exit" ends it right after recording its start, "noserver" keeps it from
 * listening. CLASSDESK_REPORTER_IDLE_MS is how long it waits for a frame
 * before ending (30000 ms: three of the client's pings missed),
 * CLASSDESK_REPORTER_UPLOAD_TIMEOUT_MS how long an upload may take before it
 * counts as failed (60000 ms): each copy ends once its uploads are done or
 * failed and no client has kept in touch for that wait.
 */
class Reporter : public QObject
{
    Q_OBJECT

public:
    explicit Reporter(const QStringList &arguments, QObject *parent = nullptr);

    // False when the program should end at once.
    bool start();

private:
    QString option(const char *flag) const { return m_options.value(QLatin1String(flag)); }
    QString recordsDir() const;
    void appendRecord(const QString &fileName, const QByteArray &line) const;

    // Sets m_servedElsewhere when another copy already serves.
    void listenUnlessServed();
    void onNewConnection();
    void readFrame(QLocalSocket *socket);

    void queueUploads();
    // True for the one copy that may upload the batch.
    bool claim(const QString &batchDir);
    static QDateTime batchTime(const QFileInfo &batch);
    void uploadNext();
    void onUploadFinished(QNetworkReply *reply, const QString &batchDir);
    void quitWhenIdle();

    QHash<QString, QString> m_options;
    QHash<QString, QString> m_details; // who the logs belong to
    QString m_dataPath;
    QLocalServer m_server;
    QNetworkAccessManager m_network;
    QStringList m_pendingUploads;
    bool m_uploading = false;
    bool m_servedElsewhere = false;
    int m_uploadTimeoutMs = 0;
    QTimer m_idleTimer;
};
