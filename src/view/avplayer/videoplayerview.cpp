#include "view/avplayer/videoplayerview.h"

#include "adapter/mediaplayer/mediaplayer.h"
#include "adapter/windowsnapshotprovider.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/viewlayercontroller.h"
#include "model/classtypes.h"
#include "model/statelocalsaver.h"
#include "utils/utility.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/uihelper.h"
#include "view/avplayer/avplayercontrols.h"
#include "view/common/ninepatch.h"
#include "view/common/roomaccess.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcVideoPlayer, "classdesk.avplayer")

const QSize kVideoPlayerViewButtonSize(20, 20);
const QSize kMinimumSize(368, 207);
constexpr int kBarTickMs = 1000;
// Ticks without pointer movement after which full screen hides the bars.
constexpr int kIdleTicks = 3;
constexpr int kContainerSettleMs = 100;
constexpr int kVideoPlayerViewAdvanceSeconds = 5;
// Edge resizing without a container frame.
constexpr int kUnboundedEdge = 65536;
// A window level above that of the other floating frames.
constexpr int kControlFrameLevel = 4;
const QString kVideoPlayerViewPlayIconPrefix = QStringLiteral("icon_lu_video_");
const QString kVideoPlayerViewTransparentLabel = QStringLiteral("background-color:transparent;");

enum Edge { EdgeTop = 1, EdgeBottom = 2, EdgeLeft = 4, EdgeRight = 8 };

int videoPlayerViewFloorHalf(int value)
{
    return int(std::floor(value / 2.0));
}

QLabel *videoPlayerViewTimeLabel(QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("00:00"), parent);
    label->setStyleSheet(kVideoPlayerViewTransparentLabel);
    return label;
}

} // namespace

VideoPlayerView::VideoPlayerView(QWidget *parent, bool controller)
    : AVPlayerBaseView(parent, controller)
{
    setMinimumSize(kMinimumSize);
    m_volume = StateLocalSaver::getMp4Volume();
    m_hintButtonOnlyForRetry = true;
}

VideoPlayerView::~VideoPlayerView()
{
    if (m_barTimer)
        m_barTimer->stop();
    // Frames come on the engine's thread: none may reach a view going away.
    if (m_corePlayer) {
        m_corePlayer->enableOutputVideoData(false, MediaPlayer::PixelFormat_BGRA32);
        disconnect(m_corePlayer.get(), &MediaPlayer::signal_outputVideoData, this, nullptr);
    }
    // A frame being taken on that thread meanwhile is done with the view first.
    QMutexLocker taken(&m_frameMutex);
    qCDebug(lcVideoPlayer) << "life-cycle:VideoPlayerView::~VideoPlayerView";
}

// --- Building ------------------------------------------------------------------------

void VideoPlayerView::setupView()
{
    // Decided before the window is made: its native children (the picture's)
    // take their pixel depth from it, and a later change leaves them at odds
    // with the window, which then shows none of their pictures.
    translucency::makeTranslucent(this);
    SetTrackVisible(true, false);
    m_edgeMargin = 5;
    m_edgeFlags = 0;
    m_edgePressed = false;
    setMouseTracking(true);

    auto *content = new FrameBase(this);
    content->setAttribute(Qt::WA_TranslucentBackground, false);
    content->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0)"));
    content->installEventFilter(this);
    m_contentWindow = content;

    m_backgroundImage = std::make_shared<QImage>(
            QStringLiteral(":/bkg/lu_images/bg_lu_video_background.png"));
    m_backgroundPatch = std::make_shared<TNinePatch>(*m_backgroundImage);

    m_barTimer = new QTimer(this);
    m_barTimer->setInterval(kBarTickMs);
    connect(m_barTimer, &QTimer::timeout, this, &VideoPlayerView::timeout);

    setupControlFrame();
    roomaccess::onWindowStateChanged(this,
                                     [this](Qt::WindowStates state) { windowStateChanged(state); });
}

void VideoPlayerView::setupControlFrame()
{
    m_controlFrame = new FrameBase(m_contentWindow);
    m_controlFrame->setObjectName(QStringLiteral("videoControlFrame"));
    // The bars' own window lies over the picture: without a compositor its
    // all but clear middle would be black, so it is cut to what it shows
    // (cutControlFrameToBars).
    translucency::makeTranslucent(m_controlFrame, translucency::Fallback::Background);
    m_controlFrame->SetTrackVisible(true, false);
    ViewLayerController::setWindowLayerForMac(m_controlFrame, kControlFrameLevel);
    m_controlFrame->installEventFilter(this);
    auto *frameLayout = new QVBoxLayout(m_controlFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    m_controlFrame->setStyleSheet(loadStyleSheet(QStringLiteral(":/qss/scripts/video_player.qss")));

    m_innerFrame = new QFrame(m_controlFrame);
    m_innerFrame->setObjectName(QStringLiteral("videoInnerFrame"));
    m_innerFrame->setAttribute(Qt::WA_TranslucentBackground, false);
    m_innerFrame->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 2);"));
    m_innerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_innerFrame->setMouseTracking(true);
    m_innerFrame->installEventFilter(this);
    frameLayout->addWidget(m_innerFrame);

    auto *layout = new QVBoxLayout(m_innerFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createHeaderBar(), 0, Qt::AlignTop);
    layout->addStretch(1);
    layout->addWidget(createHintFrame(m_innerFrame), 0, Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(createFooterBar(), 0, Qt::AlignBottom);
    for (QWidget *part : shownOverThePicture())
        part->installEventFilter(this);
}

QList<QWidget *> VideoPlayerView::shownOverThePicture() const
{
    return {m_headerBar, m_hintFrame, m_footerBar};
}

// The middle of the bars' window only catches the pointer, which the
// picture's window beneath does as well.
void VideoPlayerView::cutControlFrameToBars()
{
    if (translucency::compositorRunning())
        return;
    QRegion shown;
    for (QWidget *part : shownOverThePicture()) {
        if (part->isVisible())
            shown += QRect(part->mapTo(m_controlFrame, QPoint(0, 0)), part->size());
    }
    m_controlFrame->setMask(shown.isEmpty() ? translucency::nothingShown() : shown);
}

QFrame *VideoPlayerView::createHeaderBar()
{
    m_headerBar = new QFrame(m_innerFrame);
    m_headerBar->setObjectName(QStringLiteral("videoPlayerHeaderBar"));
    m_headerBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_headerBar->setFixedHeight(44);
    m_headerBar->setStyleSheet(QStringLiteral(
            "#videoPlayerHeaderBar {background-image: "
            "url(':/bkg/lu_images/bg_lu_video_header_bar');background-color:transparent; "
            "border: none;}"));
    auto *layout = new QHBoxLayout(m_headerBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_nameLabel = new QLabel(m_headerBar);
    m_nameLabel->setObjectName(QStringLiteral("labelMediaName"));
    m_nameLabel->setGeometry(
            20, 0, m_innerFrame->width() - (m_controller ? 120 : 20), m_headerBar->height());
    layout->addStretch(1);

    const auto addButton = [this, layout](const QString &name, const QString &icon) {
        QPushButton *button = createControlButton(
                name, kVideoPlayerViewButtonSize, icon, icon + QLatin1String("_hover"), QString());
        layout->addWidget(button, 0, Qt::AlignVCenter);
        layout->addSpacing(20);
        return button;
    };
    if (!isEnginePlayerMode())
        createChangePlayerBubble(addButton(QStringLiteral("changeCorePlayerButton"),
                                           QStringLiteral("icon_video_change_engine")),
                                 QStringLiteral("videoPlayerLabelText"),
                                 QStringLiteral("videoPlayerLinkText"));
    if (m_controller) {
        m_fullScreenButton = addButton(QStringLiteral("fullScreenButton"),
                                       QStringLiteral("icon_lu_video_fullscreen"));
        connect(m_fullScreenButton,
                &QPushButton::clicked,
                this,
                &VideoPlayerView::toggleFullScreen);
        m_minimizeButton = addButton(QStringLiteral("minimizeVideoButton"),
                                     QStringLiteral("icon_lu_video_close"));
        connect(m_minimizeButton, &QPushButton::clicked, this, &VideoPlayerView::minimize);
    } else {
        m_refreshButton = addButton(QStringLiteral("refreshVideoButton"),
                                    QStringLiteral("icon_lu_video_refresh"));
        connect(m_refreshButton, &QPushButton::clicked, this, &VideoPlayerView::refresh);
    }
    return m_headerBar;
}

QFrame *VideoPlayerView::createFooterBar()
{
    m_footerBar = new QFrame(m_innerFrame);
    m_footerBar->setObjectName(QStringLiteral("videoPlayerFooterBar"));
    m_footerBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_footerBar->setFixedHeight(68);
    m_footerBar->setStyleSheet(QStringLiteral(
            "#videoPlayerFooterBar {background-image: "
            "url(':/bkg/lu_images/bg_lu_video_footer_bar');background-color:transparent; "
            "border: none;}"));
    auto *layout = new QHBoxLayout(m_footerBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(20);
    const auto add = [layout](QWidget *widget) {
        layout->addWidget(widget);
        layout->addSpacing(20);
    };

    createPlayButton(22, kVideoPlayerViewPlayIconPrefix);
    add(m_playButton);
    m_positionLabel = videoPlayerViewTimeLabel(m_footerBar);
    add(m_positionLabel);

    auto *slider = new QSlider(Qt::Horizontal, m_footerBar);
    slider->setObjectName(QStringLiteral("playerSlider"));
    slider->setStyleSheet(loadStyleSheet(QStringLiteral(":/qss/scripts/video_player_slider.qss")));
    slider->setValue(0);
    slider->setPageStep(1);
    if (m_controller)
        slider->installEventFilter(this);
    else
        slider->setEnabled(false);
    m_slider = slider;
    add(slider);

    m_durationLabel = videoPlayerViewTimeLabel(m_footerBar);
    add(m_durationLabel);
    add(createVolumeButton());
    m_footerBar->hide();
    return m_footerBar;
}

QWidget *VideoPlayerView::createHintFrame(QWidget *parent)
{
    QWidget *frame = AVPlayerBaseView::createHintFrame(parent);
    frame->setAttribute(Qt::WA_TranslucentBackground);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    frame->setFixedSize(320, 60);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(m_hintLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(15);
    layout->addWidget(m_hintButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    m_hintButton->setStyleSheet(QStringLiteral(
            "QPushButton {border-image: url(':/bkg/lu_images/bg_video_action');}QPushButton:hover "
            "{border-image: url(':/bkg/lu_images/bg_video_action_hover');}"));
    return frame;
}

// --- What the video adds to the base -------------------------------------------------

bool VideoPlayerView::open(const QString &urls)
{
    return AVPlayerBaseView::open(urls);
}

void VideoPlayerView::play(bool playing, qint64 position)
{
    AVPlayerBaseView::play(playing, int(position));
}

void VideoPlayerView::seek(qint64 seconds)
{
    m_idleCount = 0;
    AVPlayerBaseView::seek(int(seconds));
}

// The bars count idle seconds only while the window is seen.
void VideoPlayerView::setVisible(bool visible)
{
    if (!visible && m_barTimer)
        m_barTimer->stop();
    AVPlayerBaseView::setVisible(visible);
    if (m_contentWindow)
        m_contentWindow->setVisible(visible);
    if (m_controlFrame)
        m_controlFrame->setVisible(visible);
    if (visible && m_fullScreen && m_barTimer && !m_barTimer->isActive())
        m_barTimer->start(kBarTickMs);
}

void VideoPlayerView::play()
{
    if (m_footerBar)
        m_footerBar->show();
    if (m_headerBar)
        m_headerBar->show();
    AVPlayerBaseView::play();
}

void VideoPlayerView::playFinished()
{
    AVPlayerBaseView::playFinished();
    if (m_barTimer)
        m_barTimer->stop();
}

void VideoPlayerView::loaded()
{
    if (m_footerBar)
        m_footerBar->show();
    AVPlayerBaseView::loaded();
    updatePositionInfo(m_startPosition);
    updateSliderValue(m_startPosition);
    if (WindowSnapShotProvider *provider = externalScreenProvider())
        provider->overlayVideoCanvasGeometryChanged(getContentWindowGlobalGeometry());
}

void VideoPlayerView::reset()
{
    AVPlayerBaseView::reset();
    if (m_headerBar)
        m_headerBar->show();
    if (m_footerBar)
        m_footerBar->hide();
    showHint(QString(), false);
}

void VideoPlayerView::togglePlay()
{
    if (!m_corePlayer) {
        createCorePlayer(QStringLiteral("Qt"));
        m_corePlayer->setCanvas(m_contentWindow);
    }
    AVPlayerBaseView::togglePlay();
    raise();
}

void VideoPlayerView::attatchVideoCanvas()
{
    if (m_corePlayer)
        m_corePlayer->setCanvas(m_contentWindow);
}

// In large classes the engine's player hands its frames over, for the
// teacher's captured picture.
void VideoPlayerView::createCorePlayer(const QString &name)
{
    AVPlayerBaseView::createCorePlayer(name);
    if (!appcontext::isLargeClass() || !m_corePlayer
        || !m_corePlayer->isName(QStringLiteral("Zego")))
        return;
    m_corePlayer->enableOutputVideoData(true, MediaPlayer::PixelFormat_BGRA32);
    // The pixels live for the emission only: the frames are taken directly.
    connect(m_corePlayer.get(),
            &MediaPlayer::signal_outputVideoData,
            this,
            &VideoPlayerView::takeFrame,
            Qt::ConnectionType(Qt::UniqueConnection | Qt::DirectConnection));
}

void VideoPlayerView::onVideoDataOutput(const char *data, int width, int height, int format)
{
    takeFrame(data, width, height, format);
}

// The engine's thread: the pixels live for the call only, so they are copied.
// The delivery is posted under the lock, which the view's end waits for.
void VideoPlayerView::takeFrame(const char *data, int width, int height, int format)
{
    Q_UNUSED(format)
    const qint64 bytes = qint64(width) * height * 4;
    if (!data || width <= 0 || height <= 0 || bytes > std::numeric_limits<int>::max())
        return;
    QMutexLocker locker(&m_frameMutex);
    m_framePixels = QByteArray(data, int(bytes));
    m_frameSize = QSize(width, height);
    if (m_frameDeliveryPosted)
        return;
    m_frameDeliveryPosted = true;
    QMetaObject::invokeMethod(this, &VideoPlayerView::deliverFrame, Qt::QueuedConnection);
}

void VideoPlayerView::deliverFrame()
{
    QByteArray pixels;
    QSize size;
    {
        QMutexLocker locker(&m_frameMutex);
        pixels.swap(m_framePixels);
        size = m_frameSize;
        m_frameDeliveryPosted = false;
    }
    if (WindowSnapShotProvider *provider = externalScreenProvider())
        provider->overlayVideoFrameDataReceived(pixels.constData(), size.width(), size.height());
}

void VideoPlayerView::notifyGeometryChanged()
{
    Q_EMIT signal_geometryUpdated(m_fullScreen, geometry());
    if (WindowSnapShotProvider *provider = externalScreenProvider())
        provider->overlayVideoCanvasGeometryChanged(getContentWindowGlobalGeometry());
}

void VideoPlayerView::slot_setVolume(int value)
{
    StateLocalSaver::saveMp4Volume(value);
    AVPlayerBaseView::slot_setVolume(value);
}

void VideoPlayerView::adjustNormalSize()
{
    if (!m_fullScreen)
        AVPlayerBaseView::adjustNormalSize();
}

void VideoPlayerView::showFullScreen(bool on)
{
    if (on != m_fullScreen)
        toggleFullScreen();
}

void VideoPlayerView::updatePlayButton()
{
    updatePlayButtonIcons(kVideoPlayerViewPlayIconPrefix);
}

void VideoPlayerView::enterEvent(QEvent *event)
{
    qCDebug(lcVideoPlayer) << "DragBaseTest::enterEvent";
    AVPlayerBaseView::enterEvent(event);
}

void VideoPlayerView::leaveEvent(QEvent *event)
{
    qCDebug(lcVideoPlayer) << "DragBaseTest::leaveEvent";
    AVPlayerBaseView::leaveEvent(event);
}

void VideoPlayerView::windowStateChanged(Qt::WindowStates windowState)
{
    if (windowState.testFlag(Qt::WindowMinimized) || !isVisible() || !m_controlFrame)
        return;
    m_controlFrame->setAttribute(Qt::WA_Mapped);
    m_controlFrame->repaint();
}

void VideoPlayerView::mouseMoved()
{
    if (m_loaded && m_footerBar && m_footerBar->isHidden())
        m_footerBar->show();
    if (m_headerBar && m_headerBar->isHidden())
        m_headerBar->show();
    m_idleCount = 0;
}

// --- Layers and painting -------------------------------------------------------------

void VideoPlayerView::placeLayers(bool resized)
{
    const QSize inner(width() - 10, height() - 10);
    const QPoint origin = (isWindow() ? pos() : mapToGlobal(QPoint(0, 0))) + QPoint(5, 5);
    if (m_contentWindow) {
        if (!m_contentWindow->isWindow()) {
            if (resized)
                m_contentWindow->setGeometry(QRect(QPoint(5, 5), inner));
            else
                m_contentWindow->move(5, 5);
        } else if (isWindow()) {
            m_contentWindow->setGeometry(QRect(origin, inner));
        } else {
            m_contentWindow->setFixedSize(inner);
            m_contentWindow->move(origin);
        }
    }
    if (m_controlFrame && m_controlFrame->isWindow()) {
        m_controlFrame->move(origin);
        if (resized)
            m_controlFrame->resize(inner);
    }
}

void VideoPlayerView::resizeEvent(QResizeEvent *event)
{
    AVPlayerBaseView::resizeEvent(event);
    placeLayers(true);
    if (m_nameLabel && m_headerBar && m_contentWindow) {
        m_nameLabel->setGeometry(
                20, 0, m_contentWindow->width() - (m_controller ? 120 : 20), m_headerBar->height());
        UiHelper::setElidedTextToLabel(m_nameLabel, m_mediaName, -15);
    }
}

void VideoPlayerView::moveEvent(QMoveEvent *event)
{
    AVPlayerBaseView::moveEvent(event);
    placeLayers(false);
    // A window that left its container is pulled back inside.
    moveTo(isWindow() ? pos() : mapToGlobal(QPoint(0, 0)));
}

void VideoPlayerView::paintEvent(QPaintEvent *event)
{
    if (m_backgroundPatch) {
        QPainter painter(this);
        try {
            m_backgroundPatch->SetImageSize(width(), height());
            m_backgroundPatch->Draw(painter, 0, 0);
        } catch (NinePatchException *error) {
            // Thrown by pointer: the catcher owns it.
            const std::unique_ptr<NinePatchException> owned(error);
            qCWarning(lcVideoPlayer) << "VideoPlayerView::paintEvent:" << error->what();
        }
    }
    AVPlayerBaseView::paintEvent(event);
}

// --- Events of the layers ------------------------------------------------------------

bool VideoPlayerView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((watched == m_innerFrame || watched == m_contentWindow) && type == QEvent::MouseMove)
        mouseMoved();
    if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move
         || type == QEvent::Resize)
        && shownOverThePicture().contains(static_cast<QWidget *>(watched)))
        cutControlFrameToBars();
    if (watched == m_innerFrame) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            raise();
        } else if (type == QEvent::Paint) {
            QPainter painter(m_innerFrame);
            painter.fillRect(m_innerFrame->rect(), QColor(0, 0, 0, 15));
        }
    }
    // The type first: a container being destroyed still sends its hide, and
    // its guarded pointer's downcast of it is then undefined.
    if (type == QEvent::Resize && watched == m_containerFrame) {
        const bool wasFullScreen = m_fullScreen;
        QTimer::singleShot(kContainerSettleMs, this, [this, wasFullScreen] {
            if (wasFullScreen)
                adjustFullScreen();
            else
                adjustNormalSize();
        });
    }
    if (m_controller)
        filterControllerEvent(watched, event);
    return AVPlayerBaseView::eventFilter(watched, event);
}

// Dragging, keys and the slider of the controller's window.
void VideoPlayerView::filterControllerEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_innerFrame) {
        if (type == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_dragging = true;
                const QPoint press = mouse->localPos().toPoint();
                m_pressX = press.x();
                m_pressY = press.y();
            }
        } else if (type == QEvent::MouseButtonRelease) {
            if (m_dragging) {
                m_dragging = false;
                if (m_moved) {
                    m_moved = false;
                    notifyGeometryChanged();
                }
            }
            if (m_controlFrame)
                m_controlFrame->raise();
        } else if (type == QEvent::MouseMove) {
            if (m_dragging && !m_fullScreen) {
                const QPoint global = static_cast<QMouseEvent *>(event)->globalPos();
                moveTo(global - QPoint(m_pressX, m_pressY));
                m_moved = true;
            }
        } else if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier)
                Q_EMIT signal_requestProgress();
            else if (key->key() == Qt::Key_Escape && m_fullScreen)
                toggleFullScreen();
        } else if (type == QEvent::WindowActivate && !m_fullScreen) {
            qCDebug(lcVideoPlayer) << "VideoPlayer::eventFilter: signal_activated";
            Q_EMIT signal_activated();
        }
        return;
    }
    if (watched != m_slider)
        return;
    if (type == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Right || key == Qt::Key_Left) {
            m_idleCount = 0;
            advance(key == Qt::Key_Right ? kVideoPlayerViewAdvanceSeconds
                                         : -kVideoPlayerViewAdvanceSeconds);
        }
    } else if (type == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const int value = m_slider->isSliderDown()
                                      ? m_slider->value()
                                      : AVPlayerControls::sliderValueAt(
                                              m_slider, qRound(mouse->localPos().x()));
            seek(qint64(value));
        }
    } else if (type == QEvent::MouseButtonPress) {
        m_idleCount = 0;
        raise();
    }
}

// --- Full screen ---------------------------------------------------------------------

void VideoPlayerView::timeout()
{
    if (!m_fullScreen) {
        m_idleCount = 0;
        return;
    }
    if (m_playButton && m_playButton->rect().contains(m_playButton->mapFromGlobal(QCursor::pos())))
        return;
    if (m_idleCount < kIdleTicks) {
        ++m_idleCount;
        return;
    }
    if (m_footerBar)
        m_footerBar->hide();
    if (m_headerBar)
        m_headerBar->hide();
    m_idleCount = 0;
}

void VideoPlayerView::toggleFullScreen()
{
    if (!m_containerFrame)
        return;
    qCDebug(lcVideoPlayer).noquote()
            << "VideoPlayerView::toggleFullScreen: " << (m_fullScreen ? "true" : "false");
    if (!m_fullScreen) {
        m_normalPos = pos();
        m_normalSize = size();
        setFullScreenGeometry();
        m_fullScreen = true;
        updateControlButton(m_fullScreenButton,
                            QStringLiteral("icon_lu_video_restore"),
                            QStringLiteral("icon_lu_video_restore_hover"),
                            QString());
        if (m_barTimer && !m_barTimer->isActive())
            m_barTimer->start(kBarTickMs);
    } else {
        const int containerTop = containerGlobalGeometry().top();
        m_normalPos.setY(qMax(m_normalPos.y(), containerTop));
        setMinimumSize(kMinimumSize.width(),
                       int(kMinimumSize.width() / m_aspectWidth * m_aspectHeight));
        resize(m_normalSize);
        move(m_normalPos);
        m_fullScreen = false;
        updateControlButton(m_fullScreenButton,
                            QStringLiteral("icon_lu_video_fullscreen"),
                            QStringLiteral("icon_lu_video_fullscreen_hover"),
                            QString());
        if (m_footerBar)
            m_footerBar->show();
        if (m_headerBar)
            m_headerBar->show();
    }
    notifyGeometryChanged();
    raise();
}

// The picture fills the container's height, or its width when that is too
// narrow, and starts at its left edge, centred from top to bottom.
void VideoPlayerView::setFullScreenGeometry()
{
    qCDebug(lcVideoPlayer) << "VideoPlayerView::setFullScreenGeometry: ";
    const QRect container = containerGlobalGeometry();
    const int cw = container.width();
    const int ch = container.height();
    const int wantedWidth = int(float(ch) * m_aspectWidth / m_aspectHeight);
    int width = wantedWidth;
    int height = ch;
    if (cw < wantedWidth) {
        width = cw;
        height = int(float(cw) * m_aspectHeight * 0.0625F);
    }
    setFixedSize(width, height);
    move(container.x(), container.y() + videoPlayerViewFloorHalf(ch - height));
}

void VideoPlayerView::adjustFullScreen()
{
    if (!m_fullScreen)
        return;
    m_fullScreen = false;
    toggleFullScreen();
    if (m_normalGeometry.isValid()) {
        m_normalPos = m_normalGeometry.topLeft();
        m_normalSize = m_normalGeometry.size();
    }
}

// --- Resizing by the edges -----------------------------------------------------------

void VideoPlayerView::mousePressEvent(QMouseEvent *event)
{
    qCDebug(lcVideoPlayer) << "mousePressEvent";
    AVPlayerBaseView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        testEdge(true);
        m_edgePressed = true;
    }
}

void VideoPlayerView::mouseMoveEvent(QMouseEvent *event)
{
    qCDebug(lcVideoPlayer) << "mouseMoveEvent";
    AVPlayerBaseView::mouseMoveEvent(event);
    if (m_edgePressed && m_edgeFlags != 0)
        changeEdge(event);
    else
        testEdge(false);
}

void VideoPlayerView::mouseReleaseEvent(QMouseEvent *event)
{
    qCDebug(lcVideoPlayer) << "mouseReleaseEvent";
    if (m_controlFrame) {
        m_controlFrame->show();
        m_controlFrame->raise();
    }
    AVPlayerBaseView::mouseReleaseEvent(event);
    if (!m_edgePressed)
        return;
    m_edgePressed = false;
    if (m_edgeFlags != 0)
        testEdge(false);
    notifyGeometryChanged();
}

void VideoPlayerView::testEdge(bool store)
{
    if (m_edgePressed)
        return;
    const QPoint pointer = QCursor::pos();
    const QRect frame = frameGeometry();
    const int dT = qAbs(pointer.y() - frame.top());
    const int dB = qAbs(pointer.y() - frame.bottom());
    const int dL = qAbs(pointer.x() - frame.left());
    const int dR = qAbs(pointer.x() - frame.right());
    const int m = m_edgeMargin;
    int flags = 0;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (dT < m && dL < m) {
        flags = EdgeTop | EdgeLeft;
        shape = Qt::SizeFDiagCursor;
    } else if (dT < m && dR < m) {
        flags = EdgeTop | EdgeRight;
        shape = Qt::SizeBDiagCursor;
    } else if (dT < m) {
        flags = EdgeTop;
        shape = Qt::SizeVerCursor;
    } else if (dB < m && dL < m) {
        flags = EdgeBottom | EdgeLeft;
        shape = Qt::SizeBDiagCursor;
    } else if (dB < m && dR < m) {
        flags = EdgeBottom | EdgeRight;
        shape = Qt::SizeFDiagCursor;
    } else if (dB < m) {
        flags = EdgeBottom;
        shape = Qt::SizeVerCursor;
    } else if (dL < m) {
        flags = EdgeLeft;
        shape = Qt::SizeHorCursor;
    } else if (dR < m) {
        flags = EdgeRight;
        shape = Qt::SizeHorCursor;
    }
    if (store || flags == 0)
        m_edgeFlags = flags;
    setCursor(shape);
}

// The dragged edges follow the pointer with 16:9 kept; a top or left edge
// that would take the window out of its container stays where it is, a
// bottom or right edge stops at the container's.
void VideoPlayerView::changeEdge(QMouseEvent *event)
{
    if (m_edgeFlags == 0)
        return;
    int minX = 0;
    int minY = 0;
    int maxX = kUnboundedEdge;
    int maxY = kUnboundedEdge;
    if (m_containerFrame) {
        // The container's last column and row, as inclusive as the window's
        // right and bottom: a cut edge ends on the container's edge instead
        // of one past it.
        const QRect container = containerGlobalGeometry();
        minX = container.left();
        minY = container.top();
        maxX = container.right();
        maxY = container.bottom();
    }
    const QRect old = frameGeometry();
    qCDebug(lcVideoPlayer) << "setGeometry begin= " << old;
    int L = old.left();
    int T = old.top();
    int R = old.right();
    int B = old.bottom();
    const QPoint pointer = event->globalPos();
    const int px = pointer.x();
    const int py = pointer.y();
    const float aw = m_aspectWidth;
    const float ah = m_aspectHeight;
    const bool atMinHeight = height() == minimumHeight();
    const bool atMaxHeight = height() == maximumHeight();
    const bool atMinWidth = width() == minimumWidth();
    const bool atMaxWidth = width() == maximumWidth();

    if (m_edgeFlags & EdgeTop) {
        int top = py;
        if (atMinHeight)
            top = qMin(py, T);
        if (atMaxHeight)
            top = qMax(py, T);
        T = qMax(top, minY);
        L = R - int(float(B - T) / ah * aw);
        if (L < minX) {
            L = old.left();
            T = old.top();
        }
    } else if (m_edgeFlags & EdgeBottom) {
        int bottom = py;
        if (atMinHeight)
            bottom = qMax(py, B);
        if (atMaxHeight)
            bottom = qMin(py, B);
        B = qMin(bottom, maxY);
        R = L + int(float(B - T) / ah * aw);
        if (R > maxX) {
            R = maxX;
            B = T + int(ah * (float(maxX - L) / aw));
        }
    }
    if (m_edgeFlags & EdgeLeft) {
        int left = px;
        if (atMinWidth)
            left = qMin(px, L);
        if (atMaxWidth)
            left = qMax(px, L);
        L = qMax(left, minX);
        T = B - int(float(R - L) / aw * ah);
        if (T < minY) {
            L = old.left();
            T = old.top();
        }
    } else if (m_edgeFlags & EdgeRight) {
        int right = px;
        if (atMinWidth)
            right = qMax(px, R);
        if (atMaxWidth)
            right = qMin(px, R);
        R = qMin(right, maxX);
        B = T + int(float(R - L) / aw * ah);
        if (B > maxY) {
            B = maxY;
            R = L + int(aw * (float(maxY - T) / ah));
        }
    }
    const QRect changed(QPoint(L, T), QPoint(R, B));
    setGeometry(changed);
    qCDebug(lcVideoPlayer) << "setGeometry end= " << changed;
}
