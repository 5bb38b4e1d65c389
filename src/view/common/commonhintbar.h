#pragma once

#include <QFrame>
#include <QTimer>

class QLabel;
class QToolButton;

// A short hint in a bar with a close button; it hides itself after a while.
class CommonHintBar : public QFrame
{
    Q_OBJECT

public:
    explicit CommonHintBar(QWidget *parent = nullptr);

    void setTipInfo(const QString &text);
    QString currentTipInfo() const;
    // How long the bar stays once shown (2000 ms).
    void setHideDelay(int ms) { m_hideTimer.setInterval(ms); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_label;
    QToolButton *m_closeButton;
    QTimer m_hideTimer;
};
