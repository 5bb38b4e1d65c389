#pragma once

#include <QFrame>

/*
 * The surface a media engine draws a seat's video into. It is an ordinary
 * child widget, not a native window: on Linux a native child is opaque and
 * would hide the overlays above it. Its dynamic property "painted" is false
 * until the canvas has painted once; the engine adapters wait for it before
 * they hand the canvas to the engine. Mouse events are left unhandled, so
 * they reach the seat under the canvas.
 */
class VideoCanvas : public QFrame
{
    Q_OBJECT

public:
    explicit VideoCanvas(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
