#pragma once

#include "view/common/framebaseex.h"

class QPushButton;
class QTimer;

/*
 * The reward-all pop-up: a prompt and six round amount buttons with which the
 * teacher gives every joined student the same number of stars. An amount
 * click, a loss of activation or closeWnd() closes it 300 ms later; an award
 * within a second of the last accepted one through the same pop-up is
 * refused with a toast. The opener builds it once (setupView), then moves and
 * shows it. GUI thread.
 */
class RewardPopViewRight : public FrameBaseEx
{
    Q_OBJECT

public:
    explicit RewardPopViewRight(QWidget *parent);

    // Builds the prompt and the amount buttons; once, after construction.
    void setupView();
    // Closes a shown pop-up 300 ms later; nothing when it is not shown.
    void closeWnd();
    // Whether the pop-up counts as shown (a close is not pending).
    bool wndStatus() const { return m_shown; }
    // Rewards every joined student but the own user with count stars.
    void AwardClass(int count);
    // Whether an award now would be refused as too frequent.
    bool isCoolingDown() const { return m_cooldownTimerId != 0; }

Q_SIGNALS:
    void signal_closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void rewardAll();

private:
    QPushButton *createButton(QWidget *parent, const QString &text);
    void closeLater();

    bool m_shown = false;
    int m_cooldownTimerId = 0;
    QTimer *m_closeTimer = nullptr;
};
