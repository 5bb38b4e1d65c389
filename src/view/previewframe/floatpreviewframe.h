#pragma once

#include <QFrame>

class PreviewFrame;
class PreviewVideoHolder;

/*
 * A seat floated over the courseware. Not built yet: here only the layout
 * modes of the floated seats that the boards exchange.
 */
class FloatPreviewFrame : public QFrame
{
    Q_OBJECT

public:
    // How the floated seats are placed: where the teacher drags them, or
    // arranged automatically.
    enum LayoutMode {
        LayoutMode_Free = 0,
        LayoutMode_Auto = 1,
    };

    using QFrame::QFrame;

    // The seat inside the floating frame and its holder. Not built yet:
    // none.
    PreviewFrame *getPreviewFrame() const { return nullptr; }
    PreviewVideoHolder *getPreviewHolder() const { return nullptr; }
    // Gives the seat up; the frame stays. Not built yet: nothing to give up.
    virtual void detachPreview() {}
};
