#include "translucency.h"

#include <QBitmap>
#include <QElapsedTimer>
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
        m_pending.setSingleShot(true);
        connect(&m_pending, &QTimer::timeout, this, &DrawnShape::follow);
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
            followWithin(0);
            break;
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            // The layout is done after the event reached the window.
            followWithin(0);
            break;
        case QEvent::UpdateRequest:
            // Something in the window is drawn anew (a text, a picture, a
            // part shown or hidden), which may change what it covers. A
            // window that draws all the time (a clock, a picture that
            // moves) is measured a few times a second only.
            followWithin(m_sinceFollowed.isValid()
                                 ? qMax<qint64>(0, kContentPauseMs - m_sinceFollowed.elapsed())
                                 : 0);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr qint64 kContentPauseMs = 100;

    void followWithin(qint64 ms)
    {
        if (m_pending.isActive() && m_pending.remainingTime() <= ms)
            return;
        m_pending.start(int(ms));
    }

    void follow()
    {
        if (!m_window->isVisible())
            return;
        m_sinceFollowed.start();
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
        // What a mask leaves out is not painted either (updates are clipped
        // to it): a part the shape grows by is drawn now.
        const QRegion grown = m_window->mask().isEmpty() ? QRegion() : drawn - m_window->mask();
        m_shape = drawn;
        m_window->setMask(m_shape);
        if (!grown.isEmpty())
            m_window->update(grown);
    }

    QWidget *const m_window;
    QRegion m_shape;
    QTimer m_pending;
    QElapsedTimer m_sinceFollowed;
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
    // As a compositor would show it: a translucent window paints no
    // background of its own (nor the one a style sheet gives it, as the
    // application's does every dialog), and the shape it has now must not
    // clip what it draws beyond it, or a shape could only ever shrink.
    const bool hadNoBackground = widget->testAttribute(Qt::WA_NoSystemBackground);
    widget->setAttribute(Qt::WA_NoSystemBackground, true);
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
    widget->setAttribute(Qt::WA_NoSystemBackground, hadNoBackground);
    return QRegion(QBitmap::fromImage(picture.createAlphaMask(Qt::ThresholdAlphaDither)));
}

} // namespace translucency
