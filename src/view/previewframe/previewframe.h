#pragma once

#include <QFrame>

class PreviewVideoHolder;
class VideoCanvas;

/*
 * One video seat: a canvas the holder's stream draws into. The seat's bars,
 * images and controls come with the seats themselves.
 */
class PreviewFrame : public QFrame
{
    Q_OBJECT

public:
    explicit PreviewFrame(QWidget *parent = nullptr);

    VideoCanvas *getVideoCanvas() const { return m_canvas; }
    // The holder shown in the seat; null when none.
    void updatePreviewHolder(PreviewVideoHolder *holder) { m_holder = holder; }
    PreviewVideoHolder *previewHolder() const { return m_holder; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    VideoCanvas *m_canvas;
    PreviewVideoHolder *m_holder = nullptr;
};
