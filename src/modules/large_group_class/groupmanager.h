#pragma once

#include <QObject>

// The group registry of a large-group class.
class GroupManager : public QObject
{
public:
    static GroupManager *instance()
    {
        static GroupManager manager;
        return &manager;
    }

    void reset() {}
};
