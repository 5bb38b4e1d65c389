#include "view/sharescreenview/sharescreenbutton.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>

ShareScreenButton::ShareScreenButton(QWidget *parent)
    : QLabel(parent)
    , m_textLabel(new QLabel(this))
    , m_imageLabel(new QLabel(this))
{
    m_textLabel->setObjectName(QStringLiteral("shareScreenButtonText"));
    m_imageLabel->setObjectName(QStringLiteral("shareScreenButtonImage"));
    for (QLabel *label : {m_textLabel, m_imageLabel}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAttribute(Qt::WA_TranslucentBackground);
    }
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_imageLabel);
    layout->addSpacing(8);
    layout->addWidget(m_textLabel);
    layout->addStretch();
}

void ShareScreenButton::setText(const QString &text)
{
    m_text = text;
    m_textLabel->setText(text);
}

void ShareScreenButton::setTextAndImage(const QString &normalImage,
                                        const QString &normalColour,
                                        const QString &hoverImage,
                                        const QString &hoverColour,
                                        const QString &pressedImage,
                                        const QString &pressedColour,
                                        const QString &fourthImage,
                                        const QString &fourthColour)
{
    m_normal = {normalImage, normalColour};
    m_hover = {hoverImage, hoverColour};
    m_pressed = {pressedImage, pressedColour};
    m_fourth = {fourthImage, fourthColour};
    showLook(m_normal);
}

void ShareScreenButton::setImage(const QString &normalImage,
                                 const QString &hoverImage,
                                 const QString &pressedImage,
                                 const QString &fourthImage)
{
    m_normal.image = normalImage;
    m_hover.image = hoverImage;
    m_pressed.image = pressedImage;
    m_fourth.image = fourthImage;
    setImage(normalImage);
}

void ShareScreenButton::setImage(QString image)
{
    m_imageLabel->setPixmap(QPixmap(image));
}

void ShareScreenButton::setTextColor(const QString &colour)
{
    QPalette palette = m_textLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    m_textLabel->setPalette(palette);
}

void ShareScreenButton::setBGStyleSheet(const QString &uncheckedStyle, const QString &checkedStyle)
{
    m_uncheckedStyle = uncheckedStyle;
    m_checkedStyle = checkedStyle;
}

void ShareScreenButton::setChecked(bool checked)
{
    m_checked = checked;
    setStyleSheet(checked ? m_checkedStyle : m_uncheckedStyle);
    showLook(checked ? m_pressed : m_normal);
}

void ShareScreenButton::showLook(const Look &look)
{
    setImage(look.image);
    setTextColor(look.colour);
}

void ShareScreenButton::mousePressEvent(QMouseEvent *event)
{
    showLook(m_pressed);
    QLabel::mousePressEvent(event);
}

void ShareScreenButton::mouseReleaseEvent(QMouseEvent *event)
{
    showLook(m_hover);
    QLabel::mouseReleaseEvent(event);
    Q_EMIT signal_Clicked();
}

void ShareScreenButton::enterEvent(QEvent *event)
{
    showLook(m_hover);
    QLabel::enterEvent(event);
}

void ShareScreenButton::leaveEvent(QEvent *event)
{
    if (!m_checked)
        showLook(m_normal);
    QLabel::leaveEvent(event);
}
