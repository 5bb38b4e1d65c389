#pragma once

#include <QImage>
#include <QWidget>

// A picture turning round its centre: the busy mark of loading views.
class CircleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CircleWidget(QWidget *parent = nullptr);

    // An empty path is ignored.
    void setRoteImage(const QString &path);
    void startCircle(bool start);
    bool isCircling() const { return m_timerId != 0; }
    int angle() const { return m_angle; }

    static constexpr int tickMs = 50;
    static constexpr int degreesPerTick = 15;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QImage m_image;
    int m_angle = 0;
    int m_timerId = 0;
};
