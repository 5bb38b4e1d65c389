#pragma once

#include <QWidget>

class QLabel;

/*
 * The small class's group badge on a student's board: the group's icon and
 * name, and its reward total beside the rank icon. It follows the group
 * manager and shows itself once the own user has a group. GUI thread.
 */
class SmallClassGroupWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SmallClassGroupWidget(QWidget *parent = nullptr);

public Q_SLOTS:
    // Shows the own user's group; without one nothing changes.
    void slot_updateGroupInfo();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_groupIconLabel = nullptr;
    QLabel *m_groupNameLabel = nullptr;
    QLabel *m_groupRankIconLabel = nullptr;
    QLabel *m_groupNumLabel = nullptr;
};
