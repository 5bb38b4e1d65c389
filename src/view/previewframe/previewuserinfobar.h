#pragma once

#include <QFrame>

class PreviewVideoHolder;
class UserState;

/*
 * The name bar along the bottom of a seat: the user's name and a student's
 * reward count. Not built yet: here only the bar itself, which the seat lays
 * out and hands its holder; the name and the count are not shown.
 */
class PreviewUserInfoBar : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    // Builds the name label and the reward marks. Not built yet.
    void setup() {}
    // Follows the seat's holder. Not built yet: nothing follows.
    void updatePreviewHolder(PreviewVideoHolder *holder) { Q_UNUSED(holder) }
    // The name as the holder's user and camera allow. Not built yet.
    void updateActorName() {}
    // The type sizes of a small class's layout mode. Not built yet.
    void updateDisplay(int mode) { Q_UNUSED(mode) }
    // The bar shows no mark of a user's state.
    void updateUserState(const UserState *state) { Q_UNUSED(state) }
};
