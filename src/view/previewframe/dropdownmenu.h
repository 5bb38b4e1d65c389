#pragma once

#include <QWidget>

class QPainterPath;
class QPushButton;
class QVBoxLayout;

/*
 * A small frameless pop-up: a box with curved corners and a tip that points
 * at the button that opened it. It is a top-level window owned by its parent
 * and placed in global coordinates, below its button or, when the screen has
 * no room below, above it. It hides itself when its window loses activation.
 */
class DropdownMenu : public QWidget
{
    Q_OBJECT

public:
    explicit DropdownMenu(QWidget *parent);

    // Appends an item whose object name and text are text.
    QPushButton *addMenuButton(const QString &text);
    // Centres the menu on anchor, 5 px below it, or 5 px above it when the
    // menu would pass the bottom of the screen's available area. The caller
    // shows the menu.
    void autoResetPosition(QWidget *anchor);
    // Whether the menu lies above its anchor, its tip on the bottom edge.
    bool isArrowAtBottom() const { return m_arrowAtBottom; }

Q_SIGNALS:
    // The menu closed because its window lost activation.
    void signal_close();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The box with its tip, in the menu's coordinates.
    QPainterPath outline() const;
    void updateMask();
    // Keeps the items inside the box, clear of the tip.
    void setArrowAtBottom(bool atBottom);

    const int m_arrowHeight = 8;
    bool m_arrowAtBottom = false;
    QVBoxLayout *m_layout;
};
