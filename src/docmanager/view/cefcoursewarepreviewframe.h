#pragma once

#include "view/common/framebase.h"

/*
 * The floating slide sorter over the courseware. Not built yet: an empty
 * floating frame.
 */
class CefCoursewarePreviewFrame : public FrameBase
{
    Q_OBJECT

public:
    // A tracked tool window over the class room, frameless and see-through.
    explicit CefCoursewarePreviewFrame(QWidget *parent)
        : FrameBase(parent)
    {
        setWindowFlag(Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        SetTrackVisible(true, false);
    }

    void hideWindow() { setVisible(false); }
};
