#pragma once

#include <QObject>

// The policy object of the current role. Only its recording modes so far.
class ClassController : public QObject
{
    Q_OBJECT

public:
    enum RecordMode {
        NoRecord = 0,
        LocalRecord = 1,
        ServerDocumentRecord = 2,
        CompositeServerRecord = 3,
        FullScreenServerRecord = 4,
    };
    Q_ENUM(RecordMode)
};
