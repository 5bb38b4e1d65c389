#pragma once

#include <QFrame>
#include <QPoint>
#include <QPointer>

class QToolButton;

/*
 * The base of the web windows' title bars: refresh, minimise, restore,
 * maximise and close buttons, each made by an overridable factory operation,
 * and free dragging of the parent window. The bar only switches its own
 * buttons and reports the clicks; the window it belongs to maximises,
 * restores and closes itself on the signals. While maximised it does not
 * drag.
 *
 * Derived bars call iniUi() once they are ready. Mouse presses, moves and
 * releases travel on to the bar's ancestors after the bar has used them. The
 * bar does not own the window it moves. GUI thread.
 */
class GlobalDragBar : public QFrame
{
    Q_OBJECT

public:
    explicit GlobalDragBar(QWidget *parent);

    // Makes the buttons (through the factory operations) and their row.
    virtual void iniUi();

    void setClosbtnVisible(bool visible);
    void setMinbtnVisble(bool visible);
    // Maximise shown as asked, restore the other way round.
    void setMaxbtnVisble(bool visible);
    // Restore shown as asked, maximise the other way round.
    void setResetbtnVisble(bool visible);
    void setCanDrag(bool canDrag);

    bool isMaximised() const { return m_maximised; }

public Q_SLOTS:
    virtual void slot_resetClicked(bool checked);
    virtual void slot_maxClicked(bool checked);

Q_SIGNALS:
    void signal_refreshClicked(bool checked);
    void signal_closeClicked(bool checked);
    void signal_minClicked(bool checked);
    void signal_maxClicked(bool checked);
    void signal_resetClicked(bool checked);
    // For derived bars that add a back button.
    void signal_goBack(bool checked);

protected:
    // A 30 x 30 button child of the bar, without focus, with the text of
    // toolTipKey as its tool tip.
    virtual QToolButton *createBtn(const QString &objectName, const QString &toolTipKey);
    virtual void createCloseBtn();
    virtual void createMinBtn();
    virtual void createMaxBtn();
    virtual void createResetBtn();
    virtual void createRefreshBtn();

    // Moves the dragged window to topLeft (global); derived bars may bound it.
    virtual void moveDraggedWindow(QWidget *window, const QPoint &topLeft);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // Null until made.
    QToolButton *m_refreshBtn = nullptr;
    QToolButton *m_minBtn = nullptr;
    QToolButton *m_resetBtn = nullptr;
    QToolButton *m_maxBtn = nullptr;
    QToolButton *m_closeBtn = nullptr;

private:
    QPointer<QWidget> m_target;
    bool m_pressed = false;
    // The bar's global top-left minus the global cursor at the press.
    QPoint m_pressPoint;
    bool m_canDrag = true;
    bool m_maximised = false;
};
