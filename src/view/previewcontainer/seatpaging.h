#pragma once

#include "view/previewcontainer/studentframe.h"

#include <QList>

#include <optional>

/*
 * The arithmetic of the small-class seat pages, apart from the widgets: which
 * student seats a page shows, where the next and previous pages start, how
 * the seats are ordered and which page arrows apply. The five-seat row pages
 * among the seated students only (away students keep their place on every
 * page); the sixteen-seat grid pages through every seat, sixteen at a time.
 * Seats are read in list order; nothing here touches a widget.
 */
namespace SeatPaging {

using Seats = QList<StudentFrame *>;

// Where the page of count seated students next to start begins: direction 1
// the next page (start when there is none), -1 the previous one (the first
// seated seat, or 0, when there is none), 0 the first seated seat from start
// on (start when there is none, or when start is past the end). The seat at
// index skip (the student's own, which stands apart) is never counted.
int downStudentStartIndex(const Seats &seats, int start, int count, int direction, int skip = -1);

struct FiveSeatPage
{
    int start = 0;
    // Per seat, in list order: on the page.
    QList<bool> visible;
    // Filler seats that keep a short last page as wide as a full one.
    int fillers = 0;
};

// The five-seat row's page after a turn in direction (-1, 1, or 0 to stay)
// from start, with places for seatsPerPage students.
FiveSeatPage fiveSeatPage(const Seats &seats, int start, int seatsPerPage, int direction);

struct PageButtons
{
    bool shown = false;
    bool left = false;
    bool right = false;
};

// The page strip of the five-seat row: shown while some seated student is
// on the page and the seated and away students do not fit on one; an arrow
// on each side where a seated student is off the page. A seated seat at index
// skip (the student's own, which stands apart) is never counted.
PageButtons fiveSeatPageButtons(const Seats &seats, int seatsPerPage, int skip = -1);
// The page strip of the sixteen-seat grid, from the number of assigned seats.
PageButtons sixteenSeatPageButtons(const Seats &seats, int start, int seatsPerPage);

// The first seat of the grid's page after a turn in direction; a turn past
// the last seat keeps the page.
int sixteenSeatStart(int start, int direction, int seatCount, int seatsPerPage);

// Seated and away students first, in their order, then the other seats;
// every seat's fiveOrder becomes its place.
void resortFiveSeats(Seats &seats);
// Empty seats last, then by the time the student was first seated in the
// course (never seated last; ties keep their order); fiveOrder as above.
void resortSixteenSeats(Seats &seats);

// The five-seat page to show for the roll call of the seat at index
// (-1 for none); no value when the page stays as it is.
std::optional<int>
fiveSeatRollCallStart(const Seats &seats, int start, int index, int seatsPerPage);
// The grid's page turn (-1, 1) that brings the seat at index on screen; 0
// when it is there already or there is no such seat.
int sixteenSeatRollCallDirection(int start, int index, int seatsPerPage);

} // namespace SeatPaging
