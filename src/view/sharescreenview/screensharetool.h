#pragma once

#include "view/sharescreenview/adjustsizeableframelessbasewidget.h"
#include "view/sharescreenview/dragbaselabel.h"
#include "view/sharescreenview/screensharecontrols.h"
#include "view/sharescreenview/shareareatracker.h"

#include <QRect>

class QTimer;

/*
 * The frame around a shared area of the screen: a see-through window with a
 * blue 4 px border, resized by its edges and moved by its tool bar at the
 * top centre. The bar carries computer sound, new share, the class clock and
 * end. The shared area is the inside of the border (the whole window in
 * full-screen mode); it is sent at the end of each drag, resize or mode
 * switch and at once for the first outside move after that. GUI thread.
 */
class ScreenshareTool : public AdjustSizeAbleFramelessBaseWidget
{
    Q_OBJECT

public:
    ScreenshareTool(QWidget *parent, bool computerSoundOffered);

    // The class clock runs from seconds; the label changes at the next tick.
    void setClassElapsedSeconds(int seconds);
    // Sets computer sound and announces it; nothing when it is not offered.
    void PCVoice(bool on);
    void setWindowMove(bool movable);
    QRect getShareArea() const;
    // Back to area mode (from full screen), then the area is sent.
    void shareArea();
    void showNormal();
    // Full-screen mode on the frame's screen, then the area is sent.
    void shareFull();
    void showFullScreen();
    bool isFullScreen() const override { return m_fullScreen; }
    ShareScreenButton *createButton(const QString &text);
    void emitShareAreaChangedSignal();
    void updateButtonImages();
    void updateComputerSoundIcon(bool on);

Q_SIGNALS:
    void signal_onComputerSound(bool mixSpeeker);
    void signal_onNewScreenshare();
    void signal_onEnd();
    void signal_shareAreaChanged(int x, int y, int width, int height);

public Q_SLOTS:
    void onMoveStart();
    void onMoveEvent(int x, int y);
    void onMoveFinished();
    void onComputerSoundClicked();
    void onNewScreenshareClicked();
    void onEndClicked();
    void slot_onUpdateColockLabel();
    void applicationStateChanged(Qt::ApplicationState state);
    void onShowOrHideDragHeadBarWidget(DragBaseLabel::MousePosition position);

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void followOutsideChange(const char *what);
    void placeToolBar();
    void leaveFullScreen();

    DragBaseLabel *m_toolBar = nullptr;
    ScreenshareControls m_controls;
    const bool m_computerSoundOffered;
    bool m_computerSoundOn = true;
    bool m_fullScreen = false;
    QRect m_normalGeometry;
    ShareAreaTracker m_areaTracker;
    QTimer *m_clockTimer = nullptr;
    int m_elapsedSeconds = 0;
    // Folds the tool bar when it fires; nothing starts it yet.
    int m_collapseTimerId = 0;
};

/*
 * The blue 4 px frame drawn around a shared window, kept on the window's
 * rectangle by the share controller. Its own native window is kept out of
 * the captured picture. GUI thread.
 */
class ScreenshareBorder : public QWidget
{
    Q_OBJECT

public:
    explicit ScreenshareBorder(QWidget *parent);

    // Covers rect and shows; the shared window's id is not kept.
    void setup(unsigned long long windowId, const QRect &rect);
    void setPoint(const QPoint &point);
    void setSize(const QSize &size);
    void setShow(bool show);
    QRect getWindowGeometry() const;
    unsigned long long getWindowId();

protected:
    void paintEvent(QPaintEvent *event) override;
    // The window is its 4 px line alone: the shared content inside it shows
    // and takes the clicks, with or without a compositing manager.
    void resizeEvent(QResizeEvent *event) override;
};
