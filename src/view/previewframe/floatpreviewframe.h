#pragma once

#include "view/common/framebase.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>

#include <memory>

class PreviewFrame;
class PreviewVideoHolder;
class QImage;
class QMouseEvent;
class TNinePatch;

// One drop target's share of the floating frame's area, and its place in
// the frame's list of targets.
struct ScoredWidget
{
    double score = 0.0;
    int index = 0;
};

// Orders the best target first.
bool ScoredWidgetGreatThan(const ScoredWidget &a, const ScoredWidget &b);

/*
 * A participant's seat floating over the class board in a frameless tool
 * window of its own: the teacher drags it off the seat strip, moves it,
 * resizes it with the grip in its corner, and double-clicks it (or drops it
 * over the strip) to send it back. It builds its own seat and its own holder
 * for the strip holder it is given, and points the stream at the new seat.
 *
 * A drop scores every drop target by the share of the frame's area lying on
 * it; the best one takes the frame when it holds more than 30 %, and the
 * frame is then kept inside it. Only a teacher's client moves floating
 * seats with the mouse; the others follow the teacher's messages through
 * forceMoveGeometry() and the arrangement (FloatPreviewAutoAdjustMgr).
 *
 * All geometry is global (screen) coordinates. GUI thread only.
 */
class FloatPreviewFrame : public FrameBase
{
    Q_OBJECT

public:
    // How the floated seats are placed: where the teacher drags them, or
    // arranged automatically.
    enum LayoutMode {
        LayoutMode_Free = 0,
        LayoutMode_Auto = 1,
    };
    // How an arranged cell is used: filled, or holding a centred seat 35 %
    // of the board high that stays inside its drop target.
    enum enPosType {
        PosType_FillCell = 1,
        PosType_CenterFixed = 2,
    };

    // Drops below this share of the frame's area on the best target miss.
    static constexpr float kDropShare = 0.3f;
    static constexpr int kMinGripWidth = 162;
    static constexpr int kGripSide = 20;
    static constexpr int kHoverMs = 50;
    static constexpr int kFollowMs = 200;
    static constexpr int kFollowTicks = 10;
    static constexpr int kDragThresholdPx = 5;

    explicit FloatPreviewFrame(QWidget *parent = nullptr, QList<QWidget *> dropTargets = {});
    ~FloatPreviewFrame() override;

    // Builds the frame's seat and holder for the strip holder and shows the
    // frame; a frame attached before lets go of its seat first.
    virtual void attachPreview(PreviewVideoHolder *holder);
    // Lets go of the holder and the seat; the frame stays, hidden.
    virtual void detachPreview();

    PreviewFrame *getPreviewFrame() const;
    PreviewVideoHolder *getPreviewHolder() const { return m_floatHolder.data(); }
    QWidget *dropTarget() const { return m_dropTarget; }
    bool isDragging() const { return m_dragging; }
    bool isResizing() const { return m_resizing; }
    QRect arrangedRect() const { return m_arrangedRect; }
    QLabel *resizeGrip() const { return m_resizeGrip; }
    // The frame's rectangle on screen, as a window or as a child.
    QRect globalGeometry() const;
    void setGlobalGeometry(const QRect &rect);

    void setScale(int w, int h);
    void setBorder(int border) { m_border = border; }
    void setUsedByGather();
    // The frame takes the mouse while shown, also once shown later (the
    // button still held where a drag began).
    void setGrabMouse(bool grab);
    // The frame follows the pressed mouse from its centre.
    void setDragingFalg(bool dragging);
    // rect: in target's coordinates.
    void forceMoveGeometry(QWidget *target, const QRect &rect);
    // Drops the frame on the board where it stands (a student put on stage).
    void forceSeatup();
    void changeToRect(const QRect &rect, enPosType posType);
    // Turns cell into a seat 35 % of boardHeight high, centred in it.
    void getCenterFixPos(QRect &cell, int boardHeight) const;
    void autoAdjustPostion();
    void notifyGeometryChanged();
    // rect: global. follow: keep the frame at its place in target while the
    // board settles.
    void dropOnWidget(QWidget *target, const QRect &rect, bool follow);

    // The shares of frame on each target, best first.
    static QList<ScoredWidget> scoreTargets(const QRect &frame, const QList<QRect> &targets);
    // rect fitted into target (global), shrunk at the given aspect ratio
    // when it is larger.
    static QRect clampInto(const QRect &rect, const QRect &target, float scaleW, float scaleH);

public Q_SLOTS:
    void setVisible(bool visible) override;
    void raise();

Q_SIGNALS:
    void signal_doubleClickFloatFrame(const FloatPreviewFrame *frame);
    void signal_onDragingStart(const FloatPreviewFrame *frame);
    void signal_onDragingMove(const FloatPreviewFrame *frame);
    void signal_onDrop(QWidget *dropTarget, const FloatPreviewFrame *frame, bool firstDrop);
    void signal_onGeometryChanged(const FloatPreviewFrame *frame, QRect geometry);
    void signal_onDetachPreview(PreviewVideoHolder *holder);
    void signal_left(PreviewFrame *seat);
    void signal_enter(PreviewFrame *seat);

protected Q_SLOTS:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    virtual void mouseEnter(bool isEnter);
    void adjustSize();

private Q_SLOTS:
    void doubleClickFrame(const PreviewFrame *frame);
    void windowStateChanged(Qt::WindowStates windowState);
    void doubleClickPreview_sensors(const PreviewFrame *frame);

protected:
    using FrameBase::mouseEnter;
    virtual void onDrop();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

    // Puts the frame at rect (global) clamped into target, remembers its
    // place there and follows the target for a while.
    void settleInto(QWidget *target, const QRect &rect, int followMs, int followTicks);
    void stopFollow();
    bool isTeacher() const { return m_teacher; }

    bool m_dragging = false;

private:
    void createPreviewFrame();
    void createResizeGrip();
    void makeFloatPreviewVideoHolder(PreviewVideoHolder *stripHolder);
    void onStartDrag();
    void dragTo(const QPoint &globalPos);
    void dropOnWidgetNormal(QWidget *target, const QRect &rect, bool follow);
    void dropOnWidgetAutoAdjust(QWidget *target, const QRect &rect);
    void followTick();
    void hoverTick();
    void stopHover();
    void reportGeometryIfChanged();
    void updateSeatUserState();
    bool gripEvent(QEvent *event);
    QString holderUserId() const;

    QSharedPointer<PreviewVideoHolder> m_floatHolder;
    QPointer<PreviewFrame> m_seat;
    std::unique_ptr<QPoint> m_pressPoint;
    bool m_resizing = false;
    QPointer<QFrame> m_videoFrame;
    QPointer<QWidget> m_foreground;
    std::unique_ptr<QImage> m_backgroundImage;
    std::unique_ptr<TNinePatch> m_background;
    QList<QPointer<QWidget>> m_dropTargets;
    QPointer<QWidget> m_dropTarget;
    QPoint m_targetOffset;
    int m_followTimer = 0;
    int m_hoverTimer = 0;
    int m_followCount = 0;
    QRect m_dragStartGeometry;
    bool m_teacher = false;
    QRect m_arrangedRect{QPoint(0, 0), QPoint(-1, -1)};
    QRect m_reportedGeometry;
    float m_scaleWidth = 4.0f;
    float m_scaleHeight = 3.0f;
    int m_border = 3;
    bool m_grabbing = false;
    QPointer<QLabel> m_resizeGrip;
    bool m_gripPressed = false;
    int m_gripPressX = 0;
    int m_gripPressY = 0;
    bool m_gather = false;
};
