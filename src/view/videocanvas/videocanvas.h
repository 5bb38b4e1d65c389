#pragma once

#include <QFrame>

/*
 * The native surface an engine draws a video into. Mouse events are left to
 * the seat below it.
 */
class VideoCanvas : public QFrame
{
    Q_OBJECT

public:
    explicit VideoCanvas(QWidget *parent = nullptr)
        : QFrame(parent)
    {
        setAttribute(Qt::WA_NativeWindow);
    }
};
