#pragma once

#include "view/avplayer/avplayerbaseview.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPoint>
#include <QSize>

#include <memory>

class QImage;
class QTimer;
class TNinePatch;

/*
 * The floating window of a video document, in three layers: the view, whose
 * 5-px ring is the grip for resizing with the picture's 16:9 kept; the black
 * content window inside it, the core player's canvas; and the control frame,
 * a transparent tool window over the content, with the header and footer bars
 * and the hint, through which a controller drags the window. Full screen
 * fills the container frame with a 16:9 picture, and there the bars hide
 * after a few idle seconds.
 */
class VideoPlayerView : public AVPlayerBaseView
{
    Q_OBJECT

public:
    VideoPlayerView(QWidget *parent, bool controller);
    ~VideoPlayerView() override;

    using AVPlayerBaseView::play;
    using AVPlayerBaseView::seek;

    void setupView() override;
    bool open(const QString &urls) override;
    void setVisible(bool visible) override;
    void showFullScreen(bool on) override;
    bool isFullScreen() const override { return m_fullScreen; }
    virtual void play(bool playing, qint64 position);

public Q_SLOTS:
    void notifyGeometryChanged() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void reset() override;
    void createCorePlayer(const QString &name) override;
    void attatchVideoCanvas() override;
    void updatePlayButton() override;
    void changeCorePlayerNotify(const QString &name) override { Q_UNUSED(name) }
    QWidget *createHintFrame(QWidget *parent) override;
    QString mediaType() const override { return QStringLiteral("mp4"); }

protected Q_SLOTS:
    virtual void seek(qint64 seconds);
    void loaded() override;
    void play() override;
    void playFinished() override;
    void onVideoDataOutput(const char *data, int width, int height, int format) override;
    void toggleFullScreen();
    void adjustFullScreen();
    void adjustNormalSize() override;
    void timeout();
    void mouseMoved();
    void togglePlay() override;
    void slot_setVolume(int value) override;
    void windowStateChanged(Qt::WindowStates windowState);

private:
    void setupControlFrame();
    QFrame *createHeaderBar();
    QFrame *createFooterBar();
    void setFullScreenGeometry();
    void testEdge(bool store);
    void changeEdge(QMouseEvent *event);
    void placeLayers(bool resized);
    void filterControllerEvent(QObject *watched, QEvent *event);
    // The bars and the hint, each a part of the bars' window over the picture.
    QList<QWidget *> shownOverThePicture() const;
    // Without a compositor the bars' window is opaque: cut to the parts it
    // shows, the picture shows around them.
    void cutControlFrameToBars();
    void deliverFrame();

    QPushButton *m_fullScreenButton = nullptr;
    const float m_aspectWidth = 16.0F;
    const float m_aspectHeight = 9.0F;
    QTimer *m_barTimer = nullptr;
    int m_idleCount = 0;
    FrameBase *m_controlFrame = nullptr;
    QFrame *m_innerFrame = nullptr;
    QFrame *m_footerBar = nullptr;
    QFrame *m_headerBar = nullptr;
    std::shared_ptr<QImage> m_backgroundImage;
    std::shared_ptr<TNinePatch> m_backgroundPatch;
    QPoint m_normalPos;
    QSize m_normalSize;
    bool m_fullScreen = false;
    int m_edgeMargin = 5;
    bool m_edgePressed = false;
    int m_edgeFlags = 0;
    // A frame on the engine's thread. Not virtual: the view's type changes as
    // it is destroyed, which a virtual call on that thread would read.
    void takeFrame(const char *data, int width, int height, int format);
    // The newest frame from the engine's thread, waiting for the GUI thread,
    // where the screen provider is set and read. One delivery at a time is
    // posted: frames that come meanwhile replace the waiting one.
    QMutex m_frameMutex;
    QByteArray m_framePixels;
    QSize m_frameSize;
    bool m_frameDeliveryPosted = false;
};
