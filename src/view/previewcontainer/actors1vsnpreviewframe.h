#pragma once

#include "view/previewcontainer/actorspreviewframe.h"

#include <QHBoxLayout>
#include <QList>
#include <QPointer>

class Actors1vsNPreviewFrame;
class FloatPreviewControlBar;

// The seat row's layout: tells its container when the row's width changes.
class PreviewBoxLayout : public QHBoxLayout
{
    Q_OBJECT

public:
    explicit PreviewBoxLayout(Actors1vsNPreviewFrame *owner);

    void setGeometry(const QRect &rect) override;

private:
    Actors1vsNPreviewFrame *m_owner;
    int m_lastWidth = 0;
};

// True when a's id, read as a decimal number (0 when it is none), is the
// smaller: the order of the students in the row.
bool sortStudentById(const User *a, const User *b);

/*
 * The seat row of a one-to-N class under the class board: equal 16:9 seats,
 * the teacher in the middle and the students, by numeric id, taking turns
 * left and right of the teacher. Seats float over the board's slide frame,
 * and the gather activity borrows their video for its scene and gives it
 * back. Each of the three places (row, floating, gather) has its own hover
 * control bar.
 *
 * The base of the small-class containers: they answer the row questions the
 * board's small-class layout asks (spacing, seats per row, the five-seat
 * layout) and take the seat height it computed.
 *
 * GUI thread only.
 */
class Actors1vsNPreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT

public:
    static constexpr int seatWidth = 176;
    static constexpr int seatHeight = 99;
    static constexpr int seatSpacing = 4;
    // A gather seat, 16:9, centred on the main window until the gather
    // scene places it.
    static constexpr int gatherSeatWidth = 160;
    static constexpr int gatherSeatHeight = 90;

    explicit Actors1vsNPreviewFrame(QWidget *parent = nullptr);
    ~Actors1vsNPreviewFrame() override;

    void setup() override;
    PreviewVideoHolder *addActorPreview(const User *user,
                                        QObject *stream,
                                        VideoSourceType source,
                                        StreamType type) override;
    void removeActorPreview(const QString &userId, StreamType type) override;
    void reset() override;
    // Hover bars never stay where a seat of the five-seat row was: a strip
    // that watches its seats' moves lets the bar go of a seat that moved.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showFullScreen() override { adjustPreviewFrameSize(); }
    void showNormal() override { adjustPreviewFrameSize(); }

    FloatPreviewFrame *changePreviewToFloat(const QString &userId, StreamType type) override;
    void changeFloatToPreview(const QString &userId, StreamType type) override;
    void changeCoreVideoToPreview(PreviewVideoHolder *holder) override;
    // Where seats float: the class board's slide frame.
    QWidget *getFloatRegion() override;

    // Gather: the seat's video moves into a hidden frame the gather scene
    // places and shows; null when the user has no seat in the row. A frame
    // the user already has is rendered again and reused.
    FloatPreviewFrame *changePreviewToGather(const QString &userId, StreamType type) override;
    // The gather scene gives a frame back: its video returns to the row and
    // the frame goes.
    void changeGatherToPreview(FloatPreviewFrame *frame) override;
    // The frames the gather scene did not give back go; none is left.
    void changeGaherToPreviewEnd() override;
    // The live gather frame showing (user, type); null when none.
    FloatPreviewFrame *checkExistGatherFloatPreview(const QString &userId, StreamType type) const;
    void destroyGatherPreviewFrame(FloatPreviewFrame *frame);

    // The row as the board's small-class layout sees it.
    virtual int getSpacing() const { return 0; }
    virtual int getExtSpacing() const { return 0; }
    virtual void setFrameSize(int seatHeight) { Q_UNUSED(seatHeight) }
    virtual bool is5SeatsLayout() const { return true; }
    virtual int getEasylayoutStudentNum() const { return 6; }
    // A new hidden gather frame over the main window; parent is ignored.
    virtual FloatPreviewFrame *createGatherPreviewFrame(QWidget *parent,
                                                        QList<QWidget *> dropTargets);
    // Every seat at its size, vertically centred; the row as high as a
    // seat once it holds one.
    virtual void adjustPreviewFrameSize();

protected Q_SLOTS:
    // Focus as the base does; the seat's raised hand stops waving.
    void doubleClickedPreview(const PreviewFrame *frame) override;
    // The floating seats' bar lets go of the seat, then the seat returns.
    void onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame) override;

protected:
    void removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroy) override;
    void sortListItem(PreviewVideoHolder *holder) override;
    // The base seat, hovering: the small-class containers make their seats
    // here rather than through addActorPreview, and each must show the bar.
    PreviewFrame *createActorPreviewFrame() override;
    // A floating seat in the main window's overlay, whoever asks.
    FloatPreviewFrame *createFloatPreviewFrame(QWidget *parent,
                                               QList<QWidget *> dropTargets) override;

    PreviewControlBar *gatherControlBar = nullptr;
    FloatPreviewControlBar *floatControlBar = nullptr;

private:
    // A seat of the strip moved (event is its move): the hover bar attached
    // to its stream lets go of it, since it would stay where the seat was.
    // Answers the holder it let go of, else null.
    const PreviewVideoHolder *detachBarFromMovedSeat(QObject *watched, const QEvent *event);

private Q_SLOTS:
    void onEnterFloatPreviewFrame(PreviewFrame *seat);
    void onLeftFloatPreviewFrame(PreviewFrame *seat);
    void onFloatPreviewFrameDetachPreview(PreviewVideoHolder *holder);
    void onFloatPreviewFrameDraging(const FloatPreviewFrame *frame);
    void onEnterGatherPreviewFrame(PreviewFrame *seat);
    void onLeftGatherPreviewFrame(PreviewFrame *seat);
    void onGatherPreviewFrameDetachPreview(PreviewVideoHolder *holder);

private:
    // The row changed its number of seats: say so and size them.
    void previewCountChanged();
    // The hover bar follows the pointer onto the seat and off it.
    static void attachBarTo(PreviewControlBar *bar, PreviewVideoHolder *holder);
    void detachBarFrom(PreviewControlBar *bar, PreviewFrame *seat) const;
    // Takes a returning seat's holder back from where it was parked.
    void unparkHolder(const QString &userId, StreamType type);
    // The seat shows the video it got back from the gather scene.
    void showReturnedSeat(PreviewVideoHolder *holder, const QString &userId);

    // The seat widgets sortListItem last placed in the row, in row order.
    QList<QPointer<QWidget>> m_layoutWidgets;
};
