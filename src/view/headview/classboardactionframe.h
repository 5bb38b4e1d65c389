#pragma once

#include <QFrame>
#include <QPointer>

class ClassEntry;
class NetworkPopupView;
class NetworkQualityPopupView;
class QHBoxLayout;
class QLabel;
class QToolButton;
class VolumePopupView;

/*
 * The row of action buttons on the right of the class-room header bar: an
 * "active" row while the class can still run, an "inactive" one once it has
 * finished or expired. The base owns the rows, the volume state the volume
 * button shows, and the network-details pop-up with its entries by role;
 * which buttons the rows hold comes from the subclass.
 *
 * The header bar creates it and calls setup(); the class board drives it
 * through the life of the class. The base stays constructible on its own:
 * without a subclass its rows are empty. Pop-ups are separate windows owned
 * by their parent; the pointers here only observe them. GUI thread only.
 */
class ClassBoardActionFrame : public QFrame
{
    Q_OBJECT

public:
    explicit ClassBoardActionFrame(QWidget *parent = nullptr);

    virtual void setup();
    // Hides both rows and closes the pop-ups still open.
    virtual void reset();
    virtual void classStatusUpdated(const ClassEntry *entry);
    virtual void classStarted(const ClassEntry *entry);
    virtual void classEnd(const ClassEntry *entry);
    // The teacher's presence in a large class; the subclass reacts.
    virtual void teacherLeft() {}
    virtual void teacherJoin() {}
    virtual void updateHelpButtonStatus() {}
    virtual void onStreamContextInitialized() {}
    virtual QLabel *createSeparatorLabel();
    virtual void showPlaybackChangeChannelButton(bool) {}

    void showActionFrame(bool active);
    // The volume the slider opens at: the stored system or playback volume.
    int getInitAudioVolume() const;
    void setVolumSilence(bool silence) { m_volumeSilence = silence; }
    bool isVolumSilence() const { return m_volumeSilence; }
    // Image button look; a null button is ignored.
    void updateButtonStyle(QToolButton *button, const QString &image, const QString &hoverImage);

    int currentVolume() const { return m_currentVolume; }
    bool isSpeakerMuted() const { return m_speakerMuted; }
    // The pop-ups last opened, while they are open.
    NetworkPopupView *networkPopup() const;
    VolumePopupView *volumePopup() const;
    NetworkQualityPopupView *qualityPopup() const;

signals:
    void signal_checkDevices();
    void signal_help();
    void signal_voiceWatchStatus(bool on);

public slots:
    void showVolumePopupView();
    void showNetworkPopView();
    virtual void setVolumButtonState(bool highlight);
    void volumeSliderHide();
    void adjustVolume(int volume);
    void onSpeakerMuteChanged(bool muted);
    void onSpeakerVolumeChanged(int volume);

protected:
    // Fill the active and the inactive row.
    virtual void setupCommonAction(QHBoxLayout *) {}
    virtual void setupInactiveCommonAction(QHBoxLayout *) {}
    // A button without parent (the caller adds it to a row): object name,
    // tooltip text key; the images are the subclass's.
    virtual QToolButton *createActionButton(const QString &objectName,
                                            const QString &tooltipKey,
                                            const QString &image,
                                            const QString &hoverImage,
                                            const QString &pressedImage);
    // The volume pop-up to show; null without a subclass.
    virtual VolumePopupView *createVolumePopupView() { return nullptr; }

    // The engine drives the machine's output volume.
    static bool systemVolumeMode();
    bool volumePopupOpen() const;

    QHBoxLayout *m_rowLayout = nullptr;
    int m_currentVolume = 0;
    bool m_volumeSilence = false;
    bool m_speakerMuted = false;
    QPointer<NetworkPopupView> m_networkPopup;
    QPointer<VolumePopupView> m_volumePopup;
    QPointer<NetworkQualityPopupView> m_qualityPopup;

private:
    QFrame *addRow(const QString &objectName);
};
