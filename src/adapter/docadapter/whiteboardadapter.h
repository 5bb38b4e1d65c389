#pragma once

#include "adapter/docadapter/slideadapter.h"

/*
 * A whiteboard: one blank page in the slide frame, in the colour of the
 * parameter "whiteboardBackground" (white without it); the drawing lies on
 * the whiteboard panel above it.
 *
 * When the teacher opens a whiteboard page, the strokes the class-state
 * store kept of its page 0 (from before a restart) are drawn again one
 * second later, into the page's drawing context in the board's whiteboard
 * room, and then dropped from the store. A context the room has not made yet
 * is waited for, a second at a time, five times at most. GUI thread.
 */
class WhiteBoardAdapter : public SlideAdapter
{
    Q_OBJECT

public:
    WhiteBoardAdapter(const QString &docId, QWidget *host);

    bool openPresentation(const QString &url) override;
    // Replays the stored strokes of page 0 of the whiteboard url.
    void recoverScribbleData(const QString &url);

    // The wait before each replay attempt; 1000 ms unless a test sets it.
    static void setRecoveryDelayMs(int milliseconds);

protected:
    QWidget *createView(QWidget *host) override;

private:
    void recoverLater(const QString &url);

    int m_recoveryTries = 0;
};
