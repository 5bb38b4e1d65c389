#pragma once

#include <QFrame>
#include <QPoint>

/*
 * The whiteboard panel's full-size child: turns the pointer, wheel and key
 * input that reaches the panel itself (not its drawing) into signals. A
 * release also takes the keyboard focus, so that the arrow keys scroll the
 * document under the drawing afterwards. GUI thread.
 */
class WhiteBoardOverlayFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

Q_SIGNALS:
    void signal_clicked(QPoint pos);
    // Whole wheel notches, truncated: a half turn gives none.
    void signal_wheelScrolled(int steps);
    void signal_keyed(int keyCode);

protected:
    bool event(QEvent *event) override;
};
