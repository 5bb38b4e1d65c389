#pragma once

#include <QFrame>

class WavePanel;

/*
 * A window asking the user to speak, whose wave follows the microphone's
 * level; its close button hides it and tells so. Deleted on close.
 * GUI thread.
 */
class MicIndicationView : public QFrame
{
    Q_OBJECT

public:
    explicit MicIndicationView(QWidget *parent = nullptr);

    WavePanel *wavePanel() const { return m_wavePanel; }
    // The wave back to silent, then hidden.
    void hide();

signals:
    void signal_close();

public slots:
    void onMicVolumeChanged(int volumeLevel);
    // As hide(), then signal_close().
    void closeView();

private:
    WavePanel *m_wavePanel = nullptr;
};
