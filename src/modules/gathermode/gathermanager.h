#pragma once

#include <QObject>

// Gather mode: the teacher gathers every student's attention on one view.
class GatherManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts handling the "gatherMode" messages.
    virtual void init() {}
    virtual void enter() {}
    virtual void leave() {}
    // Opens gather mode on the teacher's side. Not built yet: nothing opens.
    virtual void open() {}

Q_SIGNALS:
    void signal_gatherOpen();
    void signal_gatherClose();
};
