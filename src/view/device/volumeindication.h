#pragma once

#include <QColor>
#include <QWidget>

/*
 * A bar graph of a sound level 0-100: thin lines 4 px apart, or full bars
 * 9 px apart in two colours of the caller's choosing.
 */
class VolumeIndication : public QWidget
{
    Q_OBJECT

public:
    enum VolumeType {
        DrawLine = 0,
        DrawFull = 1,
    };

    explicit VolumeIndication(QWidget *parent = nullptr);

    void setColor(QColor active, QColor inactive);
    void setType(VolumeType type);
    // Repaints only when the level changed.
    void updateVolume(int volume);

    int barCount() const { return m_barCount; }
    int volume() const { return m_volume; }
    // The bars the current level lights.
    int litBarCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawBars(int penWidth, int firstX, int step, QColor lit, QColor unlit);

    int m_barCount = 0; // 0 until the first resize
    int m_volume = 0;
    QColor m_activeColor{95, 162, 238};
    QColor m_inactiveColor{95, 162, 238};
    VolumeType m_type = DrawLine;
};
