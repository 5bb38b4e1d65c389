#pragma once

#include <QPainterPath>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>

/*
 * The watermark drawn by the widget itself, for an overlay window that
 * cannot show a page's clear pixels: without a compositing manager such a
 * window is opaque, so it is cut to the watermark's text (textArea()) and the
 * picture beneath shows all around it. The text is placed as the watermark
 * page places it (left or right, one of three rows) and moved every given
 * number of seconds; it is drawn solid, since an opaque window cannot blend
 * it into the picture. It fills its parent and takes no click. GUI thread.
 */
class QPainter;

class DrawnWatermark : public QWidget
{
    Q_OBJECT

public:
    explicit DrawnWatermark(QWidget *parent);

    // Shows text, moved every seconds (60 for 0 or less); empty text hides
    // the widget.
    void setWatermark(const QString &text, int seconds);
    QString text() const { return m_text; }
    // The pixels the text covers, in the widget's coordinates; empty while
    // hidden.
    QRegion textArea() const;

Q_SIGNALS:
    // The text went elsewhere: the window's cut must follow it.
    void moved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeAnew();
    QPainterPath textPath() const;
    void draw(QPainter &painter) const;

    QString m_text;
    QTimer m_moveTimer;
    // Where the text stands, as fractions of the widget's size: its left
    // (or, with m_fromRight, its right) edge and its top.
    double m_inset = 0.1;
    double m_top = 0.1;
    bool m_fromRight = false;
};
