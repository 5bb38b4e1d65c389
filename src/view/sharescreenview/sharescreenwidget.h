#pragma once

#include "view/sharescreenview/adjustsizeableframelessbasewidget.h"
#include "view/sharescreenview/dragbaselabel.h"
#include "view/sharescreenview/shareareatracker.h"

#include <QRect>

class ShareScreenButton;

/*
 * The frame with which the teacher marks what is shared: a see-through
 * window that stays on top, with a head bar of four buttons (share an area,
 * share the full screen, computer sound, end). In area mode a blue border
 * shows the region, the head bar drags the frame and the edges resize it;
 * the shared area is the inside below the head bar. In full-screen mode the
 * frame covers its screen (above the main window's top), corner marks show
 * it and the shared area is the window less a 2 px border. The area is sent
 * at the end of each drag, resize or mode switch and at once for the first
 * outside move after that. Made without a parent by the teacher's board,
 * which deletes it. GUI thread.
 */
class ShareScreenWidget : public AdjustSizeAbleFramelessBaseWidget
{
    Q_OBJECT

public:
    explicit ShareScreenWidget(QWidget *parent = nullptr);

    // The shared area in global coordinates for the current mode.
    QRect getShareArea() const;
    bool isFullScreen() const override { return m_fullScreen; }
    ShareScreenButton *createButton(const QString &text);

    // The share carries the computer's sound; the frame starts with it off.
    bool computerSoundOn = true;

Q_SIGNALS:
    void signal_ShareAreaChanged(int x, int y, int width, int height);
    // The teacher ended the share at the frame (end button or closing it).
    void signal_ShareAreaCancelled();
    void signal_SetAudioSpeakerCapture(bool mixSpeeker);

public Q_SLOTS:
    void showFullScreen();
    void showNormal();
    void onMoveStart();
    void onMoveEvent(int x, int y);
    void onMoveFinished();
    void onShareRectClicked();
    void onShareFullScreenClicked();
    void onComputerSoundClicked();
    void onEndClicked();
    void onShowOrHideDragHeadBarWidget(DragBaseLabel::MousePosition position);
    void applicationStateChanged(Qt::ApplicationState state);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void emitShareAreaChangedSignal();
    void followOutsideChange(const char *what);
    void updateButtonImages(bool fullScreen);
    void updateComputerSoundIcon(bool on);

    DragBaseLabel *m_headBar = nullptr;
    ShareScreenButton *m_areaButton = nullptr;
    ShareScreenButton *m_fullScreenButton = nullptr;
    ShareScreenButton *m_computerSoundButton = nullptr;
    ShareScreenButton *m_endButton = nullptr;
    ShareAreaTracker m_areaTracker;
    bool m_ended = false;
    bool m_fullScreen = false;
    QRect m_normalGeometry;
};
