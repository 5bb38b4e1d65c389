#pragma once

#include <QSharedPointer>
#include <QWidget>

class QImage;
class TNinePatch;

// A student's reward count on a small badge.
class ClassRewardStatusView : public QWidget
{
    Q_OBJECT

public:
    explicit ClassRewardStatusView(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // Repaints only for a new count.
    void setRewardCount(int count);
    int rewardCount() const { return m_rewardCount; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSharedPointer<QImage> m_background;
    QSharedPointer<TNinePatch> m_ninePatch;
    int m_rewardCount = 0;
};
