#include "view/previewcontainer/seatpaging.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSeatPaging, "classdesk.view.seatpaging")

namespace SeatPaging {

namespace {

bool isSeated(const StudentFrame *seat)
{
    return seat->state == StudentFrame::State_Seated;
}

bool isAway(const StudentFrame *seat)
{
    return seat->state == StudentFrame::State_Away;
}

int seatpagingCountOf(const Seats &seats, bool (*matches)(const StudentFrame *))
{
    return int(std::count_if(seats.cbegin(), seats.cend(), matches));
}

// The seats that match move behind the others, each group in its order.
void moveToEnd(Seats &seats, bool (*matches)(const StudentFrame *))
{
    std::stable_partition(seats.begin(), seats.end(), [matches](const StudentFrame *seat) {
        return !matches(seat);
    });
}

void numberFiveOrder(Seats &seats)
{
    for (int i = 0; i < seats.size(); ++i)
        seats.at(i)->fiveOrder = i;
}

} // namespace

int downStudentStartIndex(const Seats &seats, int start, int count, int direction, int skip)
{
    const int n = seats.size();
    const auto seatedAt = [&seats, skip](int j) {
        return j != skip && isSeated(seats.at(j));
    };
    const auto firstSeatedFrom = [n, &seatedAt](int from) {
        for (int j = qMax(from, 0); j < n; ++j) {
            if (seatedAt(j))
                return j;
        }
        return -1;
    };
    if (direction > 0) {
        int seated = 0;
        for (int j = start + 1; j < n; ++j) {
            if (seatedAt(j) && ++seated == count)
                return j;
        }
        return start;
    }
    if (direction < 0) {
        int seated = 0;
        for (int j = qMin(start, n) - 1; j >= 0; --j) {
            if (seatedAt(j) && ++seated == count)
                return j;
        }
        return qMax(firstSeatedFrom(0), 0);
    }
    if (start >= n)
        return start;
    const int first = firstSeatedFrom(start);
    return first < 0 ? start : first;
}

FiveSeatPage fiveSeatPage(const Seats &seats, int start, int seatsPerPage, int direction)
{
    FiveSeatPage page;
    const int away = seatpagingCountOf(seats, isAway);
    const int total = seatpagingCountOf(seats, isSeated) + away;
    page.start = total <= seatsPerPage ? 0 : start;
    for (const StudentFrame *seat : seats)
        page.visible.append(isAway(seat));
    // Away students keep their places on every page; the rest is paged.
    const int places = seatsPerPage - away;
    if (places <= 0)
        return page;
    if (direction != 0)
        page.start = downStudentStartIndex(seats, page.start, places, direction);
    else if (!(seatsPerPage < total && page.start < total))
        page.start = 0;
    if (page.start < 0) {
        qCWarning(lcSeatPaging) << "error error error error  "
                                   "updateStudentSeatsShow";
        page.start = 0;
    }
    int shown = 0;
    for (int i = page.start; i < seats.size(); ++i) {
        if (!isSeated(seats.at(i)))
            continue;
        page.visible[i] = shown < places;
        shown = qMin(shown + 1, places);
    }
    if (shown < places && seatsPerPage < total)
        page.fillers = places - shown;
    return page;
}

PageButtons fiveSeatPageButtons(const Seats &seats, int seatsPerPage, int skip)
{
    PageButtons buttons;
    bool anyShown = false;
    int total = seatpagingCountOf(seats, isAway);
    for (int i = 0; i < seats.size(); ++i) {
        const StudentFrame *seat = seats.at(i);
        if (i == skip || !isSeated(seat))
            continue;
        ++total;
        if (seat->visible)
            anyShown = true;
        else if (anyShown)
            buttons.right = true;
        else
            buttons.left = true;
    }
    if (!anyShown || total <= seatsPerPage)
        return {};
    buttons.shown = true;
    return buttons;
}

PageButtons sixteenSeatPageButtons(const Seats &seats, int start, int seatsPerPage)
{
    const int assigned = int(std::count_if(
            seats.cbegin(), seats.cend(), [](const auto *seat) { return seat->assigned; }));
    if (assigned <= seatsPerPage)
        return {};
    return {true, start != 0, seatsPerPage + start < seats.size()};
}

int sixteenSeatStart(int start, int direction, int seatCount, int seatsPerPage)
{
    const int turned = start + seatsPerPage * direction;
    if (turned < 0)
        return 0;
    return turned < seatCount ? turned : start;
}

void resortFiveSeats(Seats &seats)
{
    moveToEnd(seats, [](const StudentFrame *seat) { return !isSeated(seat) && !isAway(seat); });
    numberFiveOrder(seats);
}

void resortSixteenSeats(Seats &seats)
{
    moveToEnd(seats,
              [](const StudentFrame *seat) { return seat->state == StudentFrame::State_Empty; });
    // Read unsigned, "never seated" (-1) is the largest key.
    std::stable_sort(seats.begin(), seats.end(), [](const auto *a, const auto *b) {
        return quint64(a->seatOrder) < quint64(b->seatOrder);
    });
    numberFiveOrder(seats);
}

std::optional<int> fiveSeatRollCallStart(const Seats &seats, int start, int index, int seatsPerPage)
{
    const int away = seatpagingCountOf(seats, isAway);
    if (seatpagingCountOf(seats, isSeated) + away <= seatsPerPage)
        return 0;
    const int places = seatsPerPage - away;
    if (places <= 0)
        return std::nullopt;
    qCDebug(lcSeatPaging) << "nRemainShowSeatNum=" << places << "nSeatNum=" << seats.size()
                          << "ishowid=" << index << "m_nStudentShowStartIndex=" << start;
    // The first seat is never paged to.
    if (index == 0) {
        qCDebug(lcSeatPaging) << "show myself";
        return std::nullopt;
    }
    if (index >= start && index < start + places) {
        qCDebug(lcSeatPaging) << "no need change";
        return std::nullopt;
    }
    if (index >= start + places)
        return index - (index - start) % places;
    const int pagesBack = (start - index + places - 1) / places;
    const int pageStart = start - pagesBack * places;
    if (pageStart < 0) {
        qCDebug(lcSeatPaging) << "show index 0";
        return 0;
    }
    return pageStart;
}

int sixteenSeatRollCallDirection(int start, int index, int seatsPerPage)
{
    if (index < 0 || (index >= start && index < start + seatsPerPage))
        return 0;
    return index < start ? -1 : 1;
}

} // namespace SeatPaging
