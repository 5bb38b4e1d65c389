#pragma once

#include "model/classtypes.h"

#include <QFrame>
#include <QString>
#include <QVector>

class PreviewControlBarDropdownMenu;
class QLabel;
class QToolButton;

/*
 * One student's tile in the seat strip of a screen share. The video plays
 * into the tile itself; everything drawn over it (state icons, name, reward
 * count, the dark cover, the hands-up mask and, on the teacher's side, the
 * hover control bar) lives in the status window, a frameless translucent
 * top-level window the tile keeps on top of itself, so that the screen
 * capture can leave it out of the shared picture (getWId).
 *
 * Construct, set the two public flags, setup(), then size it and feed it
 * state. The control bar's clicks leave as signals; the strip decides. GUI
 * thread only.
 */
class SeatRenderFrame : public QFrame
{
    Q_OBJECT

public:
    explicit SeatRenderFrame(QWidget *parent);
    ~SeatRenderFrame() override;

    // Builds the status window and, with hasControlBar, the control bar.
    void setup();

    void setNetStatus(bool online);
    void setCameraStatus(bool on);
    void setMicStatus(bool on);
    // Shows the volume icon for the level; 32767 stands for a closed
    // microphone.
    void setMicStatus(StreamVolumeLevel level);
    void setNameText(const QString &name);
    void setRewardText(int count);
    void setHandsUp(bool up);
    // Plays the reward animation of that many points over the tile.
    void setRewardPlayer(int points);

    // Appends the native ids of the tile's own top-level windows.
    void getWId(QVector<unsigned long long> &ids);
    // Puts the status window back over the tile after the tile moved.
    void moveWindow();
    void hideWidget(QWidget *widget);
    // The empty-seat picture, the parent's size.
    QLabel *createSeatLabel(QFrame *parent);

    bool hasControlBar = true;
    bool hasRewardButtons = true;

Q_SIGNALS:
    void signal_onCameraBtnClicked();
    void signal_onMicBtnClicked();
    void signal_reward(unsigned int number);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void createStatusFrame();
    void createControlBar();
    QLabel *createTextStatusLabel(QFrame *parent,
                                  const QString &text,
                                  int width,
                                  int height,
                                  int fontSize,
                                  bool transparent,
                                  bool centred);
    QLabel *createIconStatusLabel(QFrame *parent, const QString &name, int width, int height);
    QToolButton *createControlButton(QFrame *parent,
                                     const QString &normalImage,
                                     const QString &checkedImage,
                                     const QString &tooltipKey,
                                     bool checkable);
    // The cover over the video: the name while the camera is off, empty
    // while offline, none otherwise.
    void setTipStatus();
    void showRewardMenu();
    void hideRewardMenu();
    bool rewardMenuVisible() const;

    QFrame *m_statusWindow = nullptr;
    QLabel *m_tipLabel = nullptr;
    QFrame *m_controlBar = nullptr;
    QToolButton *m_rewardButton = nullptr;
    QToolButton *m_cameraButton = nullptr;
    QToolButton *m_micButton = nullptr;
    QToolButton *m_moreButton = nullptr;
    PreviewControlBarDropdownMenu *m_rewardMenu = nullptr;
    QLabel *m_offlineIcon = nullptr;
    QLabel *m_cameraClosedIcon = nullptr;
    QLabel *m_volumeIcon = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_rewardIcon = nullptr;
    QLabel *m_rewardCountLabel = nullptr;
    QFrame *m_handsUpMask = nullptr;
    QLabel *m_handsUpIcon = nullptr;
    // The whole name: the cover has room for more of it than the name label.
    QString m_name;
    bool m_micOn = false;
    bool m_cameraOn = false;
    bool m_networkOnline = false;
};
