#include "translucency.h"

#include <QBitmap>
#include <QEvent>
#include <QImage>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QX11Info>

Q_LOGGING_CATEGORY(lcTranslucency, "classdesk.utils.translucency")

namespace {

// Keeps an opaque window cut to what it draws. Owned by the window.
class DrawnShape : public QObject
{
public:
    explicit DrawnShape(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QLatin1String(objectNameOfAll));
        window->installEventFilter(this);
    }

    static constexpr const char *objectNameOfAll = "translucency-drawn-shape";

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // Before the window is mapped: it never shows its clear pixels.
            follow();
            followLater();
            break;
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            // The layout is done after the event reached the window.
            followLater();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void followLater()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            follow();
        });
    }

    void follow()
    {
        if (!m_window->isVisible())
            return;
        // A window that shapes itself knows its shape better.
        if (!m_window->mask().isEmpty() && m_window->mask() != m_shape)
            return;
        const QRegion drawn = translucency::drawnArea(m_window);
        // Nothing drawn yet (a picture still to come) is no shape either.
        if (drawn.isEmpty() || drawn == QRegion(m_window->rect())) {
            m_shape = QRegion();
            m_window->clearMask();
            return;
        }
        m_shape = drawn;
        m_window->setMask(m_shape);
    }

    QWidget *const m_window;
    QRegion m_shape;
    bool m_pending = false;
};

} // namespace

namespace translucency {

bool compositorRunning()
{
    return !QX11Info::isPlatformX11() || QX11Info::isCompositingManagerRunning();
}

void makeTranslucent(QWidget *window, Fallback fallback)
{
    const bool translucent = compositorRunning();
    if (window->testAttribute(Qt::WA_WState_Created)
        && window->testAttribute(Qt::WA_TranslucentBackground) != translucent)
        qCWarning(lcTranslucency) << "translucency of" << window
                                  << "changed after its window was made";
    window->setAttribute(Qt::WA_TranslucentBackground, translucent);
    // An opaque window fills what it leaves clear with its own background.
    window->setAttribute(Qt::WA_NoSystemBackground, translucent);
    if (!translucent && fallback == Fallback::DrawnShape
        && !window->findChild<QObject *>(QLatin1String(DrawnShape::objectNameOfAll),
                                         Qt::FindDirectChildrenOnly))
        new DrawnShape(window);
}

QRegion nothingShown()
{
    return QRegion(-1, -1, 1, 1);
}

QRegion drawnArea(QWidget *widget)
{
    QImage picture(widget->size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return QRegion();
    picture.fill(Qt::transparent);
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return QRegion(QBitmap::fromImage(picture.createAlphaMask(Qt::ThresholdAlphaDither)));
}

} // namespace translucency
