#pragma once

#include "view/common/framebase.h"

/*
 * The floating speaker notes of the courseware page. Not built yet: an empty
 * floating frame.
 */
class CoursewareNotesFrame : public FrameBase
{
    Q_OBJECT

public:
    // A tracked tool window over the class room, frameless and see-through.
    explicit CoursewareNotesFrame(QWidget *parent)
        : FrameBase(parent)
    {
        setWindowFlag(Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        SetTrackVisible(true, false);
    }

    void hideWindow() { setVisible(false); }
};
