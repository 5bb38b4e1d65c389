#pragma once

#include "view/exploreframe/floatexploreframe.h"

/*
 * The large-group teacher's tool bar: a fixed column of buttons, some of
 * them chosen by the feature profile, ending with the group manager page.
 */
class LargeGroupClassTeacherFloatExploreFrame : public FloatExploreFrame
{
    Q_OBJECT

public:
    using FloatExploreFrame::FloatExploreFrame;

    // The group manager and hands-up pages in web dialogs over the bar.
    void groupManagerDialog();
    void handsUpManagerDialog();

public Q_SLOTS:
    void classStatusUpdated(const ClassEntry *entry) override;
    void classEnd(const ClassEntry *entry) override;
    void onGroupManager();
    void onHandsUpManager();

protected:
    QFrame *setupControlBar() override;
    MuteAllIcons muteAllIcons() const override;
};
