#include "modules/large_group_class/large_group_class_next_group_button.h"

#include "modules/large_group_class/groupmanager.h"

#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>

Q_LOGGING_CATEGORY(lcNextGroupButton, "classdesk.largegroup.nextgroup")

namespace {

const int kCooldownSeconds = 10;
const int kNextGroupTickMs = 1000;

} // namespace

LargeGroupClassNextGroupButton::LargeGroupClassNextGroupButton(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint)
    , m_button(new QPushButton(QStringLiteral(">>"), this))
    , m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_button->setFlat(true);
    m_button->setStyleSheet(
            QStringLiteral("QPushButton{background-color:rgba(69,73,97,1);border-radius:1px;"
                           "color:#ffffff;font-size:14px;}"
                           "QPushButton:hover{background-color:rgba(59,63,82,1);}"
                           "QPushButton:pressed{background-color:rgba(69,73,97,1);}"
                           "QPushButton:disabled{background-color:rgba(82,128,251,0.5);}"));
    m_button->setFixedSize(size());
    connect(m_button,
            &QPushButton::clicked,
            this,
            &LargeGroupClassNextGroupButton::onButtonClicked);
    connect(GroupManager::instance(),
            &GroupManager::signal_updateNextGroupVisible,
            this,
            &LargeGroupClassNextGroupButton::onUpdateVisible);
    connect(m_timer, &QTimer::timeout, this, &LargeGroupClassNextGroupButton::onTimer);
}

void LargeGroupClassNextGroupButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_button->setFixedSize(size());
}

void LargeGroupClassNextGroupButton::onButtonClicked()
{
    Q_EMIT GroupManager::instance()->signal_onNextGroup();
    m_counter = kCooldownSeconds;
    updateButtonState();
    m_timer->start(kNextGroupTickMs);
}

void LargeGroupClassNextGroupButton::updateButtonState()
{
    if (m_counter <= 0) {
        m_button->setEnabled(true);
        m_button->setText(QStringLiteral(">>"));
    } else {
        m_button->setEnabled(false);
        m_button->setText(QStringLiteral("%1s").arg(m_counter));
    }
}

void LargeGroupClassNextGroupButton::onTimer()
{
    if (m_counter <= 0)
        m_timer->stop();
    else
        --m_counter;
    updateButtonState();
}

void LargeGroupClassNextGroupButton::onUpdateVisible(bool visible)
{
    qCInfo(lcNextGroupButton) << "onUpdateVisible" << visible;
    setVisible(visible);
}
