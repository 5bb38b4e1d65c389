#pragma once

#include "view/avplayer/avplayerbaseview.h"

#include <QWidget>

class QPushButton;

// The pop-up list of playback rates under the audio bar's rate button.
class PlaybackRateMenu : public QWidget
{
    Q_OBJECT

public:
    explicit PlaybackRateMenu(QWidget *parent);

    // The last rate chosen ("2.0", "1.5", "1.25" or "1.0").
    QString currentRate() const { return m_currentRate; }

Q_SIGNALS:
    void signal_playbackRateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private Q_SLOTS:
    void slot_playbackRateChanged();

private:
    QPushButton *createRateButton(const QString &rate);

    const int m_arrowHeight = 8;
    QString m_currentRate = QStringLiteral("1.0");
};

/*
 * The floating bar of an audio document: name, play/pause, slider with the
 * time under the pointer, elapsed and total time, playback rate, volume and
 * the change of player. The user who opened the document gets a controller
 * bar; a follower's play button and slider are disabled and it has no rate
 * controls. The bar is dragged by its content and stays in its container.
 */
class AudioPlayerView : public AVPlayerBaseView
{
    Q_OBJECT

public:
    AudioPlayerView(QWidget *parent, bool controller);
    ~AudioPlayerView() override;

    void setupView() override;
    bool open(const QString &urls) override;
    void notifyGeometryChanged() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updatePlayButton() override;
    void changeCorePlayerNotify(const QString &playerName) override;
    QWidget *createHintFrame(QWidget *parent) override;
    QString mediaType() const override { return QStringLiteral("mp3"); }

protected Q_SLOTS:
    void loaded() override;
    void slot_showPlaybackRateMenu();
    void slot_changePlaybackRate();
    void slot_setVolume(int value) override;

private:
    QFrame *createHeaderBar();
    QFrame *createFooterBar();
    void changePlayRateInner(const QString &rate);
    bool filterSliderEvent(QEvent *event);
    bool filterContentEvent(QEvent *event);
    void showSliderTip(int x, const QString &text);
    void placeRateMenu();

    QPushButton *m_rateButton = nullptr;
    PlaybackRateMenu *m_rateMenu = nullptr;
    bool m_rateReset = false;
};
