#pragma once

#include "view/sharescreenview/screensharevideoview.h"

#include <QPointer>

/*
 * The students' share strip while the teacher shares the screen: the
 * teacher's video and the student's own camera in two fixed tiles, three
 * classmates per page below, and no controls on any tile (the tool bar keeps
 * the layout buttons only). It hides while the main window is minimised and
 * plays the class's reward broadcasts on the tiles of the rewarded users.
 * The student board creates, sets up and deletes it. GUI thread only.
 */
class StudentScreenShareVideoView : public ScreenshareVideoView
{
    Q_OBJECT

public:
    static constexpr int kSeatsPerPage = 3;

    explicit StudentScreenShareVideoView(QWidget *parent);

    // A user's hands-up state on the user's tile; null is ignored.
    void updateUserState(const UserState *state);

    SeatRenderFrame *ownTile() const { return m_ownTile; }
    PreviewVideoHolder *ownHolder() const;

    SeatRenderFrame *findSeatRenderFrame(PreviewVideoHolder *holder) const override;
    SeatRenderFrame *findSeatRenderFrame(const QString &userId) const override;

public Q_SLOTS:
    void slot_rewardToTargets(QList<QString> userIds, int count);
    void slot_mainWindowStateChanged(Qt::WindowStates state);
    void slot_previewAdded(PreviewVideoHolder *holder) override;

protected:
    QWidget *buildFixedSeatFrameUI() override;
    void changeFixedSeatFrame() override;
    void adjustFixedSeatFramePos() override;
    void takeOver(PreviewVideoHolder *holder) override;
    void previewToSeats() override;
    SeatRenderFrame *createSinglePosFrameInner(QWidget *parent,
                                               int width,
                                               int height,
                                               bool withRewardButtons) override;

private:
    void takeOwnPreview(PreviewVideoHolder *holder);
    void takeTeacher(PreviewVideoHolder *holder);

    SeatRenderFrame *m_ownTile = nullptr;
    QPointer<PreviewVideoHolder> m_ownHolder;
};
