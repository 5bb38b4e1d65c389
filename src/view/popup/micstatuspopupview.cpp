#include "view/popup/micstatuspopupview.h"

#include "utils/viewutility/translucency.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/uisettings.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kMicStatusPopupViewGapBelowAnchor = 2;
constexpr int kMicStatusPopupViewTextPadding = 8;

QString statusKey(StreamDeviceStatus status)
{
    switch (status) {
    case StreamDeviceStatus_Muted:
        return QStringLiteral("mic_closed");
    case StreamDeviceStatus_NoDevice:
        return QStringLiteral("mic_notfound");
    case StreamDeviceStatus_Failed:
        return QStringLiteral("mic_error");
    case StreamDeviceStatus_NotAuthorized:
        return QStringLiteral("mic_unauthorized");
    default:
        return QString();
    }
}

} // namespace

MicStatusPopupView::MicStatusPopupView(QWidget *parent)
    : QDialog(parent)
{}

void MicStatusPopupView::setup()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    translucency::makeTranslucent(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(80, 22);
    setStyleSheet(QStringLiteral("background: transparent;"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *frame = new QFrame(this);
    frame->setStyleSheet(
            QStringLiteral("QFrame {background: rgba(255, 255, 255, 200); border-radius: 3px;}"));
    layout->addWidget(frame);

    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    m_label = new QLabel(frame);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setStyleSheet(QStringLiteral(
            "QLabel {background: transparent; color: rgb(50, 50, 50); font-size: 12px;}"));
    frameLayout->addWidget(m_label, 0, Qt::AlignCenter);
}

void MicStatusPopupView::setStatus(StreamDeviceStatus status)
{
    if (!m_label)
        return;
    const QString key = statusKey(status);
    const QString text = key.isEmpty() ? QString() : UISettings::soleInstance()->getString(key);
    m_label->ensurePolished();
    setFixedWidth(m_label->fontMetrics().horizontalAdvance(text) + kMicStatusPopupViewTextPadding);
    m_label->setText(text);
    if (m_anchor)
        updatePosition();
}

QString MicStatusPopupView::text() const
{
    return m_label ? m_label->text() : QString();
}

void MicStatusPopupView::show(const QWidget *anchor)
{
    if (!anchor)
        return;
    m_anchor = anchor;
    updatePosition();
    QDialog::show();
}

void MicStatusPopupView::updatePosition()
{
    const QPoint anchorTopLeft = m_anchor->mapToGlobal(QPoint(0, 0));
    const int anchorWidth = m_anchor->width();
    const int tipWidth = width();
    const int y = anchorTopLeft.y() + m_anchor->height() + kMicStatusPopupViewGapBelowAnchor;
    int x = anchorTopLeft.x() - ((tipWidth - anchorWidth) >> 1);
    const QWidget *owner = parentWidget();
    if (x < 0)
        x = anchorTopLeft.x();
    else if (owner && x + tipWidth > owner->x() + owner->width())
        x = anchorTopLeft.x() - tipWidth + anchorWidth;
    UiHelper::moveToGlobal(this, QPoint(x, y));
}

bool MicStatusPopupView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        close();
        return true;
    }
    return QDialog::event(event);
}

void MicStatusPopupView::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    m_anchor = nullptr;
    Q_EMIT signal_hide();
}
