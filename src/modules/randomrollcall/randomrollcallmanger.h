#pragma once

#include <QObject>

// The random roll call of the class board.
class RandomRollCallManger : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
};
