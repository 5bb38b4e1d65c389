#pragma once

#include "view/previewframe/previewframe.h"

#include <QPointer>

// The class board's core video area, where one seat's video can be shown large.
class CoreVideoFrame : public PreviewFrame
{
    Q_OBJECT

public:
    using PreviewFrame::PreviewFrame;
    using PreviewFrame::resize;

    // Screen share: the see-through frame in front of the video, the parent
    // of what a student's board lays over a shared screen. Made on first
    // use; it always covers the whole frame.
    QFrame *getForegroundFrame();
    // Fits the video and the frame in front of it to the frame's size again,
    // after the board's layout gave the frame a new one.
    void resize() override;
    // Whether the frame must be fitted again: the board's content layout
    // keeps it fitted, so it never needs it.
    bool needResize() const { return false; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QFrame> m_foregroundFrame;
};
