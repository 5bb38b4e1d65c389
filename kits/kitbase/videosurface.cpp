#include "videosurface.h"

#include <mediacore.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPointer>

#include <memory>

namespace {

// For measuring a picture's way to the screen: with CLASSDESK_PAINTED_TIMES
// naming a file, each painted picture that carries its capture time adds a
// line there: the surface's content, the capture time, the time it was
// painted (MediaCore::monotonicMilliseconds()), the picture's size and the
// surface's.
void notePainted(const QWidget *surface, const QString &content, const QImage &picture)
{
    static QFile *const times = [] {
        const QString path = qEnvironmentVariable("CLASSDESK_PAINTED_TIMES");
        if (path.isEmpty())
            return static_cast<QFile *>(nullptr);
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            qWarning("cannot write the painted times to %s", qPrintable(path));
            return static_cast<QFile *>(nullptr);
        }
        // Never closed: a paint may still come while the process exits.
        return file.release();
    }();
    quint32 captured = 0;
    if (!times || !MediaCore::stampedTime(picture, &captured))
        return;
    times->write(QStringLiteral("%1\t%2\t%3\t%4x%5\t%6x%7\n")
                         .arg(content)
                         .arg(captured)
                         .arg(MediaCore::monotonicMilliseconds())
                         .arg(picture.width())
                         .arg(picture.height())
                         .arg(surface->width())
                         .arg(surface->height())
                         .toUtf8());
}

// The newest picture of each view not yet handed to its thread. A stream
// brings pictures faster than a busy GUI thread may take them: the view
// shows the newest when it comes to it, and one hand-off at most waits.
struct PendingFrame
{
    QPointer<QWidget> view;
    QImage frame;
};
QMutex pendingMutex;
QHash<QWidget *, PendingFrame> pendingFrames;

// The size each view's surface paints at, for the streams' threads.
QMutex shownSizesMutex;
QHash<const QWidget *, QSize> shownSizes;

} // namespace

VideoSurface::VideoSurface(QWidget *view, const QString &content)
    : QWidget(view)
    , m_content(content)
{
    setObjectName(QLatin1String(surfaceName));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(view->rect());
    view->installEventFilter(this);
    hide();
    noteShownSize();
}

VideoSurface::~VideoSurface()
{
    QMutexLocker locker(&shownSizesMutex);
    shownSizes.remove(parentWidget());
}

void VideoSurface::setContent(const QString &content)
{
    // Another stream's pictures are not this one's.
    if (content != m_content) {
        m_picture = QImage();
        hide();
    }
    m_content = content;
}

void VideoSurface::showFrame(const QImage &frame)
{
    m_picture = frame;
    if (m_picture.isNull()) {
        hide();
        return;
    }
    show();
    update();
}

VideoSurface *VideoSurface::of(QWidget *view)
{
    return view ? view->findChild<VideoSurface *>(QLatin1String(surfaceName),
                                                  Qt::FindDirectChildrenOnly)
                : nullptr;
}

bool VideoSurface::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // A style sheet rule that reaches this widget (the client's gives every
    // widget a background) takes the opaque claim away when it polishes
    // it; without the claim each picture repaints every widget under the
    // seat, up to the window.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        setAttribute(Qt::WA_OpaquePaintEvent);
    return handled;
}

bool VideoSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // Told at once, shown or not: a hidden widget hears of its new size
        // only when it shows.
        noteShownSize();
    }
    return QWidget::eventFilter(watched, event);
}

void VideoSurface::paintEvent(QPaintEvent *)
{
    if (!m_picture.isNull())
        paintPicture();
}

void VideoSurface::noteShownSize()
{
    const QSize pixels = parentWidget()->size() * devicePixelRatioF();
    QMutexLocker locker(&shownSizesMutex);
    shownSizes.insert(parentWidget(), pixels);
}

void VideoSurface::paintPicture()
{
    // The whole view is filled and the picture's middle kept, as seats show
    // a camera.
    QPainter painter(this);
    const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                       scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
    notePainted(this, m_content, m_picture);
}

namespace KitBase {

void showFrame(const QPointer<QWidget> &view, const QImage &frame)
{
    QWidget *const key = view.data();
    if (!key)
        return;
    {
        QMutexLocker locker(&pendingMutex);
        auto pending = pendingFrames.find(key);
        // A hand-off to a view that has gone since never ran: its entry
        // says nothing of a new view at the same address.
        const bool handingOff = pending != pendingFrames.end() && pending->view;
        if (!handingOff) {
            // Nor is any other gone view's picture shown: it goes.
            for (auto it = pendingFrames.begin(); it != pendingFrames.end();)
                it = it->view ? std::next(it) : pendingFrames.erase(it);
        }
        pendingFrames.insert(key, {view, frame});
        if (handingOff)
            return;
    }
    // Handed through the application, which lives on the views' thread for
    // the whole run, not through the view: the view may go on its thread
    // meanwhile, and a gone view cannot be asked for its thread.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(application, [view, key] {
        QImage newest;
        {
            QMutexLocker locker(&pendingMutex);
            newest = pendingFrames.take(key).frame;
        }
        if (!view)
            return;
        if (VideoSurface *surface = VideoSurface::of(view.data()))
            surface->showFrame(newest);
    });
}

QSize shownSize(const QPointer<QWidget> &view)
{
    QMutexLocker locker(&shownSizesMutex);
    return shownSizes.value(view.data());
}

void attachSurface(const QPointer<QWidget> &oldView, QWidget *view, const QString &content)
{
    if (oldView && oldView != view) {
        QWidget *old = oldView.data();
        QMetaObject::invokeMethod(old, [old] {
            // At once, so that a new surface on the same view is not taken
            // for this one.
            delete VideoSurface::of(old);
        });
    }
    if (!view)
        return;
    QPointer<QWidget> target = view;
    QMetaObject::invokeMethod(view, [target, content] {
        if (!target)
            return;
        if (VideoSurface *surface = VideoSurface::of(target))
            surface->setContent(content);
        else
            new VideoSurface(target, content);
    });
}

} // namespace KitBase
