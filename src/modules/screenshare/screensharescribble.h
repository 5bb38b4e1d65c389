#pragma once

#include <QFrame>
#include <QPixmap>

class QCloseEvent;
class QPaintEvent;

/*
 * The transparent drawing layer laid over the shared content during a
 * share. It lets clicks through to the shared content unless drawing is on.
 * Without a compositing manager its clear pixels cannot show the screen
 * beneath: out of drawing it then shows nothing and takes no click, and while
 * drawing it shows a still of the screen taken as drawing began, the strokes
 * over it. A close request is refused: the layer ends only when its owner
 * deletes it.
 */
class ScreenshareScribble : public QFrame
{
    Q_OBJECT

public:
    explicit ScreenshareScribble(QWidget *parent);
    ~ScreenshareScribble() override;

    void setScribbleMode(bool drawing);

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showScreenBeneath(bool drawing);

    // Whether the layer's own clear pixels show the screen (a compositor runs).
    bool m_seeThrough = true;
    // The screen beneath as drawing began; only without a compositor.
    QPixmap m_screenBeneath;
};
