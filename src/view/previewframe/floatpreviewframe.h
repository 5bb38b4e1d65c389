#pragma once

#include <QFrame>
#include <QList>

class PreviewFrame;
class PreviewVideoHolder;

/*
 * A seat floated over the courseware. Not built yet: here only the layout
 * modes of the floated seats that the boards exchange, and the calls and
 * signals through which the seat containers drive a floating or gather
 * seat, which do nothing yet.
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
    // dropTargets: where the seat may be dropped, in order.
    FloatPreviewFrame(QWidget *parent, QList<QWidget *> dropTargets)
        : QFrame(parent)
    {
        Q_UNUSED(dropTargets)
    }

    // The seat inside the floating frame and its holder. Not built yet:
    // none.
    PreviewFrame *getPreviewFrame() const { return nullptr; }
    PreviewVideoHolder *getPreviewHolder() const { return nullptr; }
    // Shows the strip holder's stream in a seat of its own. Not built yet:
    // nothing is shown.
    virtual void attachPreview(PreviewVideoHolder *holder) { Q_UNUSED(holder) }
    // Gives the seat up; the frame stays. Not built yet: nothing to give up.
    virtual void detachPreview() {}
    // Aspect ratio of the video area, border width, and the gather scene's
    // use of the frame. Not built yet: nothing changes.
    void setScale(int w, int h)
    {
        Q_UNUSED(w)
        Q_UNUSED(h)
    }
    void setBorder(int border) { Q_UNUSED(border) }
    void setUsedByGather() {}

Q_SIGNALS:
    void signal_onDragingMove(const FloatPreviewFrame *frame);
    void signal_onDetachPreview(PreviewVideoHolder *holder);
    void signal_left(PreviewFrame *seat);
    void signal_enter(PreviewFrame *seat);
};
