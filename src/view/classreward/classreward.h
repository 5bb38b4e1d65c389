#pragma once

#include <QObject>

// The rewards of the current class, made with its app mode.
class ClassReward : public QObject
{
public:
    explicit ClassReward(int /*appMode*/) {}
};
