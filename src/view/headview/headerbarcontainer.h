#pragma once

#include <QWidget>

/*
 * The title strip on top of the schedule page that holds its DragHeaderBar.
 * It is all but invisible (white at alpha 1, so that it still takes mouse
 * presses), and hands every press it gets to the page beneath as a click at
 * the same place, so the page's own top strip stays usable. GUI thread.
 */
class HeaderbarContainer : public QWidget
{
    Q_OBJECT

public:
    explicit HeaderbarContainer(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
