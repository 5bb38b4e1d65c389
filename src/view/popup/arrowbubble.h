#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>

#include <memory>

class TNinePatch;

/*
 * The base of the small speech-bubble prompts shown above a control (the
 * microphone ban, the change-player link): a nine-patch bubble whose arrow
 * sits 23 px in from its right end and points at the control's centre. Once
 * a control stands too near the left screen edge for that, the bubble starts
 * at the control with its arrow on the left, and keeps that look for good.
 * It hides itself when its time is up. GUI thread.
 */
class ArrowBubbleDialog : public QDialog
{
    Q_OBJECT

public:
    ~ArrowBubbleDialog() override;

    // Moves to pos + (7, 7) and raises.
    virtual void show(QPoint pos);
    bool arrowOnLeft() const { return m_arrowOnLeft; }

protected:
    explicit ArrowBubbleDialog(QWidget *parent);

    // Shows and raises the bubble above the control, overlapping it by
    // overlap px.
    void showAbove(const QWidget *control, int overlap);
    // (Re)starts the time after which the bubble hides.
    void restartHideTimer(int milliseconds);

    void timerEvent(QTimerEvent *event) override;
    // The nine-patch scaled to the bubble, over what the dialog painted.
    void paintEvent(QPaintEvent *event) override;

private:
    void loadBackground(const QString &path);

    QImage m_image;
    std::unique_ptr<TNinePatch> m_patch;
    bool m_arrowOnLeft = false;
    int m_timerId = 0;
};
