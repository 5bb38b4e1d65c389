#include "modules/large_group_class/large_group_class_group_name_button.h"

#include "modules/large_group_class/groupmanager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(lcGroupNameButton, "classdesk.largegroup.namebutton")

LargeGroupClassGroupNameButton::LargeGroupClassGroupNameButton(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setPixmap(QPixmap(QStringLiteral(":/icon/images/flag_icon")));
    m_iconLabel->setFixedSize(30, 20);
    layout->addWidget(m_iconLabel);
    layout->addSpacing(2);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setStyleSheet(
            QStringLiteral("QLabel{background-color:transparent;color:#ffffff;font:14px;}"));
    m_nameLabel->setScaledContents(true);
    m_nameLabel->setFixedSize(80, 30);
    layout->addWidget(m_nameLabel);
    setFixedSize(120, 30);
    connect(GroupManager::instance(),
            &GroupManager::signal_onUpdateGroupName,
            this,
            &LargeGroupClassGroupNameButton::setGroupName);
}

QString LargeGroupClassGroupNameButton::groupName() const
{
    return m_nameLabel->text();
}

void LargeGroupClassGroupNameButton::setGroupName(const QString &groupName)
{
    qCInfo(lcGroupNameButton).noquote() << "setGroupName" << groupName;
    m_nameLabel->setText(groupName);
    setVisible(true);
}

void LargeGroupClassGroupNameButton::setVisible(bool visible)
{
    QWidget::setVisible(visible && !m_nameLabel->text().isEmpty());
}

void LargeGroupClassGroupNameButton::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(59, 63, 82));
    painter.drawRoundedRect(rect(), 10, 10);
    painter.end();
    QWidget::paintEvent(event);
}
