#include "view/previewframe/previewseatstatusframe.h"

#include "view/common/uisettings.h"
#include "view/previewframe/previewframehandupframe.h"

#include <QLabel>
#include <QPalette>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kSmallIconWidth = 30;
constexpr int kSmallIconHeight = 24;
constexpr int kLargeIconWidth = 60;
constexpr int kLargeIconHeight = 48;
// Panels wider than this grow the icon with them.
constexpr int kIconGrowsFromWidth = 180;
constexpr int kStatusTextPixelSize = 12;
constexpr int kNameTextPixelSize = 16;
constexpr int kGroupStripHeight = 2;

const char kSeatIcon[] = "previewSeatIcon";

} // namespace

PreviewSeatStatusFrame::PreviewSeatStatusFrame(QWidget *parent)
    : QFrame(parent)
{}

void PreviewSeatStatusFrame::setup()
{
    setStyleSheet(QStringLiteral("QFrame{background-color: rgba(0,0,0,2);border:none;}"));
    m_rollCallFrame = new QFrame(this);
    m_rollCallFrame->setStyleSheet(
            QStringLiteral("QFrame{background-color: rgba(0,0,0,0);border:none;}"));
    m_rollCallFrame->resize(size());
    setupPanel();

    m_shareText = new QLabel(m_panel);
    m_shareText->setStyleSheet(QStringLiteral("QLabel{border-image:none;color:white;}"));
    m_shareText->setAlignment(Qt::AlignCenter);
    m_shareText->resize(m_panel->size());
    QFont font = m_shareText->font();
    font.setPixelSize(kStatusTextPixelSize);
    m_shareText->setFont(font);
    QPalette palette = m_shareText->palette();
    palette.setColor(QPalette::All, QPalette::WindowText, Qt::white);
    m_shareText->setPalette(palette);
    m_shareText->setText(uiText("shareScreenTipOnHead"));
    m_shareText->hide();

    m_handUpFrame = new PreviewFrameHandUpFrame(this);
    connect(m_handUpFrame,
            &PreviewFrameHandUpFrame::signal_handUpClicked,
            this,
            &PreviewSeatStatusFrame::signal_handUpClicked);
    m_handUpFrame->resize(size());
    m_handUpFrame->hide();

    m_groupStrip = new QLabel(this);
    m_groupStrip->setFixedHeight(kGroupStripHeight);
    m_groupStrip->resize(width(), kGroupStripHeight);

    setSeatIcon(QLatin1String(kSeatIcon));
}

void PreviewSeatStatusFrame::setupPanel()
{
    m_panel = new QFrame(this);
    m_panel->resize(size());
    m_panel->setStyleSheet(QStringLiteral("background-color:#0F0F14;"));
    m_panel->hide();

    m_icon = new QToolButton(m_panel);
    m_icon->setFixedSize(kSmallIconWidth, kSmallIconHeight);
    m_icon->hide();

    m_text = new QLabel(m_panel);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->hide();

    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addStretch();
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_text, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void GatherSeatStatusFrame::setup()
{
    setStyleSheet(QStringLiteral("QFrame{background-color: rgba(0,0,0,2);border:none;}"));
    setupPanel();
    setSeatIcon(QLatin1String(kSeatIcon));
}

void PreviewSeatStatusFrame::setSeatIcon(const QString &name)
{
    if (name == m_iconName || !m_panel)
        return;
    m_iconName = name;
    if (name.isEmpty()) {
        m_icon->hide();
        return;
    }
    applyIconStyle();
    m_icon->show();
}

void PreviewSeatStatusFrame::applyIconStyle()
{
    m_icon->setStyleSheet(QStringLiteral("QToolButton {image: url(':/bkg/images/preview/%1'); "
                                         "background-color:transparent; border:none;}QToolButton { "
                                         "background-position:center; width: %2px; height:%3px;}")
                                  .arg(m_iconName,
                                       QString::number(m_icon->width()),
                                       QString::number(m_icon->height())));
}

void PreviewSeatStatusFrame::setSeatText(const QString &text, int pixelSize)
{
    if ((text == m_currentText && pixelSize == m_textPixelSize) || !m_panel)
        return;
    m_currentText = text;
    m_textPixelSize = pixelSize;
    m_text->setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0);font-size:%1px;"
                                         "color:#4F546D;border-image:none;border:none;")
                                  .arg(pixelSize));
    if (text.isEmpty()) {
        m_text->hide();
        return;
    }
    showElidedText();
    m_text->show();
}

void PreviewSeatStatusFrame::showElidedText()
{
    // The font of the style sheet, before the label is shown.
    m_text->ensurePolished();
    m_text->setText(
            m_text->fontMetrics().elidedText(m_currentText, Qt::ElideRight, m_panel->width()));
    m_text->adjustSize();
}

void PreviewSeatStatusFrame::showSeat(bool show)
{
    if (!m_panel)
        return;
    if (!show && !m_panel->isHidden()) {
        if (m_shareText)
            m_shareText->hide();
        m_icon->hide();
        m_text->hide();
        // So that the next icon and text apply even when they are the same.
        m_textPixelSize = 0;
        m_currentText.clear();
        m_iconName.clear();
    }
    m_panel->setVisible(show);
}

void PreviewSeatStatusFrame::updateCameraStatus(StreamDeviceStatus status, const QString &name)
{
    QString icon;
    QString text;
    int pixelSize = kStatusTextPixelSize;
    switch (status) {
    case StreamDeviceStatus_Muted:
        text = name;
        pixelSize = kNameTextPixelSize;
        break;
    case StreamDeviceStatus_NoDevice:
        icon = QStringLiteral("cameraNotFoundIcon");
        text = uiText("noAvailableCamera");
        break;
    case StreamDeviceStatus_NotAuthorized:
        icon = QStringLiteral("cameraUnauthorizedIcon");
        text = uiText("unauthorizedCamera");
        break;
    case StreamDeviceStatus_Background:
        icon = QStringLiteral("appBackgroundIcon");
        text = uiText("backgroundRunning");
        break;
    default:
        break;
    }
    setSeatIcon(icon);
    setSeatText(text, pixelSize);
}

void PreviewSeatStatusFrame::updateUserStatus(bool teacher, int code)
{
    QString icon;
    QString text;
    switch (code) {
    case UserStatus_EmptySeat:
        icon = QLatin1String(kSeatIcon);
        break;
    case UserStatus_Left:
        icon = QStringLiteral("userLeaveIcon");
        text = uiText(teacher ? "teacherLeaveClassroom" : "studentLeaveClassroom");
        break;
    case UserStatus_OnPodium:
        icon = QStringLiteral("seatUpPlatformIcon");
        text = uiText(teacher ? "seatUpPlatformTeacherText" : "seatUpPlatformText");
        break;
    default:
        break;
    }
    m_userStatus = code;
    setSeatIcon(icon);
    setSeatText(text, kStatusTextPixelSize);
}

void PreviewSeatStatusFrame::showRandomRollCallStyle(bool on)
{
    if (!m_rollCallFrame)
        return;
    if (on) {
        m_rollCallFrame->setStyleSheet(QStringLiteral(
                "QFrame{background-color: rgba(0,0,0,0);border:2px solid #FD9F22; }"));
        m_rollCallFrame->raise();
    } else {
        m_rollCallFrame->setStyleSheet(
                QStringLiteral("QFrame{background-color: rgba(0,0,0,0);border:none;}"));
    }
}

void PreviewSeatStatusFrame::updateGroupColor(const QString &colour)
{
    if (!m_groupStrip)
        return;
    m_groupStrip->setStyleSheet(QStringLiteral("background-color:%1;").arg(colour));
    m_groupStrip->show();
}

QSize PreviewSeatStatusFrame::iconSizeFor(int panelWidth)
{
    if (panelWidth <= kIconGrowsFromWidth)
        return QSize(kSmallIconWidth, kSmallIconHeight);
    const double scale = double(panelWidth) / kIconGrowsFromWidth;
    const int width = int(std::floor(kSmallIconWidth * scale));
    if (width > kLargeIconWidth)
        return QSize(kLargeIconWidth, kLargeIconHeight);
    return QSize(width, int(std::floor(kSmallIconHeight * scale)));
}

void PreviewSeatStatusFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    slot_resizeView();
}

void PreviewSeatStatusFrame::slot_resizeView()
{
    if (m_rollCallFrame)
        m_rollCallFrame->resize(size());
    if (!m_panel)
        return;
    m_panel->resize(size());
    const QSize iconSize = iconSizeFor(m_panel->width());
    // Both sides must change: a step of one side alone keeps the icon.
    if (iconSize.width() != m_icon->width() && iconSize.height() != m_icon->height()) {
        m_icon->setFixedSize(iconSize);
        if (!m_iconName.isEmpty())
            applyIconStyle();
    }
    if (!m_text->isHidden())
        showElidedText();
    if (m_shareText)
        m_shareText->resize(m_panel->size());
    if (m_groupStrip)
        m_groupStrip->resize(width(), m_groupStrip->height());
}
