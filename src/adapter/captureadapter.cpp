#include "captureadapter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <iterator>

Q_LOGGING_CATEGORY(lcCapture, "classdesk.stream.capture")

const QString g_CaptureErrors[5] = {
        QStringLiteral("Unknown"),
        QStringLiteral("CaptureErrorUnexpected"),
        QStringLiteral("CaptureErrorTargetUnspecified"),
        QStringLiteral("CaptureErrorTargetInvalid"),
        QStringLiteral("CaptureErrorCaptureFunctionFailed"),
};

QString captureErrorName(int errorCode)
{
    constexpr int kNamedCodes = std::size(g_CaptureErrors);
    return g_CaptureErrors[errorCode > 0 && errorCode < kNamedCodes ? errorCode : 0];
}

namespace {

// A live frame is replaced by any other frame, null included; in place of no
// frame only a frame is stored. True when the reference changed.
bool replaceFrame(QPointer<QFrame> &stored, QFrame *frame)
{
    if (stored ? frame == stored : !frame)
        return false;
    stored = frame;
    return true;
}

void setPaintOnScreen(QWidget *widget, bool paintOnScreen)
{
    if (widget)
        widget->setAttribute(Qt::WA_PaintOnScreen, paintOnScreen);
}

// How often a copy of a seat's picture follows it: a moving picture to the
// eye, at little cost for a frame of a dialog's size.
constexpr int kPreviewCopyIntervalMs = 66;

/*
 * A copy of what a seat's frame shows, drawn over another frame (a device
 * test's) and following the seat a few times a second: the seat keeps the
 * kit's view, which draws a camera into one view only. The copy fills its
 * frame and keeps the picture's middle, as seats show a camera.
 */
class PreviewCopy : public QWidget
{
public:
    PreviewCopy(QFrame *frame, std::function<QWidget *()> seat)
        : QWidget(frame)
        , m_seat(std::move(seat))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(frame->rect());
        frame->installEventFilter(this);
        connect(&m_follow, &QTimer::timeout, this, &PreviewCopy::copySeat);
        m_follow.start(kPreviewCopyIntervalMs);
        copySeat();
        show();
        raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        if (m_picture.isNull())
            return;
        QPainter painter(this);
        const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(
                QRect(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                      scaled),
                m_picture);
    }

private:
    void copySeat()
    {
        QWidget *seat = m_seat();
        if (!seat || seat->size().isEmpty())
            return;
        m_picture = seat->grab();
        update();
    }

    std::function<QWidget *()> m_seat;
    QPixmap m_picture;
    QTimer m_follow;
};

} // namespace

ICameraCapture::~ICameraCapture()
{
    delete m_previewCopy.data();
}

CaptureAdapter::CaptureAdapter() = default;
CaptureAdapter::~CaptureAdapter() = default;

void CaptureAdapter::setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId)
{
    m_videoDeviceId = videoDeviceId;
    m_audioDeviceId = audioDeviceId;
}

void CaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    m_bitrate = bitrate;
    m_fps = fps;
}

void CaptureAdapter::setEncodedResolution(const QSize &resolution)
{
    m_encodedResolution = resolution;
}

void CaptureAdapter::enablePreview(bool enable)
{
    m_previewEnabled = enable;
}

void CaptureAdapter::enableVideo(bool enable)
{
    m_videoEnabled = enable;
}

void CaptureAdapter::enableAudio(bool enable)
{
    m_audioEnabled = enable;
}

void CaptureAdapter::reset()
{
    if (!isStoped())
        return;
    m_videoDeviceId.clear();
    m_audioDeviceId.clear();
    m_videoEnabled = true;
    m_audioEnabled = true;
    m_previewEnabled = true;
    m_encodedResolution = QSize(0, 0);
    m_bitrate = 0;
    m_fps = 0;
    clearPublishUrl();
}

void ICameraCapture::setCaptureResolution(const QSize &resolution)
{
    m_captureResolution = resolution;
}

void ICameraCapture::setPreviewFrame(QFrame *frame)
{
    replaceFrame(m_previewFrame, frame);
}

bool ICameraCapture::replacePreviewFrame(QFrame *frame, QObject *filter)
{
    if (m_testPreviewFrame && frame != m_testPreviewFrame) {
        m_savedPreviewFrame = frame;
        return false;
    }
    if (frame == m_previewFrame)
        return false;
    if (m_previewFrame)
        m_previewFrame->removeEventFilter(filter);
    m_previewFrame = frame;
    return true;
}

void ICameraCapture::setTestPreviewFrame(QFrame *frame)
{
    qCInfo(lcCapture) << "ICameraCapture::setTestPreviewFrame:" << frame;
    delete m_previewCopy.data();
    if (frame && m_previewFrame && !m_showingTestFrame) {
        m_previewCopy = new PreviewCopy(frame, [this]() -> QWidget * { return m_previewFrame; });
        return;
    }
    // A test frame deleted while shown still has to give the preview back.
    const bool testFrameGone = !frame && m_showingTestFrame && !m_testPreviewFrame;
    if (!replaceFrame(m_testPreviewFrame, frame) && !testFrameGone) {
        qCInfo(lcCapture) << "ICameraCapture::setTestPreviewFrame:already set,or frame is null";
        return;
    }
    m_showingTestFrame = m_testPreviewFrame;
    if (m_showingTestFrame) {
        m_savedPreviewFrame = m_previewFrame;
        setPreviewFrame(m_testPreviewFrame);
    } else {
        setPreviewFrame(m_savedPreviewFrame);
    }
}

void ICameraCapture::releasePreviewFrames()
{
    delete m_previewCopy.data();
    m_previewFrame.clear();
    m_testPreviewFrame.clear();
    m_savedPreviewFrame.clear();
    m_showingTestFrame = false;
    m_captureResolution = QSize(0, 0);
}

void ICameraCapture::updatePaintAttribute(bool paintOnScreen)
{
    m_paintOnScreen = paintOnScreen;
    setPaintOnScreen(m_previewFrame, paintOnScreen);
}

void IScreenCapture::resetCaptureContent()
{
    m_captureContent = _CaptureContent();
}

void IScreenCapture::setExternalScreenProvider(WindowSnapShotProvider *provider)
{
    m_externalScreenProvider = provider;
}

void IScreenCapture::EnumScreenShareCaptureSourceInfoList(QVector<ScreenShareCaptureSourceInfo> &,
                                                          QVector<ScreenShareCaptureSourceInfo> &)
{}

void IScreenCapture::SetScreenCaptureTarget(ScreenShareCaptureSourceType, const QString &, QRect) {}

void IScreenCapture::AddExculudeShareWindow(const QVector<unsigned long long> &) {}

void IScreenCapture::AddExculudeShareWindow(unsigned long long) {}

void IScreenCapture::RemoveExcludedShareWindow(unsigned long long) {}

void IScreenCapture::RemoveAllExcludedShareWindow() {}

void IScreenCapture::AddIncludedShareWindow(const QVector<unsigned long long> &) {}

void IScreenCapture::AddIncludedShareWindow(unsigned long long) {}

void IScreenCapture::RemoveIncludedShareWindow(unsigned long long) {}

void IScreenCapture::RemoveAllIncludedShareWindow() {}

void IScreenCapture::setWindowScreenProvider(WindowSnapShotProvider *provider)
{
    m_windowScreenProvider = provider;
}

QImage IScreenCapture::takeScreenSnapshot() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QPoint &position = m_captureContent.screenPos;
    const QSize &size = m_captureContent.screenSize;
    return screen->grabWindow(0, position.x(), position.y(), size.width(), size.height()).toImage();
}

PlayerAdapter::PlayerAdapter() = default;
PlayerAdapter::~PlayerAdapter() = default;

void PlayerAdapter::controlPlay(StreamType mask)
{
    m_playControlMask = mask;
}

void PlayerAdapter::updatePaintAttribute(bool paintOnScreen)
{
    setPaintOnScreen(m_videoFrame, paintOnScreen);
}

void PlayerAdapter::evaluatePlayingStream(bool &playAudio, bool &playVideo) const
{
    if (m_playControlMask == StreamType_None) {
        playAudio = playVideo = true;
        return;
    }
    const int playing = m_playControlMask & m_streamType;
    playAudio = playing & StreamType_Audio;
    playVideo = playing & (StreamType_Video | StreamType_Screen);
}
