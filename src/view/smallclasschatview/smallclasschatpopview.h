#pragma once

#include "view/common/framebase.h"

/*
 * The small bubble above the chat's snapshot button: "Hide window" hides the
 * small-class chat panel and then takes a region snapshot for the chat,
 * "Snapshot" takes it as the screen is. Both wait 200 ms so that the bubble
 * (and the panel) are off the screen first. The bubble hides when the
 * pointer leaves it or its window is deactivated, and deletes itself when
 * closed. Built only in a class. GUI thread.
 */
class SmallclassChatPopView : public FrameBase
{
    Q_OBJECT

public:
    explicit SmallclassChatPopView(QWidget *parent = nullptr);

    // Builds the items; nothing without a current class.
    void setup();
    // Centred above the anchor, its arrow on the anchor's top edge; nothing
    // without an anchor.
    virtual void show(const QWidget *anchor);
    // false hides; true shows at the anchor and raises.
    void show(bool visible, const QWidget *anchor);

public Q_SLOTS:
    void slotSnaplabelclicked();
    void slot_labelclicked();
    void slot_daleyTakeSnapshow();
    void slot_showSmallClassChatPopView(bool bshow);

protected:
    void mouseEnter() override;
    void mouseLeave() override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void takeSnapshotSoon();
};
