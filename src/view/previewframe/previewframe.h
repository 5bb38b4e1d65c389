#pragma once

#include "model/classtypes.h"
#include "view/previewframe/videosourcetypes.h"

#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <memory>

class PreviewSeatStatusFrame;
class QImage;
class QMouseEvent;
class PreviewStatusBar;
class PreviewUserInfoBar;
class PreviewVideoHolder;
class VideoHolder;
class UserState;
class VideoCanvas;
class VideoForegroundFrame;

/*
 * One participant's video seat. It stacks three layers: the canvas the
 * engine draws the video into, the foreground layer above it with the
 * status bar at the top, the name bar at the bottom and the status overlay
 * (with the raised-hand mark) over the whole, and an image the seat paints
 * itself. The owner gives the seat its size; the seat lays its layers out
 * from it. The holder bound to the seat is a weak reference.
 *
 * A left press and a pointer moved more than 5 px below it start a drag
 * (signal_onDragingStart); a left double click asks for focus. Events over
 * the canvas and the foreground reach the seat as well. GUI thread only.
 */
class PreviewFrame : public QFrame
{
    Q_OBJECT

public:
    // foregroundAsWindow: the foreground layer is a window of its own (also
    // where the platform needs it); owners pass false.
    explicit PreviewFrame(QWidget *parent = nullptr, bool foregroundAsWindow = false);
    ~PreviewFrame() override;

    // Lays the layers out after a size change.
    using QFrame::resize;
    virtual void resize();
    virtual VideoCanvas *getVideoCanvas() const { return m_canvas; }
    VideoForegroundFrame *foregroundLayer() const { return m_foreground; }
    PreviewSeatStatusFrame *getSeatStatusFrame() const { return m_seatStatus; }
    PreviewStatusBar *getStatusBar() const { return m_statusBar; }
    PreviewUserInfoBar *getUserInfoBar() const { return m_userInfoBar; }
    PreviewVideoHolder *previewHolder() const;
    // The size at the last resize().
    QSize lastSize() const { return m_lastSize; }
    // Where the canvas starts; (0, 0) fills the seat.
    void setCanvasOffset(const QPoint &offset) { m_canvasOffset = offset; }
    QPoint canvasOffset() const { return m_canvasOffset; }

    // A copy of image painted over the seat at that place (width and height
    // 0: over the whole seat); null shows no image any more.
    void showImage(const QImage *image, int x, int y, int width, int height);
    bool showsImage() const { return m_image != nullptr; }
    virtual void updateDisplay(int mode);
    virtual int getUpdateDisplay() const { return m_displayMode; }
    void updateActorName();
    // video false hides canvas and foreground, foreground false the
    // foreground; true lets them follow the seat's visibility.
    void setVideoAvail(bool video, bool foreground);
    void setVisible(bool visible) override;
    // Makes the seat and its layers fully transparent, and back.
    void hideMeTemporary();
    void recoverFromHide();
    void updateSeatSize();

    // The holder shown in the seat, handed on to the bars. The core-video
    // slot's holder is a plain VideoHolder: seat and bars read only that part.
    void updatePreviewHolder(VideoHolder *holder);
    void reset();
    // The camera's status: 1 shows plain video, others the camera overlay
    // (2 with the user's name).
    void updateVideoDeviceStatusHint(VideoSourceType source,
                                     StreamDeviceStatus status,
                                     const QString &name);
    void addVideoDeviceStatusHint(VideoSourceType source,
                                  StreamDeviceStatus status,
                                  const QString &name);
    void removeVideoDeviceStatusHint();
    // The source passed with the last camera status; 0 after reset().
    VideoSourceType getDeviceHintSource() const { return m_deviceHintSource; }
    bool isCameraNormal() const { return m_cameraNormal; }
    void showShareScreen(const QString &text);
    void hideShareScreen();
    // The overlay's seat state: 0 empty seat, 1 the user left, 3 on the
    // podium; 1 and 3 only for a teacher's or a student's seat.
    void updateUserSeatStatus(int code);
    int getUserSeatStatus() const;
    // Shows the raised hand of the state's user and passes the state to the
    // hover control bar the seat holds.
    void updateUserState(const UserState *state);
    void enableHandupEffect(bool enable);
    bool isHandupEffectEnabled() const { return m_handupEffect; }
    // Whether a click on the raised-hand mark acknowledges the hand.
    void setAnimationVisable(bool clickable);
    void showRandomRollCallStyle(bool on);
    // The seat shows no authorisation mark of its own.
    void updateStreamAuthorizeState(StreamAuthorizeState state) { Q_UNUSED(state) }
    void showPreviewFrameBar(bool show);
    // Placeholder seats of a container's layout show their panel when they
    // are first shown, unless the camera was reported working before.
    void setBFirstShow(bool firstShow) { m_firstShow = firstShow; }
    bool isFirstShow() const { return m_firstShow; }
    void setDragStop();
    bool isDragging() const { return m_dragging; }

public Q_SLOTS:
    void updateForegroundFramePosAsWindow();
    void hideSeat();
    void showSeat();
    void onUpdateGroup();
    void mouseEnter(bool isEnter);
    void slot_showSeatSize();

Q_SIGNALS:
    void signal_doubleClicked(const PreviewFrame *seat);
    void signal_doubleClicked_sensors(const PreviewFrame *seat);
    void signal_onDragingStart(const PreviewFrame *seat);
    void signal_enter(PreviewFrame *seat);
    void signal_left(PreviewFrame *seat);
    void signal_resize(QSize size);
    void signal_handUpClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void updateAccessibleName();

private:
    // The shared hover control bar while the seat holds it; null otherwise.
    QFrame *heldControlBar() const;
    void queueForegroundMove();
    void setLayerOpacity(qreal opacity);

    VideoCanvas *m_canvas;
    VideoForegroundFrame *m_foreground;
    // The last left press while it is kept for a drag.
    std::shared_ptr<QMouseEvent> m_lastMousePressEvent;
    std::unique_ptr<QImage> m_image;
    QSize m_lastSize;
    QPoint m_canvasOffset;
    VideoSourceType m_deviceHintSource = VideoSourceNone;
    bool m_cameraNormal = false;
    bool m_dragging = false;
    bool m_handupEffect = true;
    QRect m_imagePlace;
    int m_displayMode = 0;
    bool m_videoAvail = true;
    bool m_foregroundAvail = true;
    bool m_firstShow = false;
    PreviewStatusBar *m_statusBar = nullptr;
    PreviewUserInfoBar *m_userInfoBar = nullptr;
    PreviewSeatStatusFrame *m_seatStatus = nullptr;
    QPointer<VideoHolder> m_holder;
};
