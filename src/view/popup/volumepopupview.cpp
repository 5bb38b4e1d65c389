#include "view/popup/volumepopupview.h"

#include "adapter/streamcontext.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/uisettings.h"
#include "view/popup/anchoredpopup.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

namespace {

constexpr int kLuGapBelowAnchor = 17;

} // namespace

VolumePopupView::VolumePopupView(QWidget *parent)
    : DialogBase(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void VolumePopupView::setup()
{
    AnchoredPopup::makeWindow(this, {}, false);
    setFixedSize(34, 103);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("volumePopupFrame"));
    frame->setGeometry(rect());
    frame->setStyleSheet(UISettings::soleInstance()->getBackground(frame->objectName()));

    m_slider = new QSlider(Qt::Vertical, frame);
    m_slider->setObjectName(QStringLiteral("volumeSlider"));
    m_slider->setFixedHeight(70);
    m_slider->setRange(0, 100);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(2);
    layout->addWidget(m_slider, 0, Qt::AlignCenter);
    connectSlider();
    notifySubWindowCreate();
}

void VolumePopupView::show(const QWidget *anchor)
{
    if (!anchor)
        return;
    takeSystemVolume();
    const int anchorTop = anchor->mapToGlobal(QPoint(0, 0)).y();
    int y = anchorTop - height();
    if (y < 0)
        y = anchorTop + anchor->height();
    UiHelper::moveToGlobal(this, QPoint(AnchoredPopup::centredLeft(anchor, width()), y));
    DialogBase::show();
}

void VolumePopupView::takeSystemVolume()
{
    if (!StreamContext::streamContext || !StreamContext::supportSystemVolume())
        return;
    const int volume = StreamContext::getSystemVolume();
    if (volume >= 0)
        setInitValue(volume);
}

void VolumePopupView::connectSlider()
{
    connect(m_slider, &QSlider::valueChanged, this, &VolumePopupView::valueChanged);
}

void VolumePopupView::setInitValue(int value)
{
    if (!m_slider)
        return;
    disconnect(m_slider, &QSlider::valueChanged, this, &VolumePopupView::valueChanged);
    m_slider->setValue(value);
    connectSlider();
}

int VolumePopupView::value() const
{
    return m_slider ? m_slider->value() : 0;
}

void VolumePopupView::valueChanged(int value)
{
    emit signal_volumeChanged(value);
}

bool VolumePopupView::event(QEvent *event)
{
    if (AnchoredPopup::closeOnDeactivation(this, event))
        return true;
    return DialogBase::event(event);
}

void VolumePopupView::hideEvent(QHideEvent *event)
{
    DialogBase::hideEvent(event);
    emit signal_hide();
}

void LuVolumePopupView::setup()
{
    AnchoredPopup::makeWindow(this, Qt::WindowStaysOnTopHint, false);
    setFixedSize(134, 31);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("luVolumeSlider"));
    m_slider->setFixedSize(116, 12);
    m_slider->setRange(0, 100);
    m_slider->setStyleSheet(QStringLiteral(
            "QSlider::groove:horizontal {background:transparent;width:104px;height:4px;"
            "border-radius:2px;}QSlider::handle:horizontal {width: 12px;height:12px;"
            "margin-top:-4px; margin-bottom:-4px;border-image: "
            "url(':/icon/images/volume_slider_thumb.png');}QSlider::sub-page:horizontal { "
            "background: rgb(82,128,251);height:4px; border-radius: 2px;}"
            "QSlider::add-page:horizontal { background: rgb(54,57,76);height:4px; "
            "border-radius: 2px;}"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(8, 12, 8, 7);
    layout->addWidget(m_slider, 0, Qt::AlignCenter);
    connectSlider();
    notifySubWindowCreate();
}

void LuVolumePopupView::show(const QWidget *anchor)
{
    if (!anchor)
        return;
    takeSystemVolume();
    AnchoredPopup::placeCentredBelow(this, anchor, kLuGapBelowAnchor);
    DialogBase::show();
}

void LuVolumePopupView::paintEvent(QPaintEvent *event)
{
    AnchoredPopup::paintArrowPanel(this);
    VolumePopupView::paintEvent(event);
}
