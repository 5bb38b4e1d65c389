#pragma once

#include <QObject>

class SlideAdapter;

/*
 * The object behind one open document. Not built yet: no document opens, so
 * there is no adapter.
 */
class DocItem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    SlideAdapter *getSlideAdapter() const { return nullptr; }
};
