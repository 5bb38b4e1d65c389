#pragma once

#include "pngaanimation.h"

#include <QImage>
#include <QPushButton>

/*
 * A push button that can play a frame animation (".pnga") over its face,
 * in a loop until stopped; the button's own look returns afterwards.
 */
class AnimationButton : public QPushButton
{
    Q_OBJECT

public:
    explicit AnimationButton(QWidget *parent = nullptr);

    // False, leaving the button as it was, when the file cannot be read.
    bool playPnga(const QString &path);
    void stopPnga();
    bool isPlaying() const { return m_timerId != 0; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void showFrame(int index);

    PngaAnimation m_animation;
    QImage m_frame;
    int m_frameIndex = 0;
    int m_timerId = 0;
};
