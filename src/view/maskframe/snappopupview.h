#pragma once

#include "view/common/ninepatch.h"

#include <QDialog>
#include <QPoint>

/*
 * The small hint that follows the cursor over the region selection mask:
 * how to select (left button) and how to leave (right button). A frameless
 * window of its own, so that it may sit over the mask anywhere. GUI thread.
 */
class SnapPopupView : public QDialog
{
    Q_OBJECT

public:
    explicit SnapPopupView(QWidget *parent);

    // Builds the look; called once, by the mask.
    void setup();
    // Shows the hint with its top-left corner 7 pixels right of and below p
    // (global coordinates).
    void show(const QPoint &p);
    using QDialog::show;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NinePatchBackground m_background;
};
