#pragma once

#include <QObject>

class QResizeEvent;

/*
 * The one interface through which the system drives a shown document.
 * Not built yet: no document is shown, so closing and re-laying one out do
 * nothing.
 */
class SlideAdapter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void close() {}
    // Lays the document out again in its frame; event may be null.
    virtual void resize(QResizeEvent *event) { Q_UNUSED(event) }
};
