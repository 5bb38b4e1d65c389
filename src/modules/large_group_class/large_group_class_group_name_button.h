#pragma once

#include <QWidget>

class QLabel;

// The current group's name with a flag, over the board's content; hidden
// while the name is empty.
class LargeGroupClassGroupNameButton : public QWidget
{
    Q_OBJECT

public:
    explicit LargeGroupClassGroupNameButton(QWidget *parent);

    void setVisible(bool visible) override;
    QString groupName() const;

public Q_SLOTS:
    void setGroupName(const QString &groupName);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_iconLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
};
