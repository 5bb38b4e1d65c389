#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class QCheckBox;
class QPushButton;

/*
 * The frame around the screen area the teacher shares: a see-through window
 * that stays on top, moved by dragging its border and resized at its corner.
 * The shared area is what lies inside the border; every move or resize
 * reports it. A bar under the frame holds the computer-sound choice and the
 * button that ends the share. Made without a parent by the teacher's board,
 * which deletes it. GUI thread.
 */
class ShareScreenWidget : public QWidget
{
    Q_OBJECT

public:
    // The width of the border around the shared area.
    static constexpr int kBorder = 4;

    explicit ShareScreenWidget(QWidget *parent = nullptr);

    // The shared area in screen coordinates.
    QRect getShareArea() const;
    // Whether the share carries the computer's sound; off at first.
    bool shareComputerSound() const { return m_shareComputerSound; }

Q_SIGNALS:
    // The shared area moved or changed size (screen coordinates).
    void signal_ShareAreaChanged(int x, int y, int width, int height);
    // The teacher ended the share at the frame.
    void signal_ShareAreaCancelled();
    void signal_SetAudioSpeakerCapture(bool enable);

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The shared area inside the frame.
    QRect innerRect() const;
    void reportArea();

    QWidget *m_bar = nullptr;
    QCheckBox *m_soundBox = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPoint m_dragOffset;
    bool m_shareComputerSound = false;
    // The last area reported, so that a move to the same place reports
    // nothing.
    QRect m_reportedArea;
};
