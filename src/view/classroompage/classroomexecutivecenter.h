#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QRect;
class QSize;
class QWidget;
class RewardPopViewRight;
class TeacherClassController;

/*
 * Carries out the teacher's class-wide actions that several bars offer:
 * mute or unmute all students, authorise or withdraw all students, and the
 * reward-all pop-up. Checks the class first, refuses with a tip where the
 * action is not allowed, hands the action to the teacher's controller and
 * tells the bars when it is done. One for the program; GUI thread only.
 */
class ClassRoomExecutiveCenter : public QObject
{
    Q_OBJECT

public:
    static ClassRoomExecutiveCenter *instance();

    void toggleMuteAllAudio();
    void toggleAuthorizeAll(bool authorize);
    // Shows the reward-all pop-up beside the anchor; placement 0-7 goes
    // clockwise from the left (see rewardPopUpPosition).
    void rewardAll(QWidget *anchor, int placement);

    // Where the pop-up's top-left corner goes for an anchor at that global
    // place: left (0), left below (1), below (2 and unknown values), right
    // below (3), right (4), right above (5), above (6), left above (7).
    static QPoint rewardPopUpPosition(const QRect &anchor, const QSize &popUp, int placement);

    // The pop-up while it exists.
    RewardPopViewRight *rewardPopView() const { return m_rewardPopView; }

Q_SIGNALS:
    void signal_toggleMuteAllAudioEnd();
    void signal_toggleAuthorizeAllEnd();

private:
    ClassRoomExecutiveCenter() = default;
    // Whether the all-authorise limit lets the toggle through; shows the tip
    // when not.
    static bool authorizeLimitAllows(TeacherClassController *controller);

    QPointer<RewardPopViewRight> m_rewardPopView;
};
