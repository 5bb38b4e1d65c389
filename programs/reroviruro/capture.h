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
    // 1: the rectangle above (the class window); 0: the whole screen, while
    // the teacher shares it.
    int recordType = 1;
    // A source's name or its description; empty or "Default" for the
    // system's default.
    QString microphone;
    QString file;

    // Whether the picture of the other is taken differently.
    bool samePicture(const CaptureSettings &other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height
               && recordType == other.recordType;
    }
};

// What went wrong, and whether the microphone was the cause.
struct CaptureFailure
{
    QString text;
    bool microphone = false;

    bool isEmpty() const { return text.isEmpty(); }
};

/*
 * One recording: the screen rectangle or the whole screen (a generated
 * picture where there is no display to capture) and the named microphone
 * (a generated tone where there is no sound server and none is named), VP8
 * and Opus in a WebM file. The microphone and the picture's source can be
 * changed while it records: the file goes on with the new source.
 */
class Capture
{
public:
    ~Capture();

    bool start(const CaptureSettings &settings, CaptureFailure *failure);
    // Ends the file properly: waits until everything is written.
    void stop();
    bool isRunning() const { return m_pipeline != nullptr; }
    void setMicrophoneOn(bool on);
    // False, with the failure, when the microphone cannot be found; the
    // one in use stays then.
    bool switchMicrophone(const QString &microphone, CaptureFailure *failure);
    // An error the pipeline reported since the last call, if any.
    CaptureFailure takeError();

private:
    bool replaceSource(const char *name, const char *inlet, GstElement *source);

    GstElement *m_pipeline = nullptr;
};
