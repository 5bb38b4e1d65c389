#pragma once

#include <QColor>
#include <QWidget>

// A bar graph of a volume 0-100: thin lines or full bars across the width.
class VolumeIndication : public QWidget
{
    Q_OBJECT

public:
    enum VolumeType {
        DrawLine = 0,
        DrawFull = 1,
    };

    explicit VolumeIndication(QWidget *parent = nullptr);

    // The lit and unlit colours of the full bars.
    void setColor(const QColor &active, const QColor &inactive);
    void setType(VolumeType type);
    void updateVolume(int volume);

    int volume() const { return m_volume; }
    int barCount() const { return m_barCount; }
    // The bars the current volume lights.
    int litBars() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawBars(int penWidth, int firstX, int step, const QColor &lit, const QColor &unlit);

    int m_barCount = 0;
    int m_volume = 0;
    QColor m_activeColor{95, 162, 238};
    QColor m_inactiveColor{95, 162, 238};
    VolumeType m_type = DrawLine;
};
