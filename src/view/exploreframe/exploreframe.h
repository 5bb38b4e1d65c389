#pragma once

#include <QFrame>

// The docked side panel beside the class board.
class ExploreFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;
};
