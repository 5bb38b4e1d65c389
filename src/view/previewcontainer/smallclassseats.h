#pragma once

#include "view/previewcontainer/studentframe.h"

#include "controller/contextcontrollers.h"
#include "model/classtypes.h"
#include "view/previewframe/videosourcetypes.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <initializer_list>

class ClassController;
class DeviceController;
class PreviewFrame;
class PreviewVideoHolder;
class User;
class QBoxLayout;
class QObject;
class QWidget;
class VideoHolder;

/*
 * What the small-class seat containers (the teacher's strips and the
 * student's row) share: where they find the class, the board and the
 * current user, and the bookkeeping on their lists of student seats. The
 * containers keep their own layouts and pages; of those, only the three
 * boxes of the five-seat row are handled here. GUI thread only.
 */
namespace SmallClassSeats {

using Seats = QList<StudentFrame *>;

// Seats are 16:9; widths truncate.
inline QSize wideSeat(int height)
{
    return {height * 16 / 9, height};
}

const User *self();
// A teacher's client in a small class: the one that owns the layout button.
bool smallClassTeacher();
using appcontext::classController;
using appcontext::deviceController;
// The current class is running.
bool classOngoing();
// A joined user, else a roster student; null for neither.
const User *knownUser(const QString &userId);

// The layout the teacher chose last ("smallClassLayout" in the local data):
// 0 the sixteen-seat grid when that is stored as "0", else 1 the five-seat
// row; remember() stores it.
int rememberedLayout();
void rememberLayout(int layoutType);
// Every application of a layout is reported and counted.
void reportLayoutApplied(bool fiveSeats);

// The stream on a seat outside the strip plays everything it was asked for.
void playFully(const VideoHolder *holder);
// The holder of seat's widget plays its video only while the seat is on
// the page; off the page only its audio plays.
void playOnPage(const QList<PreviewVideoHolder *> &holders, const StudentFrame *seat, bool show);

// The seat record showing frame; -1 for none (and for no frame).
int indexOfSeat(const Seats &seats, const PreviewFrame *frame);
StudentFrame *seatOf(const Seats &seats, const PreviewVideoHolder *holder);
// The first unassigned seat, now the user's; null when all are taken.
StudentFrame *allocSeat(Seats &seats, const QString &userId);
bool hasAwaySeat(const Seats &seats);
int countInState(const Seats &seats, int state);

// The first seated seat after index, other than skip; -1 for none.
int nextSeatedIndex(const Seats &seats, int index, int skip = -1);
// A newly seated student takes the place of the first absent seat, so that
// the seated students stay together: the seat of frame, when it is absent,
// changes places with the first absent seat (the first record stays where
// it is).
void putFrameToFront(Seats &seats, const PreviewFrame *frame);

// The boxes of the five-seat row that hold the student seats, by state.
struct StateRows
{
    QBoxLayout *away;
    QBoxLayout *seated;
    QBoxLayout *absent;
};
// The seat's widget moves to the end of the box of its state; an away seat
// keeps its place among the away seats, a seat nobody took stays put.
void moveToStateRow(const StudentFrame *seat, const StateRows &rows);
// The five-seat row laid out afresh: the seats in their five-seat order,
// each in the box of its state (seats nobody took with the absent ones),
// absent seats hidden and off the page.
void layOutFiveSeatRow(Seats &seats, const StateRows &rows);

// A holder fixed to seat for user, rendered there and kept in holders.
PreviewVideoHolder *
fixedHolder(QList<PreviewVideoHolder *> &holders, User *user, PreviewFrame *seat);
// The teacher's stream goes to the teacher's seat: the teacher's holder is
// made with the first stream (kept in holder and holders), and the seat
// shows the video and its bar.
PreviewVideoHolder *seatTeacher(PreviewVideoHolder *&holder,
                                QList<PreviewVideoHolder *> &holders,
                                User *teacher,
                                VideoSourceType source,
                                QObject *stream,
                                StreamType type,
                                PreviewFrame *seat);
// The teacher's seat takes teacherSize, every seat of the lists seatSize,
// each laying its layers out again.
void resizeSeats(PreviewFrame *teacher,
                 QSize teacherSize,
                 std::initializer_list<const Seats *> lists,
                 QSize seatSize);
// Every seat of the teacher and of the lists vanishes for a moment with the
// strip, and comes back.
void hideSeatsForAMoment(QWidget *strip,
                         PreviewFrame *teacher,
                         std::initializer_list<const Seats *> lists);
void recoverSeats(QWidget *strip,
                  PreviewFrame *teacher,
                  std::initializer_list<const Seats *> lists);

// A strip's reset lets its seats go: each seat's widget leaves the strip's
// boxes (through takeOut), hides, and is deleted once control is back in the
// event loop, since the hover bar and the holders let go of it only in the
// reset of the base that follows (and a seat may be amid an event of its
// own); the seat records go and the lists are emptied. dropSeat does the same
// for one seat (the teacher's), null afterwards.
void dropSeats(std::initializer_list<Seats *> lists, const std::function<void(QWidget *)> &takeOut);
void dropSeat(PreviewFrame *&seat, const std::function<void(QWidget *)> &takeOut);

// A student goes on stage: the microphone state is kept in the seat and the
// student is heard. Back from stage, the kept state returns (unless the
// student was muted meanwhile) and the groups hear of it.
void unmuteOnStage(StudentFrame *seat, const QString &userId);
void restoreAfterStage(const StudentFrame *seat, const QString &userId);

// The exchange sort the seat orders were always kept with: each later seat
// whose key is smaller changes places with the earlier one.
template<typename Less>
void exchangeSort(Seats &seats, Less less)
{
    for (int i = 0; i < seats.size(); ++i) {
        for (int j = i + 1; j < seats.size(); ++j) {
            if (less(seats.at(j), seats.at(i)))
                seats.swapItemsAt(i, j);
        }
    }
}

} // namespace SmallClassSeats
