#pragma once

#include <QFrame>
#include <QPoint>
#include <QPointer>

class QHBoxLayout;
class QToolButton;

/*
 * The 28-pixel title bar of the schedule page: refresh, minimise, maximise,
 * restore and close buttons that call the page's slots of those names
 * (refreshPage, minimize, slot_max, slot_reset, exitApp), and dragging of the
 * page that puts its top back under the top of the screen's work area when
 * it lands just above it. In lightweight mode there is no maximise and no
 * restore. While maximised the bar does not drag.
 *
 * Made without a parent; the page puts it into its title strip. Mouse
 * presses, moves and releases travel on to the bar's ancestors after the bar
 * has used them. The bar does not own the page. GUI thread.
 */
class DragHeaderBar : public QFrame
{
    Q_OBJECT

public:
    explicit DragHeaderBar(QWidget *target);

    // Hides refresh and closes the row up behind the other buttons.
    void invisibleRefreshBtn();

    bool isMaximised() const { return m_maximised; }

public Q_SLOTS:
    void slot_max();
    void slot_reset();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QToolButton *addButton(const QString &objectName, const QString &toolTipKey, const char *slot);
    // Calls the page's slot of that name.
    void callTarget(const char *slot);

    QPointer<QWidget> m_target;
    QToolButton *m_refreshBtn = nullptr;
    QToolButton *m_minBtn = nullptr;
    // Null in lightweight mode.
    QToolButton *m_maxBtn = nullptr;
    QToolButton *m_resetBtn = nullptr;
    QToolButton *m_closeBtn = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    bool m_pressed = false;
    // The press position in the bar's own coordinates.
    QPoint m_pressPoint;
    bool m_maximised = false;
};
