#pragma once

#include "adapter/windowsnapshotprovider.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

/*
 * The frames of a locally mixed stream: every frame is a canvas of a fixed
 * size with a background image (white without one), the primary picture
 * and the overlay picture, each scaled to its own rectangle.
 *
 * The primary picture is either a widget's snapshot (the base's grab, while
 * screen sharing is off) or the newest frame of a screen capture
 * (overlayScreenFrameDataReceived, while it is on). The overlay is the
 * camera's newest frame (overlayVideoFrameDataReceived), taken while the
 * overlay is switched on.
 *
 * GUI thread, except captureImage and the two frame deliveries, which may
 * come from any thread: everything they touch is under the base's mutex.
 */
class QxMixStreamProvider : public WindowSnapShotProvider
{
    Q_OBJECT

public:
    // A 1280 x 720 canvas: primary 960 x 720 at (0, 0), overlay 320 x 240
    // at (960, 0).
    explicit QxMixStreamProvider(QObject *parent = nullptr);
    ~QxMixStreamProvider() override;

    // Rectangles in canvas pixels; a primary of width 0 draws none.
    void setVideoLayout(const QSize &canvas, const QRect &primary, const QRect &overlay);
    // Composes one canvas-sized frame into the caller's buffer, which must
    // have exactly the canvas size, or hands out the provider's own (valid
    // until the next call). False when the primary picture is a snapshot
    // and none is queued, or the buffer has another size; a layout without
    // a primary picture is the background and the overlay alone.
    bool captureImage(uchar **data, int &width, int &height) override;
    void overlayVideoCanvasGeometryChanged(const QRect &rect) override;
    void enableOverlayVideo(bool enable) override;
    QSize frameSize() override;
    // A file QImage can load; it is scaled to the canvas, aspect ignored.
    void setBackgroundImage(const QString &path) override;
    void enableShareScreen(bool enable) override;
    // The newest frame of the screen capture, 4-byte pixels packed; copied.
    void overlayScreenFrameDataReceived(const char *pixels, int width, int height);

    QSize canvasSize() const;
    QRect primaryRect() const;
    QRect overlayRect() const;
    bool isShareScreen() const;

protected:
    void init() override;
    // Scales the camera frame to the overlay rectangle, aspect ignored.
    void buildOverlayVideoFrame(const DataBuffer *source) override;
    void initBackground();
    void buildPrimaryVideoFrame(const DataBuffer *source);

private:
    void compose(uchar *pixels, const DataBuffer *primary);

    std::unique_ptr<DataBuffer> m_backgroundFrame;
    std::unique_ptr<DataBuffer> m_primaryFrame;
    std::unique_ptr<DataBuffer> m_screenFrame;
    // The frame handed out when the caller brings no buffer.
    std::unique_ptr<DataBuffer> m_outputFrame;
    QPoint m_primaryPosition;
    QSize m_primarySize{-1, -1};
    QSize m_canvasSize{-1, -1};
    bool m_shareScreen = false;
};
