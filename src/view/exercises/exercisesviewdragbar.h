#pragma once

#include "view/headview/globaldragbar.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;
class QPushButton;

/*
 * The exercise window's title bar: the page title in the middle, a go-back
 * button on the left (hidden until asked for) and refresh, minimise,
 * maximise or restore and close on the right. Dragging the bar moves the
 * window, kept inside the main window's frame. A click on close disables
 * the close button until the window calls setCloseBtnEnabled(true), so a
 * second click while the close is being confirmed does nothing.
 *
 * The buttons exist from iniUi() on; until then every operation on them
 * does nothing. GUI thread.
 */
class ExercisesViewDragBar : public GlobalDragBar
{
    Q_OBJECT

public:
    explicit ExercisesViewDragBar(QWidget *window);

    void iniUi() override;

    void setTitle(const QString &title);
    void showGoBack();
    void hideGoBack();
    void showRefreshBtn();
    void hideRefreshBtn();
    void showMinBtn(bool show);
    // Restore when maximised, maximise otherwise; the other keeps its state.
    void showMaxResetBtn();
    void hideMaxResetBtn();
    // Show or hide the close button; whether it is usable stays.
    void enableCloseBtn();
    void disableCloseBtn();
    void setCloseBtnEnabled(bool enabled);

    // Where a window of size dragged to target lands: inside the main window
    // (its own rectangle at the origin, ownRect) by the edges of its frame
    // on the screen (frame).
    static QPoint
    boundedTarget(QPoint target, const QSize &size, const QRect &ownRect, const QRect &frame);

public Q_SLOTS:
    void slot_resetClicked(bool checked) override;
    void slot_maxClicked(bool checked) override;
    virtual void slot_closeClicked(bool checked);

protected:
    void createCloseBtn() override;
    void createMinBtn() override;
    void createMaxBtn() override;
    void createResetBtn() override;
    void createRefreshBtn() override;
    virtual void createTitleLable();
    virtual void createGoBack();
    virtual QPushButton *createPushBtn(const QString &objectName, const QString &tooltipKey);

    void moveDraggedWindow(QWidget *window, const QPoint &topLeft) override;

private:
    QLabel *m_title = nullptr;
    QPushButton *m_goBack = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_min = nullptr;
    QPushButton *m_max = nullptr;
    QPushButton *m_close = nullptr;
};
