#pragma once

// The seat holders, the stream types and QRect come with it.
#include "view/previewframe/videoholder.h"

#include <QFrame>
#include <QList>
#include <QString>

class FloatPreviewFrame;
class PreviewFrame;
class QLayout;
class User;

/*
 * The base of the seat containers: the strip of video seats the class board
 * lays out above its content. The class room page builds one per class and
 * drives it through the virtual operations below. The base keeps one seat
 * per (user id, stream type), each bound to its stream through a holder the
 * container owns; the seat widgets are its children.
 *
 * Built so far: adding, finding, removing and ordering the seats of the
 * strip and reset. Floating and gather seats, the hover control bar, focus
 * by double click and the stage count come with the seat containers.
 */
class ActorsPreviewFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;
    ~ActorsPreviewFrame() override;

    // The seat for the stream of user: the one it has (which keeps its
    // stream), else a vacant one, else a new one. Null for no user, no
    // stream, or a source no seat shows.
    virtual PreviewVideoHolder *
    addActorPreview(const User *user, QObject *stream, VideoSourceType source, StreamType type);
    // The seat of (user, type) goes; a fixed seat stays, vacant.
    virtual void removeActorPreview(const QString &userId, StreamType type);
    // The docked seat of (user, type) in the strip; null when there is none.
    virtual PreviewVideoHolder *getActorPreview(const QString &userId, StreamType type) const;
    // The holder of a strip seat; null when none.
    PreviewVideoHolder *getActorPreview(const PreviewFrame *seat) const;
    PreviewVideoHolder *findActorPreview(const User *user, StreamType type) const;
    // The floating seat of (user, type); null when it does not float.
    virtual PreviewVideoHolder *getFloatActorPreview(const QString &userId, StreamType type) const
    {
        Q_UNUSED(userId)
        Q_UNUSED(type)
        return nullptr;
    }
    // Seat lookups by user (the reward animations' seats).
    // A user's seat showing one of the user's streams (camera first, then
    // screen, then microphone); null when the user has none in the strip.
    virtual PreviewFrame *getPreviewFrameByID(const QString &userId) const
    {
        for (StreamType type : {StreamType_Video, StreamType_Screen, StreamType_Audio}) {
            const PreviewVideoHolder *holder = getActorPreview(userId, type);
            if (holder && holder->getVideoSource() != VideoSourceNone && holder->getVideoFrame())
                return holder->getVideoFrame();
        }
        return nullptr;
    }
    // A user's floating seat. Floating seats are not built yet: none.
    virtual FloatPreviewFrame *getFloatPreviewFrameByID(const QString &userId) const
    {
        Q_UNUSED(userId)
        return nullptr;
    }
    // The ids of the students seated on stage. Not built yet: none.
    virtual QList<QString> getUpPlatformStudentsID() const { return {}; }

    // Stage seating. Whether user may go on stage now (shows its own tips
    // when not); the count of students on stage; every floating seat back
    // into the strip; whether any seat floats. Seats do not float yet: no
    // check refuses, nobody is on stage and nothing floats.
    virtual bool upToPlatformOK(const User *user, bool fromDrag)
    {
        Q_UNUSED(user)
        Q_UNUSED(fromDrag)
        return true;
    }
    virtual int getUpPlatformStudentNum(bool includeFloating) const
    {
        Q_UNUSED(includeFloating)
        return 0;
    }
    // End of stage seating.

    // Builds the seats once.
    virtual void setup() {}
    // Joins the next class with the seats already built.
    void setupWithoutCreate() {}
    // The class's students, for the seats they will take.
    virtual void setStudents(const QList<User *> &students) { Q_UNUSED(students) }
    // Frees the seats of the class that was left.
    virtual void reset();
    // Lays the seats out for the full-screen or the normal window.
    virtual void showFullScreen() {}
    virtual void showNormal() {}
    // Floats the seat of (user, type) over the courseware and docks it back.
    // Seats do not float yet: no floating seat.
    virtual FloatPreviewFrame *changePreviewToFloat(const QString &userId, StreamType type)
    {
        Q_UNUSED(userId)
        Q_UNUSED(type)
        return nullptr;
    }
    virtual void changeFloatToPreview(const QString &userId, StreamType type)
    {
        Q_UNUSED(userId)
        Q_UNUSED(type)
    }
    // Every floating seat goes back into the strip.
    virtual void changeAllFloatToPreview() {}
    // Places the floating seat of (user, type); geometry in slide-frame pixels.
    virtual void changeFloatGeometry(const QString &userId, StreamType type, QRect geometry)
    {
        Q_UNUSED(userId)
        Q_UNUSED(type)
        Q_UNUSED(geometry)
    }
    // Drops the floating seat of (user, type) without docking it.
    virtual void removeFloatActorPreview(const QString &userId, StreamType type)
    {
        Q_UNUSED(userId)
        Q_UNUSED(type)
    }
    virtual bool hasFloatPreviews() const { return false; }

    // Screen share. The containers that show seats over or beside a shared
    // screen fill these in; this base has no seats to change.
    // The seats go away while a student watches the teacher's screen, and
    // come back.
    virtual void hideAllSeatFrames() {}
    virtual void recoverAllSeatFrames() {}
    // The teacher's own share starts: the seats make room for it; with
    // false they are hidden while the share tools show the class.
    virtual void onSharingScreen() {}
    virtual void showAllSeatFrames(bool show) { Q_UNUSED(show) }
    // The teacher's seat shows a picture with the name instead of the
    // camera while an area is shared, and the camera again.
    virtual void teahcerSeatShowImage(const QString &teacherName) { Q_UNUSED(teacherName) }
    virtual void recoverTeacherSeatShowDefaultImage() {}
    // End of screen share.

Q_SIGNALS:
    // The number of seats the container holds, when it changed.
    void signal_previewNumChanged(int previewNum);
    // A seat asks to fill the main content area.
    void signal_focusPreview(const PreviewVideoHolder *holder);
    // A seat was dropped onto the slide, moved there, or taken back.
    void signal_changePreviewToFloat(const PreviewVideoHolder *holder,
                                     QString actorId,
                                     StreamType streamType);
    // geometry in slide-frame pixels.
    void signal_floatPreviewGeometryChanged(QString actorId, StreamType streamType, QRect geometry);
    void signal_changeFloatToPreview(QString actorId, StreamType streamType);

protected Q_SLOTS:
    // A seat was double-clicked.
    virtual void doubleClickedPreview(const PreviewFrame *frame) { Q_UNUSED(frame) }

protected:
    // A seat widget for a new holder, as wide as the container, at the
    // profile's aspect ratio; the sort places it.
    virtual PreviewFrame *createActorPreviewFrame();
    // Puts the seats in order and into the layout.
    virtual void sortListItem(PreviewVideoHolder *holder);
    // The seats lay their layers out again.
    void resizeEvent(QResizeEvent *event) override;
    // Takes a seat widget out of the layout and deletes it later.
    void dropSeatWidget(PreviewFrame *seat);

    // The box layout of the seats, made by the derived setup().
    QLayout *previewLayout = nullptr;
    // The seats of the strip, in layout order once sorted; owned.
    QList<PreviewVideoHolder *> previews;

private:
    void vacateFixedSeat(PreviewVideoHolder *holder, const QString &userId);
};
