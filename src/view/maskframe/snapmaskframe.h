#pragma once

#include "view/maskframe/maskframebase.h"

#include <QPoint>
#include <QString>

/*
 * The region selection mask of a screenshot: an action bar to save, cancel
 * or send the selection, resizing by edges and corners, and the result for
 * the owner. Each selection ends with one signal: selectedSnap with the
 * selection (send) or with two zero points (cancel), or savepicture (save).
 * On the right button and Escape the mask resets and hides itself first; on
 * the buttons the owner resets it. GUI thread.
 */
class SnapMaskFrame : public MaskFrameBase
{
    Q_OBJECT

public:
    explicit SnapMaskFrame(QWidget *parent);

Q_SIGNALS:
    void selectedSnap(QPoint topLeft, QPoint bottomRight);
    void savepicture(QPoint topLeft, QPoint bottomRight);

public Q_SLOTS:
    void cancelsnap();
    void sendsnap();
    void savesnap();
    void slot_delayShowSmallClassChat();

protected:
    void createBtnFrame() override;
    bool judgeOperateState(QPoint p) override;
    bool updateCaptureRect() override;
    void cancelSelect() override;

    void updateCaptureRectBorderScale();
    void updateCaptureRectCornerScale();
    void report(const QString &buttonName);
};
