#pragma once

#include <QFrame>

/*
 * The host of a long document's scroll bar beside the whiteboard. Not built
 * yet: an empty frame.
 */
class ScrollBarFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;
};
