#pragma once

#include <QFrame>
#include <QSharedPointer>
#include <QString>

class SlideScrollBar;

/*
 * The host of a long document's scroll bar beside the whiteboard. It holds
 * the bar of the document on show (shared with the document's container),
 * passes the whiteboard's wheel and key scrolls to it, and relays the page's
 * content height and scroll offset to the whiteboard. GUI thread.
 */
class ScrollBarFrame : public QFrame
{
    Q_OBJECT

public:
    explicit ScrollBarFrame(QWidget *parent = nullptr);

    SlideScrollBar *scrollBar() const { return m_scrollBar.data(); }
    // Positive steps scroll up.
    void scroll(int steps);
    void adjustSingleStepLen();
    void setScrollBar(QSharedPointer<SlideScrollBar> bar);
    void resetScrollBar();

Q_SIGNALS:
    // The document's content size and scroll offset, which the drawing over
    // it follows.
    void signal_updateScribbleCanvasArea(const QString &docId, int width, int height);
    void signal_updateScribbleScrollOffset(const QString &docId, int value);

private:
    QSharedPointer<SlideScrollBar> m_scrollBar;
};
