#pragma once

#include <QString>

typedef struct _GstElement GstElement;

// What a recording takes, from the recording configuration the client sends.
struct CaptureSettings
{
    int x = 0;
    int y = 0;
    int width = 1080;
    int height = 650;
    double downscale = 1.0;
    int videoKbps = 400;
    int fps = 15;
    QString microphone;
    QString file;
};

/*
 * One recording: the screen rectangle (a generated picture where there is
 * no display to capture) and the default microphone (a generated tone where
 * there is no sound server), VP8 and Opus in a WebM file.
 */
class Capture
{
public:
    ~Capture();

    bool start(const CaptureSettings &settings, QString *error);
    // Ends the file properly: waits until everything is written.
    void stop();
    bool isRunning() const { return m_pipeline != nullptr; }
    void setMicrophoneOn(bool on);
    // An error the pipeline reported since the last call, if any.
    QString takeError();

private:
    GstElement *m_pipeline = nullptr;
};
