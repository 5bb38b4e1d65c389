#pragma once

#include "view/common/framebase.h"

/*
 * The two-entry menu beside the tool bar's save-board button: save the page
 * on show, or save all written pages of the courseware. The entries only
 * ask, through the NotificationCenter; the class board saves. The menu shows
 * while the pointer is over it and hides when it leaves or the window loses
 * activation. Deleted on close; GUI thread.
 */
class SaveBlackboradPopView : public FrameBase
{
    Q_OBJECT

public:
    explicit SaveBlackboradPopView(QWidget *parent);

    // Builds the menu; once.
    void setup();
    // true: shows it beside anchor and raises it; false: hides it.
    void show(bool visible, const QWidget *anchor);
    // Left of anchor with a 10 px gap, centred on it vertically; nothing
    // without an anchor.
    virtual void show(const QWidget *anchor);
    using FrameBase::show;

Q_SIGNALS:
    void signal_hide();

public Q_SLOTS:
    void slot_saveSingleBlackBoard();
    void slot_saveAllBlackboard();

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseEnter() override;
    void mouseLeave() override;
};
