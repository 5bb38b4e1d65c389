#pragma once

#include <QObject>

class ClassEntry;

// The policy object of the current role; owned by the context.
class ClassController : public QObject
{
public:
    virtual void bindClassEntry(ClassEntry *) {}
};
