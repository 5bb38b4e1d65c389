#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QVector>

class QWidget;

/*
 * Keeps a translucent top-level window (a tool bar floating over the class
 * room) to what it shows: its shape (QWidget::setMask) is the area of its
 * shown parts, so that the window neither draws nor takes clicks anywhere
 * else and the mouse reaches the room beneath. Without a compositing manager
 * (plain window managers, Xvfb) the clear parts would otherwise show black.
 * With one, an input shape alone would do, but window managers that put the
 * window in a frame of their own (openbox with a separate compositor) hand
 * the frame the window's shape and not its input shape: the shape serves
 * both. The parts are the window's direct children unless named. Owned by
 * the window; GUI thread.
 */
class WindowShape : public QObject
{
    Q_OBJECT

public:
    // The shape of window follows parts (widgets inside it), or its direct
    // children when parts is empty; a second call replaces the parts.
    static WindowShape *follow(QWidget *window, const QList<QWidget *> &parts = {});
    static WindowShape *of(const QWidget *window);

    // Parts drawn as rounded boxes: their corners are cut to that radius,
    // the right-hand ones only for a bar against the left edge of its room.
    enum class Corners { All, Right };
    void roundCorners(int radius, Corners corners);

    // The area the parts cover now, in the window's coordinates.
    QRegion shownArea() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowShape(QWidget *window);

    void setParts(const QList<QWidget *> &parts);
    void update();

    QWidget *m_window;
    QList<QPointer<QWidget>> m_parts;
    bool m_followChildren = true;
    int m_cornerRadius = 0;
    Corners m_corners = Corners::All;
};

namespace windowshape {

// The area of widget's direct children that are shown and not windows of
// their own, in widget's coordinates.
QRegion shownChildren(const QWidget *widget);
QVector<QRect> shownChildBoxes(const QWidget *widget);
// The rectangle with its corners cut round to radius.
QRegion roundedBox(const QRect &box, int radius, bool leftCorners = true);

} // namespace windowshape
