#pragma once

#include <QObject>

/*
 * The teacher's responder. Not built yet: it runs no round.
 */
class ResponderController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void reset() {}
};
