#pragma once

#include <QFrame>

// The class board's core video area, where one seat's video can be shown large.
class CoreVideoFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;
};
