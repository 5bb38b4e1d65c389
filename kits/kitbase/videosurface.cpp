#include "videosurface.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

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
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void VideoSurface::paintEvent(QPaintEvent *)
{
    if (!m_picture.isNull())
        paintPicture();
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
}

namespace KitBase {

void showFrame(const QPointer<QWidget> &view, const QImage &frame)
{
    if (!view)
        return;
    QPointer<QWidget> target = view;
    QMetaObject::invokeMethod(view.data(), [target, frame] {
        if (VideoSurface *surface = target ? VideoSurface::of(target) : nullptr)
            surface->showFrame(frame);
    });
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
