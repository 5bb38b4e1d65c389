#pragma once

#include <QFrame>
#include <QPointer>

class FrameBase;
class PreviewFrame;
class QMoveEvent;
class QResizeEvent;
class UserState;
class VideoCanvas;
class VideoForegroundFrame;
class VideoHolder;

/*
 * The large video area in the middle of the class board. It shows one
 * video at a time in a seat it makes anew for every attachVideo() and that
 * always fills the slot; detachVideo() throws the seat away. The board owns
 * the holder that feeds the seat and binds it after attachVideo():
 *
 *     holder->reset(); slot->attachVideo(holder);
 *     holder->setVideoFrame(slot->getPreviewFrame()); holder->render();
 *
 * Where the seat's foreground layer is a window of its own, the seat lives in
 * a tracked tool window that follows the slot on screen. GUI thread only.
 */
class CoreVideoFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CoreVideoFrame(QWidget *parent = nullptr);

    // A new seat for holder; the previous one, if any, goes first.
    void attachVideo(VideoHolder *holder);
    void detachVideo();

    // The seat (and its window container) take the slot's size and place.
    using QFrame::resize;
    void resize();
    // Whether the seat's size changed since its last resize().
    bool needResize() const;

    PreviewFrame *getPreviewFrame() const;
    VideoCanvas *getVideoCanvas() const;
    // The seat's layer over the video; null without a seat.
    VideoForegroundFrame *getForegroundFrame() const;
    // The source passed with the seat's last camera status; 0 without a
    // seat. Non-zero: the slot shows a user's video.
    int getVideoSourceType() const;

    void reset();
    void removeVideoDeviceStatusHint();
    void updateUserState(const UserState *state);
    // Kept for the seats attached later as well.
    void setVideoAvail(bool video, bool foreground);

public Q_SLOTS:
    void setVisible(bool visible) override;
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

Q_SIGNALS:
    void signal_doubleClicked(const PreviewFrame *seat);

protected:
    void moveEvent(QMoveEvent *event) override;
    // The board's layout sizes the slot; its seat follows at once.
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyVideoAvail();
    void moveWindowContainer();

    QPointer<FrameBase> m_windowContainer;
    QPointer<PreviewFrame> m_seat;
    bool m_videoAvail = true;
    bool m_foregroundAvail = true;
};
