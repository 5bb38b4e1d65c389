#pragma once

#include <QFrame>

class UserState;

/*
 * The hover control bar of the seats, shared by a container's seats: while
 * the pointer is over a seat it lies in the seat's foreground layer under the
 * object name "previewControlBar". Not built yet: here only the call a seat
 * makes on the bar it holds.
 */
class PreviewControlBar : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    // Follows the state of the seat's user. Not built yet: nothing follows.
    virtual void updateUserState(const UserState *state) { Q_UNUSED(state) }
};
