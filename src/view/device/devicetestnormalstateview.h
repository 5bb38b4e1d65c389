#pragma once

#include "deviceteststateview.h"

#include <QLabel>
#include <QPointer>

class PlayerAdapter;
class QBoxLayout;
class QComboBox;
class QSlider;
class QTimer;
class VolumeIndication;

/*
 * The device being tried: which device of the kind is in use, a choice of
 * another one, the live test and the step's question (the dialog's buttons
 * answer it). The kind's views differ in their test and in what they show
 * beside the question.
 */
class DeviceTestNormalStateView : public DeviceTestStateView
{
    Q_OBJECT

public:
    DeviceTestNormalStateView(StepDeviceTestDialog *dialog, StreamDeviceType type);

    void setupCoreView() override;
    void testByAssistant() override;
    // Refills the list from the controller without emitting a change.
    virtual void updateDeviceOptions();
    // True the first time when there is another device to pick: the view
    // then shows the hint to try it.
    virtual bool tryAnotherDevice();

    void updateSelectOptions(const QList<QString> &ids, const QList<QString> &names);
    QString getSelectOption() const;
    void setSelectOption(const QString &id);
    void showDeviceChangePopView(const QString &deviceName);

    QComboBox *deviceComboBox() const { return m_comboBox; }

Q_SIGNALS:
    void signal_optionChanged(const QString &id);

protected Q_SLOTS:
    void onOptionChanged(int index);
    // The controller's device event: a refill, and a restart when it moved
    // the selection.
    void
    onDeviceStateChanged(StreamDeviceType type, const QString &id, StreamDeviceWorkingState state);

protected:
    StreamDeviceType deviceType() const { return m_type; }
    // Adds the row of the left widget and the question part; returns the
    // question part's layout for a row under the question.
    QBoxLayout *addTestRow(QWidget *left, const QString &questionKey, bool questionOnly);
    // Connects the own choice and the controller's device events.
    void listenToChoices();
    // Starts the kind's local engine test on the device.
    virtual void restartTest(const QString &id) = 0;
    virtual bool restartsOnChange() const { return true; }

private:
    void onDeviceChosen(const QString &id);

    StreamDeviceType m_type;
    QBoxLayout *m_mainLayout = nullptr;
    QLabel *m_titleLabel = nullptr;
    QComboBox *m_comboBox = nullptr;
    bool m_tried = false;
};

class CameraTestNormalStateView : public DeviceTestNormalStateView
{
    Q_OBJECT

public:
    explicit CameraTestNormalStateView(StepDeviceTestDialog *dialog);
    ~CameraTestNormalStateView() override;

    void setupCoreView() override;
    QFrame *previewFrame() const { return m_previewFrame; }

protected:
    void restartTest(const QString &id) override;

private:
    QFrame *m_previewFrame = nullptr;
    bool m_remote = false;
    QPointer<PlayerAdapter> m_remotePlayer;
    QPointer<QWidget> m_previousPlayerFrame;
};

class MicrophoneTestNormalStateView : public DeviceTestNormalStateView
{
    Q_OBJECT

public:
    explicit MicrophoneTestNormalStateView(StepDeviceTestDialog *dialog);
    ~MicrophoneTestNormalStateView() override;

    void setupCoreView() override;
    VolumeIndication *volumeIndication() const { return m_volume; }

    // Tests shorten the 500 ms level poll.
    static void setPollIntervalMs(int intervalMs);

protected:
    void restartTest(const QString &id) override;
    void timerEvent(QTimerEvent *event) override;

private Q_SLOTS:
    void onRemoteMicVolumeChanged(int volume);

private:
    QWidget *createVolumeIndicationWidget();
    void experienceLessonEnableAgoraAudio(bool enable);
    static bool isExperienceLesson();

    int m_timerId = -1;
    VolumeIndication *m_volume = nullptr;
};

/*
 * The speaker's play button: a note that starts the test sound on a left
 * click and then animates its three level pictures until it is deleted.
 */
class SpeakerPlayButton : public QLabel
{
    Q_OBJECT

public:
    explicit SpeakerPlayButton(QWidget *parent = nullptr);

    void startPlay();
    bool isPlay() const { return m_playing; }
    int level() const { return m_level; }

Q_SIGNALS:
    void released();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private Q_SLOTS:
    void onTimeout();

private:
    void showLevel();

    bool m_playing = false;
    int m_level = 1;
    QTimer *m_timer = nullptr;
};

class SpeakerTestNormalStateView : public DeviceTestNormalStateView
{
    Q_OBJECT

public:
    explicit SpeakerTestNormalStateView(StepDeviceTestDialog *dialog);
    ~SpeakerTestNormalStateView() override;

    void setupCoreView() override;
    void testByAssistant() override;
    SpeakerPlayButton *playButton() const { return m_playButton; }
    QSlider *volumeSlider() const { return m_slider; }

    static void setPollIntervalMs(int intervalMs);

protected:
    void restartTest(const QString &id) override;
    bool restartsOnChange() const override { return !m_playButton || m_playButton->isPlay(); }
    void timerEvent(QTimerEvent *event) override;

private Q_SLOTS:
    void onSpeakerVolumeChanged(int volume);
    void onVolumeChangedByRemote(QString speakerId, int volume);
    void onTestSpeaker();

private:
    QWidget *createVolumeAdjustWidget();
    void playOn(const QString &id);

    int m_timerId = -1;
    QSlider *m_slider = nullptr;
    SpeakerPlayButton *m_playButton = nullptr;
};
