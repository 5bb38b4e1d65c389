#include "view/setup/commview.h"

#include "setup/setupmanager.h"
#include "view/common/uisettings.h"

#include <QRadioButton>
#include <QVBoxLayout>

CommView::CommView(QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 30);
    layout->setSpacing(0);
    m_autoReward = new QRadioButton(
            UISettings::instance()->getString(QStringLiteral("setup_autoreward")), this);
    m_autoReward->setFixedHeight(30);
    m_autoReward->setObjectName(QStringLiteral("radiocheck"));
    m_autoReward->setAutoExclusive(false);
    connect(m_autoReward, &QRadioButton::toggled, this, &CommView::slot_autorewardClicked);
    layout->addWidget(m_autoReward);
    layout->addStretch();
    connect(SetupManager::instance(),
            &SetupManager::signals_updateAutoRewardUI,
            this,
            &CommView::slot_sendAutoRewardRet);
}

void CommView::showState(bool on)
{
    const QSignalBlocker blocker(m_autoReward);
    m_autoReward->setChecked(on);
}

void CommView::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    const SetupManager *store = SetupManager::instance();
    showState(store->getAutoReward());
    if (store->autoRewardRequestPending)
        m_autoReward->setEnabled(false);
}

void CommView::slot_autorewardClicked(bool checked)
{
    // The control shows the new state once the server has taken it.
    showState(!checked);
    m_autoReward->setEnabled(false);
    SetupManager::instance()->SyncAutoReward(checked);
}

void CommView::slot_sendAutoRewardRet(bool state)
{
    showState(state);
    m_autoReward->setEnabled(true);
}
