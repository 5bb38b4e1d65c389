#pragma once

#include <QFrame>

class QLabel;
class QMovie;

/*
 * A speaking indicator: a silent microphone icon, or a wave animation while
 * the level is above 0. It follows the level only while it is visible.
 * GUI thread.
 */
class WavePanel : public QFrame
{
    Q_OBJECT

public:
    explicit WavePanel(QWidget *parent = nullptr);

    void updateVolumeLevel(int level);
    bool waving() const;

private:
    void setupView();

    QLabel *m_label = nullptr;
    QMovie *m_wave = nullptr;
};
