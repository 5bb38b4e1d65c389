#pragma once

#include <QImage>

#include <memory>

class QWidget;
class TNinePatch;

/*
 * The nine-patch speech bubble behind the small prompts shown above a
 * control (the microphone ban, the change-player link): its arrow sits 23 px
 * in from the bubble's right end and points at the control's centre; once a
 * control stands too near the left screen edge for that, the bubble starts at
 * the control with its arrow on the left, and keeps that look for good.
 * GUI thread.
 */
class ArrowBubble
{
public:
    ArrowBubble();
    ~ArrowBubble();

    // The global left edge of a bubble of that width above the control;
    // switches to the left-arrow look when there is no room.
    int leftAbove(const QWidget *control, int bubbleWidth);
    bool arrowOnLeft() const { return m_arrowOnLeft; }

    // The nine-patch scaled to the bubble, over what it painted already.
    void paint(QWidget *bubble);

private:
    void load(const QString &path);

    QImage m_image;
    std::unique_ptr<TNinePatch> m_patch;
    bool m_arrowOnLeft = false;
};
