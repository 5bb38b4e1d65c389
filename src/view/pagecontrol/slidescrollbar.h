#pragma once

#include <QPointer>
#include <QScrollBar>
#include <QSharedPointer>
#include <QString>

class ScrollBarFrame;
class SlideAdapter;

/*
 * A vertical scroll bar bound to one document's slide adapter and to the
 * frame beside the whiteboard that hosts it. It mirrors the page's scroll
 * offset, scrolls the page when dragged, and hands the page's offset and
 * content height to the frame, which relays them to the drawing layer.
 *
 * Only an attached bar acts; the others log the request. The constructor
 * runs this class's setup() only; the creator calls the derived one. The
 * adapter and the frame are owned elsewhere. GUI thread.
 */
class SlideScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    SlideScrollBar(const QString &docId, QWidget *parent);

    QString docId() const { return m_docId; }
    bool isAttached() const { return m_attached; }
    int lastOffset() const { return m_lastOffset; }

    // The bar shared between its container and the frame, and a child of
    // its parent widget: whichever goes last deletes it, when it lives.
    static QSharedPointer<SlideScrollBar> share(SlideScrollBar *bar);

    void setSlideAdapter(SlideAdapter *adapter);
    void setScrollBarFrame(ScrollBarFrame *frame);
    // Range and steps from the frame's height and the page's content height,
    // and whether the frame shows.
    void adjustSingleStepLen();

    virtual void attach() { show(); }
    virtual void detach() { hide(); }
    virtual void setup() {}
    virtual void sendScrollMessage() {}

public Q_SLOTS:
    virtual void scroll(int steps) { Q_UNUSED(steps) }
    virtual void scrollTo(int offset) { Q_UNUSED(offset) }
    virtual void scrollToTop() {}

protected Q_SLOTS:
    virtual void slideOpened(bool successed) = 0;
    virtual void slideWillEnd() = 0;
    virtual void updateScrollOffset(int offset);
    virtual void updateScribbleCanvasArea(int height);

protected:
    // False, with the log line of the operation, for a bar not attached.
    bool attachedFor(const char *operation) const;
    void connectValueToScroll();

    QPointer<SlideAdapter> m_slideAdapter;
    QPointer<ScrollBarFrame> m_frame;
    QString m_docId;
    bool m_attached = false;
    int m_lastOffset = 0;
};
