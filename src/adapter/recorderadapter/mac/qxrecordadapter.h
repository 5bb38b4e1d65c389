#pragma once

#include "adapter/recorderadapter/recorderlinkadapter.h"

// The default recorder's process check, 60000 ms after it went missing.
class QXTracker : public RecorderTracker
{
    Q_OBJECT

public:
    using RecorderTracker::RecorderTracker;
};

/*
 * The default recorder's adapter: launches the recorder program
 * "reroviruro" from the resource folder as a child process (so that it
 * cannot outlive the class it records), and launches it again every second
 * while it does not answer. Its status replies: 1 camera, 2 microphone,
 * 3 publish server unreachable, 4 network back, 100 recorder start-up; any
 * other value is another failure.
 */
class QXRecordAdapter : public RecorderLinkAdapter
{
    Q_OBJECT

public:
    QXRecordAdapter();

    void startRecord(const QString &streamId, bool serverRecord) override;
    void stopRecord(bool quit) override;

    // "<resources>/reroviruro.app/Contents/MacOS/reroviruro".
    static QString recorderProgram();

protected:
    bool prepareInitialize() override;
    bool launchRecorder() override;
    void reportMoment(Moment moment) override;
    std::unique_ptr<RecorderTracker> makeTracker(int interval) override;
    void dealMessageFromRecorder(int id, int value) override;

private:
    // The watch on the system's default speaker, on for a ZEGO class.
    bool m_isListenSpeaker = false;
};
