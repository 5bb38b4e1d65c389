#pragma once

#include <QFrame>

/*
 * The base of the seat containers: the strip of video seats the class board
 * lays out above its content.
 */
class ActorsPreviewFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;
};
