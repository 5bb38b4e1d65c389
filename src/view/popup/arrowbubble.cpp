#include "view/popup/arrowbubble.h"

#include "view/common/ninepatch.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QTimerEvent>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcArrowBubble, "classdesk.popup")

const QString kArrowRightImage = QStringLiteral(":/bkg/images/mic_mute_popup_r.9.png");
const QString kArrowLeftImage = QStringLiteral(":/bkg/images/mic_mute_popup_l.9.png");
// The arrow's offset from the bubble's end.
constexpr int kArrowOffset = 23;

} // namespace

ArrowBubbleDialog::ArrowBubbleDialog(QWidget *parent)
    : QDialog(parent)
{
    loadBackground(kArrowRightImage);
}

ArrowBubbleDialog::~ArrowBubbleDialog() = default;

void ArrowBubbleDialog::loadBackground(const QString &path)
{
    m_image = QImage(path);
    m_patch = std::make_unique<TNinePatch>(m_image);
}

void ArrowBubbleDialog::show(QPoint pos)
{
    move(pos + QPoint(7, 7));
    raise();
}

void ArrowBubbleDialog::showAbove(const QWidget *control, int overlap)
{
    const QPoint controlTopLeft = control->mapToGlobal(QPoint(0, 0));
    int x = controlTopLeft.x() + control->width() / 2 - width();
    if (x <= -kArrowOffset - 1) {
        if (!m_arrowOnLeft) {
            m_arrowOnLeft = true;
            loadBackground(kArrowLeftImage);
        }
        x = controlTopLeft.x();
    }
    move(x + kArrowOffset, controlTopLeft.y() - height() + overlap);
    QDialog::show();
    raise();
}

void ArrowBubbleDialog::restartHideTimer(int milliseconds)
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = startTimer(milliseconds);
}

void ArrowBubbleDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    killTimer(m_timerId);
    m_timerId = 0;
    hide();
}

void ArrowBubbleDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    try {
        m_patch->SetImageSize(width(), height());
        m_patch->Draw(painter, 0, 0);
    } catch (NinePatchException *error) {
        // Thrown by pointer: the catcher owns it.
        const std::unique_ptr<NinePatchException> owned(error);
        qCWarning(lcArrowBubble).noquote()
                << metaObject()->className() << "cannot paint its bubble:" << error->what();
    }
}
