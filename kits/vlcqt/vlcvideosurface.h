#pragma once

#include <QImage>
#include <QWidget>

/*
 * The picture of a player's video, filling the widget it is made in (its
 * parent) and scaled to fit with black bars, below the parent's other
 * children and transparent to the mouse, so that what the parent shows over
 * the video and its clicks stay as they were.
 */
class VlcVideoSurface : public QWidget
{
    Q_OBJECT

public:
    explicit VlcVideoSurface(QWidget *parent);

    void setPicture(const QImage &picture);
    QImage picture() const { return m_picture; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};
