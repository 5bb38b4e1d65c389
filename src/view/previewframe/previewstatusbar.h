#pragma once

#include <QFrame>

class PreviewVideoHolder;

/*
 * The status bar along the top of a seat: the seat user's device, presence,
 * whiteboard and courseware marks and the live volume. Not built yet: here
 * only the bar itself, which the seat lays out and hands its holder.
 */
class PreviewStatusBar : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    // Builds the bar's marks. Not built yet: nothing to build.
    void setup() {}
    // Follows the seat's holder. Not built yet: nothing follows.
    void updatePreviewHolder(PreviewVideoHolder *holder) { Q_UNUSED(holder) }
};
