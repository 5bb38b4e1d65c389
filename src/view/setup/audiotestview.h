#pragma once

#include <QFrame>

class MicrophoneTestView;
class SpeakerTestView;

// The audio page of the settings dialog: the microphone page above the
// speaker page.
class AudioTestView : public QFrame
{
    Q_OBJECT

public:
    explicit AudioTestView(QWidget *parent = nullptr);
    ~AudioTestView() override;

    SpeakerTestView *speakerPage() const { return m_speakerView; }
    MicrophoneTestView *microphonePage() const { return m_microphoneView; }

private:
    SpeakerTestView *m_speakerView = nullptr;
    MicrophoneTestView *m_microphoneView = nullptr;
};
