#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>

class QPropertyAnimation;

// The raised-hand icon of a seat's hand-up mark; tells the mark of a press.
class HandUpIcon : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

Q_SIGNALS:
    void signal_mousePressEvent();

protected:
    // The press also goes on to the mark below.
    void mousePressEvent(QMouseEvent *event) override;
};

/*
 * The mark of a raised hand over a seat: the seat dimmed and a large hand in
 * its middle. While clickable (the seat's owner allows it), a click on the
 * hand acknowledges it: signal_handUpClicked() goes out once, the hand flies
 * to the seat's top-right corner and shrinks to nothing in one second, and
 * the mark hides.
 */
class PreviewFrameHandUpFrame : public QFrame
{
    Q_OBJECT

public:
    static constexpr int flightMs = 1000;

    explicit PreviewFrameHandUpFrame(QWidget *parent = nullptr);
    ~PreviewFrameHandUpFrame() override;

    // Shows the mark above its siblings, or hides it; cuts a flight short.
    void setShow(bool show);
    void setAnimationVisable(bool clickable);
    bool isClickable() const { return m_clickable; }
    HandUpIcon *icon() const { return m_icon; }
    // Where the hand stands on a mark of that size: a square of half its
    // height, centred horizontally, a quarter of the height from the top.
    static QRect iconSquare(const QSize &markSize);

Q_SIGNALS:
    void signal_handUpClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private Q_SLOTS:
    void slot_handupicon_mousePressEvent();
    void slot_animationFinished();

private:
    void startAnimation();
    void stopAnimation();
    void placeIcon();
    // The flight from the hand's square to nothing at the top-right corner.
    void setFlight();

    bool m_clickable = false;
    HandUpIcon *m_icon;
    QPointer<QPropertyAnimation> m_animation;
};
