#pragma once

#include "controller/classcontroller.h"

#include <QObject>
#include <QString>

/*
 * The recorder adapters' one event object: every adapter reports through the
 * instance RecordAdapter::getRecordSignal() returns.
 */
class RecordAdapterSignal : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void signal_recordException(int code, const QString &message);
    void signal_recordStarted(ClassController::RecordMode mode);
    void signal_recordStopped(ClassController::RecordMode mode);
    void signal_recordSeverChanged(const QString &url);
};

/*
 * Drives the recorder programs. Here the choice of private recording and the
 * one event object; the adapters themselves come with recording.
 */
class RecordAdapter
{
public:
    // The class is recorded privately: parameter "privacyRecordMac" is "1".
    static bool isPrivacyRecord();
    // The backup recorder records in place of the main one. No recorder
    // program is driven yet, so never.
    static bool isBackup() { return false; }

    // Makes the event object when it is missing. No recorder adapter is made
    // yet: those come with the recorder programs.
    static void initRecordAdapter();
    // The event object; null before initRecordAdapter() and after destroy().
    static RecordAdapterSignal *getRecordSignal() { return recorderSignal; }
    static void destroy();

private:
    static inline RecordAdapterSignal *recorderSignal = nullptr;
};
