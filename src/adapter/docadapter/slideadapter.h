#pragma once

#include <QObject>

class QResizeEvent;

/*
 * A document's view adapter: shows one document (presentation, picture, web
 * courseware, whiteboard) and turns its pages. The document adapters derive
 * from it; here only the operations the class boards call, which do nothing
 * until a document family fills them in. GUI thread.
 */
class SlideAdapter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Loads the document again from its source.
    virtual void refresh() {}
    // Re-lays the document out in its frame; event may be null.
    virtual void resize(QResizeEvent *event) { Q_UNUSED(event) }
    virtual void toPage(int page, int step)
    {
        Q_UNUSED(page)
        Q_UNUSED(step)
    }
    virtual void scrollByRate(double rate, int page)
    {
        Q_UNUSED(rate)
        Q_UNUSED(page)
    }
    virtual void close() {}
};
