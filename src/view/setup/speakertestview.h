#pragma once

#include "view/setup/qdevicetestbase.h"

class QLabel;
class QPushButton;
class QSlider;

/*
 * The speaker half of the audio settings page: the speaker list, the system
 * output volume on a slider that follows outside changes, and the test sound
 * with its animated Test/Stop button. While it exists, a reported mute of the
 * system output or of the application is undone at once.
 */
class SpeakerTestView : public QDeviceTestBase
{
    Q_OBJECT

public:
    explicit SpeakerTestView(QWidget *parent = nullptr);
    ~SpeakerTestView() override;

    void initUI() override;
    void initData() override;
    void runTest() override;

    // How often the slider looks at the system volume; tests shorten it.
    static void setVolumeSyncIntervalMs(int ms);

public Q_SLOTS:
    void onDeviceStateChanged(StreamDeviceType deviceType,
                              const QString &deviceId,
                              StreamDeviceWorkingState state) override;
    void slot_speakerVolumeChanged(int volume);
    void slot_speakerClick();
    void slot_deviceSelectChanged(QString deviceId) override;
    void onSpeakerMuteChanged(bool muted);
    void onApplicationMuteChanged(bool muted);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void startSound();
    void stopSound();
    void playOnCurrentSpeaker(bool makeEngineSpeaker);
    void setPlayFrame(int frame);
    void syncVolume();
    void killTimers();

    int m_volumeSyncTimerId = 0;
    int m_animationTimerId = 0;
    bool m_playing = false;
    QSlider *m_volumeSlider = nullptr;
    QPushButton *m_playButton = nullptr;
    QLabel *m_spacerLabel = nullptr;
    QLabel *m_hintLabel = nullptr;
    QFrame *m_volumeRow = nullptr;
};
