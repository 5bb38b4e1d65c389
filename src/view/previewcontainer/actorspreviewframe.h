#pragma once

// The seat holders, the stream types and QRect come with it.
#include "view/previewframe/videoholder.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class FloatPreviewFrame;
class PreviewControlBar;
class PreviewFrame;
class QLayout;
class User;
class UserState;

/*
 * The base of the seat containers: the strip of video seats the class board
 * lays out above or beside its content. The class room page builds one per
 * class and drives it through the virtual operations below. The base keeps
 * one seat per (user id, stream type), each bound to its stream through a
 * holder the container owns; the seat widgets are its children. It turns a
 * double click on a seat into a focus request, counts the students on stage
 * (their seats float) and cleans everything up on reset.
 *
 * A strip seat dragged off the strip floats over the class board in a
 * FloatPreviewFrame of its own; its holder is parked in floatPreviewHolders
 * (a fixed seat stays in the strip, vacant) until the seat comes back.
 *
 * GUI thread only.
 */
class ActorsPreviewFrame : public QFrame
{
    Q_OBJECT

public:
    // Created without a parent: the class room page places it.
    explicit ActorsPreviewFrame(QWidget *parent = nullptr);
    ~ActorsPreviewFrame() override;

    // Builds the seats once; every container has its own layout, the base
    // none.
    virtual void setup() {}
    // Re-entering the class room with the seats already built is not
    // supported; the test installation says so.
    void setupWithoutCreate();
    // The class's students, for the seats they will take.
    virtual void setStudents(const QList<User *> &students);

    // The seat for the stream of user: the one it has (which keeps its
    // stream), else a vacant one, else a new one. Null for no user, no
    // stream, or a source no seat shows.
    virtual PreviewVideoHolder *
    addActorPreview(const User *user, QObject *stream, VideoSourceType source, StreamType type);
    // The seat of (user, type) goes; a fixed seat stays, vacant. The user's
    // floating and gather seats go with it.
    virtual void removeActorPreview(const QString &userId, StreamType type);
    // The seat of holder leaves the strip for good: its holder is deleted.
    virtual void changeToCoreVideoRemoveActorPreview(const PreviewVideoHolder *holder);
    // Lays the seats out for the full-screen or the normal window.
    virtual void showFullScreen() {}
    virtual void showNormal() {}

    // The holder of (user, type) in the strip; null when there is none.
    virtual PreviewVideoHolder *getActorPreview(const QString &userId, StreamType type) const;
    // The user's first holder in the strip, whatever its stream type.
    PreviewVideoHolder *getActorPreview(const QString &userId) const;
    // The holder of a seat widget: in the strip, floating, or (while the
    // class gathers) in the gather scene; null when none.
    PreviewVideoHolder *getActorPreview(const PreviewFrame *seat) const;
    // The holder addActorPreview gives user: its own, else a vacant seat.
    PreviewVideoHolder *findActorPreview(const User *user, StreamType type) const;
    // A user's seat showing one of the user's streams (camera first, then
    // screen, then microphone); null when the user has none in the strip.
    virtual PreviewFrame *getPreviewFrameByID(const QString &userId) const;
    // The seats of the strip's seat list.
    int previewCount() const { return previews.size(); }
    // The holders of the strip's seat list, in layout order.
    const QList<PreviewVideoHolder *> &getPreviewList() const { return previews; }
    // Passes a user's state to every seat of that user, docked or floating.
    void updateUserState(const UserState *state);

    // Floating seats (a student on stage) and gather seats. A floating seat
    // is found by (user id, stream type), a gather seat by the user id.
    // The floating seat's holder of (user, type); null when it does not float.
    virtual PreviewVideoHolder *getFloatActorPreview(const QString &userId, StreamType type) const;
    // The user's floating seat, else (while the class gathers) the user's
    // gather seat; null when none.
    FloatPreviewFrame *getFloatPreviewFrameByID(const QString &userId) const;
    // Floats the seat of (user, type) over the board; null when refused.
    virtual FloatPreviewFrame *changePreviewToFloat(const QString &userId, StreamType type);
    // Closes the floating seat and docks the user's seat in the strip again.
    virtual void changeFloatToPreview(const QString &userId, StreamType type);
    // Every floating seat goes back into the strip.
    virtual void changeAllFloatToPreview();
    // Places the floating seat of (user, type); geometry in float-region
    // pixels.
    virtual void changeFloatGeometry(const QString &userId, StreamType type, QRect geometry);
    // Closes the floating seat of (user, type) without docking it.
    virtual void removeFloatActorPreview(const QString &userId, StreamType type);
    // Closes the user's gather seat, whatever the stream type.
    virtual void removeGatherActorPreview(const QString &userId, StreamType type);
    // Dead entries count too.
    bool hasFloatPreviews() const { return !floatPreviews.isEmpty(); }
    // Where seats float and are dropped: the class board's content frame.
    virtual QWidget *getFloatRegion();
    // Size of a new floating seat.
    static constexpr int kFloatSeatWidth = 240;
    static constexpr int kFloatSeatHeight = 180;
    // End of floating seats.

    // The core-video slot and gather mode; the containers that have them
    // fill these in.
    virtual void changePreviewToCoreVideo(const PreviewVideoHolder *holder) { Q_UNUSED(holder) }
    virtual void changeCoreVideoToPreview(PreviewVideoHolder *holder) { Q_UNUSED(holder) }
    virtual void changePreviewToGaherBegin() {}
    virtual FloatPreviewFrame *changePreviewToGather(const QString &userId, StreamType type)
    {
        Q_UNUSED(userId)
        Q_UNUSED(type)
        return nullptr;
    }
    virtual void changeGatherToPreview(FloatPreviewFrame *frame) { Q_UNUSED(frame) }
    virtual void changeGaherToPreviewEnd() {}

    // Students on stage: a student is on stage while the student's seat
    // floats (includeCoreVideo also counts the core-video slot).
    int getUpPlatformStudentNum(bool includeCoreVideo) const;
    // Whether user may go on stage now; a refused student pops the teacher
    // board's hint. fromDoubleClick leaves the core-video slot uncounted.
    virtual bool upToPlatformOK(const User *user, bool fromDoubleClick);
    // Appends the user id of every floating seat, in order.
    void getUpPlatformStudentsID(QList<QString> &ids) const;
    // How many students may stand on stage; -1: none.
    virtual int getMaxiableFloatPreview() const { return -1; }
    virtual bool isFrameShow(const QString &userId) const
    {
        Q_UNUSED(userId)
        return true;
    }

    // Screen share. The containers that show seats over or beside a shared
    // screen fill these in; this base has no seats to change.
    // The seats go away while a student watches the teacher's screen, and
    // come back.
    virtual void hideAllSeatFrames() {}
    virtual void recoverAllSeatFrames() {}
    // The teacher's own share starts: every floating seat goes back.
    virtual void onSharingScreen() { changeAllFloatToPreview(); }
    // With false the seats are hidden while the share tools show the class.
    virtual void showAllSeatFrames(bool show) { Q_UNUSED(show) }
    // The teacher's seat shows a picture with the name instead of the
    // camera while an area is shared, and the camera again.
    virtual void teahcerSeatShowImage(const QString &teacherName) { Q_UNUSED(teacherName) }
    virtual void recoverTeacherSeatShowDefaultImage() {}
    // End of screen share.

    // Frees the seats of the class that was left, floating and gather
    // seats included.
    virtual void reset();

    // The seats, and the pictures the engine draws into them, follow a new
    // size of the row.
    void resizePreviewFrames();

public Q_SLOTS:
    // The random roll call shows or hides a student's seat.
    virtual void slot_showRandomRollCallStudent(QString userId, bool show);

Q_SIGNALS:
    // A double click asks for the seat to become the main picture.
    void signal_focusPreview(const PreviewVideoHolder *holder);
    // The number of seats the container holds, when it changed.
    void signal_previewNumChanged(int previewNum);
    void signal_previewAdded(PreviewVideoHolder *holder);
    // A user's seat left: the user id and a second text, empty here.
    void signal_previewRemoved(const QString &userId, const QString &detail);
    void signal_widthChanged(int width);
    // A seat was dropped onto the slide, moved there, or taken back.
    void signal_changePreviewToFloat(const PreviewVideoHolder *holder,
                                     QString actorId,
                                     StreamType streamType);
    // geometry in slide-frame pixels.
    void signal_floatPreviewGeometryChanged(QString actorId, StreamType streamType, QRect geometry);
    void signal_changeFloatToPreview(QString actorId, StreamType streamType);

protected Q_SLOTS:
    // A seat was double-clicked: a focus request while the class runs.
    virtual void doubleClickedPreview(const PreviewFrame *frame);
    // The pointer entered or left a seat: where the hover control bar
    // attaches and detaches.
    void onEnterPreviewFrame(PreviewFrame *seat);
    void onLeftPreviewFrame(PreviewFrame *seat);
    // A seat is dragged off the strip: it floats under the pressed mouse.
    void slot_dragPreview(const PreviewFrame *seat);
    // A floating seat was dropped, moved (global geometry) or double-clicked.
    void onFloatDrop(QWidget *target, const FloatPreviewFrame *frame, bool firstDrop);
    void onFloatGeometryChanged(const FloatPreviewFrame *frame, QRect geometry);
    virtual void onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame);

protected:
    // The one hover control bar of the container: a child of the main window,
    // set up and hidden, so that it outlives every seat it attaches to.
    PreviewControlBar *createPreviewControlBar();
    void detachPreviewControlBar();

    // A seat widget for a new holder, as wide as the container, at the
    // profile's aspect ratio; the sort places it.
    virtual PreviewFrame *createActorPreviewFrame();
    // Takes holder's seat out of the strip. A fixed seat stays, vacant; any
    // other seat widget goes and the holder survives outside the strip
    // unless destroy is true. A holder not in the strip has its floating
    // seat closed.
    virtual void removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroy);
    // Puts the seats in order and into the layout.
    virtual void sortListItem(PreviewVideoHolder *holder);
    // The floating seats' count changed.
    virtual void floatPreviewNumChanged() {}
    virtual FloatPreviewFrame *createFloatPreviewFrame(QWidget *parent,
                                                       QList<QWidget *> dropTargets);
    void connectFloatFrameSignals(FloatPreviewFrame *frame);
    // The seats lay their layers out again.
    void resizeEvent(QResizeEvent *event) override;
    // The holder lets go of its stream: no canvas, no source, no stream
    // object, no stream type; its user and seat stay.
    static void dropStream(PreviewVideoHolder *holder);
    // Takes a seat widget out of the layout and deletes it later.
    void dropSeatWidget(PreviewFrame *seat);
    // The seat shows the user's stream again: hover and leave reach the
    // container once.
    void connectHover(PreviewFrame *seat);
    void disconnectHover(PreviewFrame *seat);
    // A fixed seat stays in place, empty: no stream, the student's record
    // from the registry, the look of a seat whose user left.
    void vacateFixedSeat(PreviewVideoHolder *holder, const QString &userId);
    // The seat height for a width, at the profile's seat aspect ratio.
    static int seatHeightFor(int width);
    // Whether the profile asks for 16:9 seats rather than 4:3.
    static bool wideSeats();

    // The box layout of the seats, made by the derived setup().
    QLayout *previewLayout = nullptr;
    // The seats of the strip, in layout order once sorted; owned.
    QList<PreviewVideoHolder *> previews;
    // Holders taken out of the strip while their user's seat floats; owned.
    QList<PreviewVideoHolder *> floatPreviewHolders;
    QList<QPointer<FloatPreviewFrame>> floatPreviews;
    QList<QPointer<FloatPreviewFrame>> gatherPreviews;
    // True only while a double click's focus request is being emitted.
    bool focusSwitching = false;
    // The shared hover control bar of the seats; null until a container
    // creates it.
    PreviewControlBar *previewControlBar = nullptr;

private:
    // Closes a floating or gather seat the container still tracks.
    static void closeLeakedFrame(FloatPreviewFrame *frame);
};
