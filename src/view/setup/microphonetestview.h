#pragma once

#include "view/setup/qdevicetestbase.h"

class QLabel;
class VolumeIndication;

/*
 * The microphone half of the audio settings page: the microphone list, the
 * live input level the engine measures, and why there is none (microphone
 * closed, not authorised).
 */
class MicrophoneTestView : public QDeviceTestBase
{
    Q_OBJECT

public:
    explicit MicrophoneTestView(QWidget *parent = nullptr);
    ~MicrophoneTestView() override;

    void initUI() override;
    void initData() override;
    void runTest() override;
    void connecSignalsSlot() override;
    void disConnectSignalsSlot() override;
    void updateErrorUI(StreamDeviceStatus status);
    using QDeviceTestBase::onDevicelistChanged;

    VolumeIndication *levelBar() const { return m_volumeIndication; }

    // How often the level is read; tests shorten it.
    static void setVolumeIntervalMs(int ms);

public Q_SLOTS:
    void onDeviceStateChanged(StreamDeviceType deviceType,
                              const QString &deviceId,
                              StreamDeviceWorkingState state) override;
    // A choice of the list, as slot_deviceSelectChanged.
    void onDevicelistChanged(const QString &deviceId);
    void slot_deviceSelectChanged(QString deviceId) override;
    void slot_microphoneMuteChanged(bool muted);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void killVolumeTimer();
    // Trial lessons on one engine's camera capture hold the stream back
    // until the microphone page asks for it.
    static void enableTrialLessonSending(bool enable);

    VolumeIndication *m_volumeIndication = nullptr;
    int m_volumeTimerId = 0;
    QLabel *m_errorLabel = nullptr;
    QMetaObject::Connection m_audioMutedConnection;
};
