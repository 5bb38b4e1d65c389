#include "iconpushbutton.h"

#include <QHBoxLayout>
#include <QLabel>

IconPushButton::IconPushButton(QWidget *parent)
    : QPushButton(parent)
{}

void IconPushButton::setIconRcPath(const QString &normal, const QString &hover)
{
    m_normalIcon = normal;
    m_hoverIcon = hover;
}

void IconPushButton::setIconSize(int width, int height)
{
    m_iconSize = QSize(width, height);
}

void IconPushButton::setTextWithSize(const QString &text, int pixelSize)
{
    m_text = text;
    m_textPixelSize = pixelSize;
}

void IconPushButton::setShowIconOnRight()
{
    m_iconOnRight = true;
}

void IconPushButton::setUp()
{
    if (m_iconLabel) {
        // Built already: the settings changed since take effect.
        m_iconLabel->setFixedSize(m_iconSize);
        updateText(m_text);
        showIcon(m_normalIcon);
        return;
    }
    m_iconLabel = new QLabel(this);
    m_iconLabel->setFixedSize(m_iconSize);
    m_iconLabel->setScaledContents(true);
    m_iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_textLabel = new QLabel(m_text, this);
    m_textLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_textLabel->setStyleSheet(
            QStringLiteral("background: transparent; font-size: %1px;").arg(m_textPixelSize));
    showIcon(m_normalIcon);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(m_iconOnRight ? m_textLabel : m_iconLabel);
    row->addWidget(m_iconOnRight ? m_iconLabel : m_textLabel);
    row->addStretch(1);
}

void IconPushButton::updateText(const QString &text)
{
    m_text = text;
    if (m_textLabel)
        m_textLabel->setText(text);
}

QString IconPushButton::labelText() const
{
    return m_textLabel ? m_textLabel->text() : m_text;
}

void IconPushButton::enterEvent(QEvent *event)
{
    QPushButton::enterEvent(event);
    showIcon(m_hoverIcon.isEmpty() ? m_normalIcon : m_hoverIcon);
}

void IconPushButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    showIcon(m_normalIcon);
}

void IconPushButton::showIcon(const QString &path)
{
    if (m_iconLabel)
        m_iconLabel->setPixmap(QPixmap(path));
}
