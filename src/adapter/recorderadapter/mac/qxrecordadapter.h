#pragma once

#include "adapter/recorderadapter/recordadapter.h"

#include <QMap>
#include <QTimer>

#include <memory>

class QxLocalServerWrapper;
class QxNonBlockLocalClient;

/*
 * The default recorder's adapter: launches the recorder program from the
 * resource folder as a child process, sends it the recording configuration
 * with every start and again with every heartbeat while a recording runs,
 * and turns its status replies into recording exceptions.
 */
class QXRecordAdapter : public RecordAdapter
{
    Q_OBJECT

public:
    QXRecordAdapter();
    ~QXRecordAdapter() override;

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

    // "<resources>/reroviruro.app/Contents/MacOS/reroviruro".
    static QString recorderProgram();
    // The recording configuration the recorder gets, from the configuration
    // hash; the start message adds "streamId".
    static QMap<QString, QString> configObject(const QHash<QString, QString> &config);
    // The data of a start message: the object compact, keys in code order.
    static QString startData(const QMap<QString, QString> &object, const QString &streamId);

    static constexpr int HeartbeatMs = 5000;

public Q_SLOTS:
    void OnRecvClientData(const QString &data);

private:
    void sendToRecorder(const QString &frame);
    void sendStartMessage();
    void dealMessageFromRecorder(int id, int value);

    QxLocalServerWrapper *m_replyServer = nullptr;
    std::unique_ptr<QxNonBlockLocalClient> m_linkClient;
    QMap<QString, QString> m_configObject;
    QString m_streamId;
    bool m_serverRecord = false;
    bool m_initialized = false;
    bool m_recording = false;
    QTimer m_heartbeat;
};
