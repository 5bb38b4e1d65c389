#pragma once

#include "adapter/docadapter/slideadapter.h"

#include <QList>

/*
 * A slide adapter standing for a tall page, as a PDF served as web
 * courseware is: it scrolls where it is asked and reports the offset back
 * through signal_updateScrollOffset, as the page does. It keeps the offsets
 * it was asked for.
 */
class ScrollingPage : public SlideAdapter
{
    Q_OBJECT

public:
    ScrollingPage(const QString &docId, int contentHeight, int docType = DocType::SlideKind_Pdf)
        : SlideAdapter(docId)
        , m_contentHeight(contentHeight)
        , m_docType(docType)
    {}

    QList<int> scrolls;
    int page = 1;

    bool scrollTo(int offset) override
    {
        scrolls << offset;
        m_offset = offset;
        Q_EMIT signal_updateScrollOffset(offset);
        return true;
    }
    int getContentHeight() const override { return m_contentHeight; }
    int getContentScrollPosition() const override { return m_offset; }
    int getCurrentPageIndex() const override { return page; }
    int getDocType() const override { return m_docType; }
    void setContentHeight(int height) { m_contentHeight = height; }

Q_SIGNALS:
    void signal_updateScrollOffset(int offset);
    void signal_updateScribbleCanvasArea(int height = -1);

private:
    int m_contentHeight;
    int m_docType;
    int m_offset = 0;
};
