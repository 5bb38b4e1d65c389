#pragma once

#include "controller/classcontroller.h"

#include <QObject>
#include <QString>

// What the recorders report, whichever recorder runs.
class RecordAdapterSignal : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void signal_recordException(int code, const QString &message);
    void signal_recordStarted(ClassController::RecordMode mode);
    void signal_recordStopped(ClassController::RecordMode mode);
    void signal_recordSeverChanged(const QString &url);
};

// Drives the recorder programs.
class RecordAdapter
{
public:
    // The class is recorded privately: parameter "privacyRecordMac" is "1".
    static bool isPrivacyRecord();
    // The backup recorder records in place of the main one. No recorder
    // program is driven yet, so never.
    static bool isBackup() { return false; }
    // The one signal object of the recorders, made on first use.
    static RecordAdapterSignal *getRecordSignal();
};
