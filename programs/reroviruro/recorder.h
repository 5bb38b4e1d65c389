#pragma once

#include "capture.h"

#include <QLocalServer>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

class QLocalSocket;

/*
 * The recorder: listens on the recorder link for the client's commands (one
 * per connection, ended by the connection's end), records while told to and
 * reports failures back on the client's reply socket.
 */
class Recorder : public QObject
{
    Q_OBJECT

public:
    // dataPath: where the recordings go, under "records"; engineWord: the
    // link's socket names ("qx", or "trtc" for the TRTC recorder).
    Recorder(const QString &dataPath, const QString &engineWord);
    ~Recorder() override;

    bool listen();
    void handleFrame(const QString &text);

private:
    void acceptConnection();
    void startRecording(int id, const QString &configuration);
    // A repeated start message: the changes since the last one.
    void follow(const CaptureSettings &announced);
    void useMicrophone(const QString &microphone);
    void useRecordType(int type);
    void usePicture(const CaptureSettings &picture);
    void record(const QString &streamId, CaptureSettings settings);
    // The link to the record server of "PublishURL" while recording: its
    // loss is answered 3 (and tried again), its return after that 4.
    void startPublishing(const QString &url);
    void connectPublishing();
    void onPublishConnected();
    void onPublishLost();
    void stopPublishing();
    void stopRecording();
    void quit();
    void reply(int value);
    void checkPipeline();

    QString m_dataPath;
    QString m_engineWord;
    QLocalServer m_server;
    Capture m_capture;
    // The last start message's settings, and those in use.
    CaptureSettings m_announced;
    CaptureSettings m_current;
    QString m_streamId;
    bool m_microphoneOn = true;
    QTimer m_watch;
    QTcpSocket m_publish;
    QTimer m_publishRetry;
    QString m_publishUrl;
    int m_publishFailures = 0;
    bool m_quitting = false;
};
