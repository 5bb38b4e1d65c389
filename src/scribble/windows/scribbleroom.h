#pragma once

#include <QObject>

// The class's whiteboard room on the drawing engine.
class ScribbleRoom : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void EnableDraw(bool on) { Q_UNUSED(on) }
};
