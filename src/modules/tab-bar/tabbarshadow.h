#pragma once

#include <QPixmap>
#include <QWidget>

/*
 * The shadows over the tab bar that mark where the list of tabs is cut: one
 * under the add button always, one over the scroll buttons while the tabs
 * do not fit. Takes no clicks. GUI thread.
 */
class TabBarShadow : public QWidget
{
    Q_OBJECT

public:
    explicit TabBarShadow(QWidget *parent);

    void setShowDown(bool show);
    bool showsDown() const { return m_showDown; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_upper;
    QPixmap m_lower;
    bool m_showDown = false;
};
