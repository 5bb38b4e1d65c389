#include "devicestateview.h"

#include "view/common/uisettings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QString iconStyle(const QString &key)
{
    return QStringLiteral("image: url(':/icon/images/%1');").arg(key);
}

} // namespace

DeviceStateView::DeviceStateView(StreamDeviceType type, QWidget *parent)
    : QPushButton(parent)
    , m_type(type)
{
    setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    setupView();
    setFocusPolicy(Qt::NoFocus);
}

QString DeviceStateView::getDeviceIconKey() const
{
    switch (m_type) {
    case StreamDeviceType_Camera:
        return QStringLiteral("icon_camera");
    case StreamDeviceType_Microphone:
        return QStringLiteral("icon_microphone");
    case StreamDeviceType_Speaker:
        return QStringLiteral("icon_speaker");
    default:
        return QString();
    }
}

QString DeviceStateView::getDeviceHoverIconKey() const
{
    const QString key = getDeviceIconKey();
    return key.isEmpty() ? key : key + QStringLiteral("_hover");
}

QString DeviceStateView::getDeviceNameKey() const
{
    switch (m_type) {
    case StreamDeviceType_Camera:
        return QStringLiteral("camera");
    case StreamDeviceType_Microphone:
        return QStringLiteral("microphone");
    case StreamDeviceType_Speaker:
        return QStringLiteral("speaker");
    default:
        return QString();
    }
}

void DeviceStateView::setupView()
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedWidth(90);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("deviceIconLabel"));
    m_iconLabel->setFixedSize(54, 54);
    m_iconLabel->setStyleSheet(iconStyle(getDeviceIconKey()) + QLatin1Char(' '));
    layout->addWidget(m_iconLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(5);

    m_nameLabel = new QLabel(UISettings::soleInstance()->getString(getDeviceNameKey()), this);
    m_nameLabel->setObjectName(QStringLiteral("deviceNameLabel"));
    m_nameLabel->setFixedHeight(12);
    layout->addWidget(m_nameLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(12);

    m_tabLine = new QLabel(this);
    m_tabLine->setObjectName(QStringLiteral("deviceTabLineLabel"));
    m_tabLine->setStyleSheet(QStringLiteral("background:#5fa2ee;"));
    m_tabLine->setFixedSize(90, 3);
    m_tabLine->hide();
    layout->addWidget(m_tabLine, 0, Qt::AlignHCenter);
    setFixedHeight(86);

    m_stateIcon = new QLabel(this);
    m_stateIcon->setGeometry(49, 21, 36, 36);
    m_stateIcon->hide();
}

void DeviceStateView::showIcon(bool hover)
{
    m_iconLabel->setStyleSheet(iconStyle(hover ? getDeviceHoverIconKey() : getDeviceIconKey()));
}

void DeviceStateView::enterEvent(QEvent *event)
{
    QPushButton::enterEvent(event);
    if (m_selected || !isEnabled())
        return;
    showIcon(true);
    m_nameLabel->setStyleSheet(QStringLiteral("color: #5fa2ee;"));
    if (m_state != DeviceState_Untested)
        updateStateIcon();
}

void DeviceStateView::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    if (m_selected || !isEnabled())
        return;
    showIcon(false);
    m_nameLabel->setStyleSheet(QStringLiteral("color: #8e9caa;"));
    if (m_state != DeviceState_Untested)
        updateStateIcon();
}

void DeviceStateView::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_testFinished = false;
    showIcon(selected);
    m_tabLine->setVisible(selected);
    if (m_state != DeviceState_Untested)
        updateStateIcon();
}

void DeviceStateView::setTestFinished(bool finished)
{
    if (finished == m_testFinished)
        return;
    m_testFinished = finished;
    m_selected = false;
    showIcon(finished);
    m_tabLine->hide();
    updateStateIcon();
}

void DeviceStateView::setState(DeviceState state)
{
    if (state == m_state)
        return;
    m_state = state;
    updateStateIcon();
}

void DeviceStateView::updateStateIcon()
{
    if (m_state != DeviceState_Ok && m_state != DeviceState_Abnormal) {
        m_stateIcon->hide();
        return;
    }
    const bool highlighted = m_selected || m_testFinished;
    const QString picture = m_state == DeviceState_Ok ? QStringLiteral("icon_device_ok")
                                                      : QStringLiteral("icon_device_exception");
    m_stateIcon->setStyleSheet(
            QStringLiteral("image:url(':/icon/images/%1%2.png')")
                    .arg(picture, highlighted ? QStringLiteral("_hover") : QString()));
    m_stateIcon->show();
}
