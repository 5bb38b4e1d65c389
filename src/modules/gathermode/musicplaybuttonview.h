#pragma once

#include <QFrame>

class CircleWidget;
class QLabel;

// The music control's round play and pause button, its ring turning while
// music plays. A left press toggles it.
class MusicPlayButtonView : public QFrame
{
    Q_OBJECT

public:
    explicit MusicPlayButtonView(QWidget *parent = nullptr);

    void setup();
    // Shows the state without changing it.
    void changePlayBtnState(bool playing);
    // Toggles, as a press does.
    void changePlayState();
    bool isPlaying() const { return m_playing; }

Q_SIGNALS:
    void signal_gather_playStateChanged(bool play);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void centreIcon();

    int m_size = 46;
    int m_radius = 23;
    int m_iconSize = 12;
    CircleWidget *m_ring = nullptr;
    QLabel *m_icon = nullptr;
    bool m_playing = false;
};
