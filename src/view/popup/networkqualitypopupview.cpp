#include "view/popup/networkqualitypopupview.h"

#include "utils/viewutility/uihelper.h"
#include "view/common/uisettings.h"
#include "view/popup/anchoredpopup.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kNetworkQualityPopupViewHeight = 95;
constexpr int kNetworkQualityPopupViewGapBelowAnchor = 17;

// A caption and its value, the value taking the room left.
QLabel *addRow(QVBoxLayout *layout, QWidget *parent, const char *captionKey)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *caption
            = new QLabel(UISettings::soleInstance()->getString(QLatin1String(captionKey)), parent);
    auto *value = new QLabel(parent);
    for (QLabel *label : {caption, value})
        label->setStyleSheet(QStringLiteral("QLabel{color:white;}"));
    row->addWidget(caption);
    row->addWidget(value, 1, Qt::AlignLeft | Qt::AlignTop);
    layout->addLayout(row);
    return value;
}

} // namespace

NetworkQualityPopupView::NetworkQualityPopupView(QWidget *parent)
    : DialogBase(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void NetworkQualityPopupView::setup()
{
    AnchoredPopup::makeWindow(this, {}, true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 13, 12, 8);
    layout->setSpacing(8);
    m_status = addRow(layout, this, "networkStatus");
    m_rtt = addRow(layout, this, "networkRtt");
    m_loss = addRow(layout, this, "lostRate");
    setFixedSize(122, kNetworkQualityPopupViewHeight);
    notifySubWindowCreate();
}

void NetworkQualityPopupView::show(const QWidget *anchor)
{
    if (!anchor)
        return;
    const QPoint anchorTopLeft = anchor->mapToGlobal(QPoint(0, 0));
    UiHelper::moveToGlobal(
            this,
            QPoint(anchorTopLeft.x() - width() / 2,
                   AnchoredPopup::below(anchor, kNetworkQualityPopupViewGapBelowAnchor)));
    DialogBase::show();
}

void NetworkQualityPopupView::setNetStatus(const QString &text, const QString &colour)
{
    if (!m_status)
        return;
    m_status->setStyleSheet(QStringLiteral("color:%1").arg(colour));
    m_status->setText(text);
}

void NetworkQualityPopupView::setNetRtt(int ms)
{
    if (m_rtt)
        m_rtt->setText(QStringLiteral("%1ms").arg(ms));
}

void NetworkQualityPopupView::setLostrate(int percent)
{
    if (m_loss)
        m_loss->setText(QStringLiteral("%1%").arg(percent));
}

void NetworkQualityPopupView::setQuality(const QString &text,
                                         const QString &colour,
                                         int rtt,
                                         int lossRate)
{
    setNetStatus(text, colour);
    setNetRtt(rtt);
    setLostrate(lossRate);
    setFixedSize(layout() ? layout()->sizeHint().width() : width(), kNetworkQualityPopupViewHeight);
}

bool NetworkQualityPopupView::event(QEvent *event)
{
    if (AnchoredPopup::closeOnDeactivation(this, event))
        return true;
    return DialogBase::event(event);
}

void NetworkQualityPopupView::paintEvent(QPaintEvent *event)
{
    AnchoredPopup::paintArrowPanel(this);
    DialogBase::paintEvent(event);
}
