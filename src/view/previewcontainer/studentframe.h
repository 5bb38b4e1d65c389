#pragma once

#include <QString>
#include <QtGlobal>

class PreviewFrame;

/*
 * One student seat of the small-class rows: the seat widget and what the
 * row knows of the student in it. A plain record, owned by its container.
 */
struct StudentFrame
{
    // What a seat shows; passed on to PreviewFrame::updateUserSeatStatus.
    enum State {
        State_Empty = 0,  // no student has taken the seat
        State_Absent = 1, // a listed or earlier student without a stream: the name shows
        State_Seated = 2, // the student's video plays in the seat
        State_Away = 3,   // the video is on stage, in the core video or gathered
    };

    PreviewFrame *frame = nullptr;
    // When the student was first seated in the course, in seconds since
    // 1970; -1 for never. Orders the sixteen-seat grid.
    qint64 seatOrder = -1;
    int state = State_Empty;
    // The seat is on the page on screen.
    bool visible = false;
    QString userId;
    // Position in the five-seat order, rewritten with that order.
    int fiveOrder = 0;
    // The student's order id from the roster.
    int orderId = -1;
    // The student's microphone as it was when the video left the seat.
    bool downAudioMuted = true;
    bool assigned = false;
};
