#pragma once

#include <QFrame>

class QRadioButton;

// The common page of the settings dialog: the automatic reward when a
// student leaves the stage, which changes only once the server accepts it.
class CommView : public QFrame
{
    Q_OBJECT

public:
    explicit CommView(QWidget *parent = nullptr);

public Q_SLOTS:
    void slot_autorewardClicked(bool checked);
    void slot_sendAutoRewardRet(bool state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showState(bool on);

    QRadioButton *m_autoReward = nullptr;
};
