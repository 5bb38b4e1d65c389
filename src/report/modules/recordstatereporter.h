#pragma once

#include <QObject>
#include <QString>

/*
 * Turns the life of a class recording into at most one report per step: the
 * start request, the confirmed start, the stop and a failure. It remembers
 * where the recording stands, so repeated or late notifications of the
 * recorder send no duplicate or contradictory report. The recording manager
 * owns one and calls it on the GUI thread.
 */
class RecordStateReporter : public QObject
{
    Q_OBJECT

public:
    explicit RecordStateReporter(QObject *parent = nullptr)
        : QObject(parent)
    {}

    void startRecordReset();
    // mode is a ClassController::RecordMode number.
    void startRecord(int mode);
    void onRecordStart(int mode);
    void stopRecord();
    void onRecordStop(int mode);
    void onRecordError(int code, const QString &message);

private:
    enum State {
        Idle = 0,
        StartRequested = 1,
        Recording = 2,
        Ended = 3, // stopped or failed
    };

    // Reports the end with the given mode, unless it is reported already.
    bool reportStopped(int mode);

    int m_state = Idle;
    int m_recordMode = 0;
};
