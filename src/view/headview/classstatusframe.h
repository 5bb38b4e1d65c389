#pragma once

#include <QFrame>

class ClassEntry;
class QLabel;
class QTimer;

/*
 * The header bar's class clock ("hh : mm : ss" since the class started) and
 * the blinking dot while the class is recorded. The clock advances the class
 * record's elapsed seconds once a second. The record belongs to the client
 * context; the frame only points at it. GUI thread only.
 */
class ClassStatusFrame : public QFrame
{
    Q_OBJECT

public:
    explicit ClassStatusFrame(QWidget *parent = nullptr);

    virtual void setup();
    virtual void reset();

    void classStart(const ClassEntry *entry);
    void classEnd(const ClassEntry *entry);
    void classStatusUpdated(const ClassEntry *entry);
    void RecordStart();
    void RecordStop();
    void RecordVisible(bool visible);

    bool isRecording() const { return m_recording; }
    // Tests run the clock faster; the tick stays one second of class time.
    void setTimeScale(double scale) { m_timeScale = scale; }

public slots:
    void updateClockLabel();

private:
    void showTime(int seconds);

    // The record the clock writes back to; the context owns it.
    ClassEntry *m_currentClass = nullptr;
    QTimer *m_clockTimer = nullptr;
    QLabel *m_clockLabel = nullptr;
    int m_elapsedSeconds = 0;
    bool m_recording = false;
    QLabel *m_recordingLabel = nullptr;
    double m_timeScale = 1.0;
};
