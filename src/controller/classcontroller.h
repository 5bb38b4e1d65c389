#pragma once

#include <QObject>

class ClassEntry;

/*
 * The class policy of the current user's role; owned by the context. Each
 * role's controller answers for itself.
 */
class ClassController : public QObject
{
    Q_OBJECT

public:
    enum RecordMode {
        RecordNone = 0,
        RecordLocal = 1,
        RecordServerDocument = 2,
        RecordServerComposite = 3,
        RecordServerFullScreen = 4,
    };

    using QObject::QObject;

    // How this role's class is recorded; sent with the class start request.
    virtual RecordMode getRecordMode() { return RecordNone; }
    virtual void bindClassEntry(ClassEntry *) {}
};
