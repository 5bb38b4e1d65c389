#pragma once

#include <QFrame>

/*
 * The note board beside the courseware. Not built yet: an empty frame.
 */
class NoteBoardPanel : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;
};
