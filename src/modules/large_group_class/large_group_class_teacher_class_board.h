#pragma once

#include "view/classboard/teacherclassboard.h"

#include <QDateTime>

#include <functional>

class LargeGroupClassGroupNameButton;
struct StreamInfo;

/*
 * The teacher board of a large-group class: one group of students at a
 * time. Every joining user and every remote stream is filed with the group
 * manager, and only the current group's streams play; a group switch stops
 * the old group's streams and plays the new group's. The current group's
 * name shows over the content area, and the class cannot be started more
 * than an hour before its scheduled start.
 *
 * Group switches run inside the group manager's signals and may re-enter
 * (see doNextGroup). GUI thread.
 */
class LargeGroupClassTeacherClassBoard : public TeacherClassBoard
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit LargeGroupClassTeacherClassBoard(QWidget *parent);

    bool joinClassRoom(const QString &roomId) override;
    void exitClassRoom(eLeaveFrom reason) override;
    User *userJoined(const QString &message) override;
    QString userLeft(const QString &message) override;
    User *userJoinedAck(const QString &message) override;
    void startClass() override;

    // The clock the start limit is measured with; tests only. An empty one
    // restores the system clock.
    void setClock(Clock clock);
    LargeGroupClassGroupNameButton *groupNameButton() const { return m_groupNameButton; }

public Q_SLOTS:
    void streamAdded(const QString &message) override;
    void streamRemoved(const QString &message) override;
    void streamChanged(const QString &message) override;
    void classStatusUpdated(const ClassEntry *entry) override;
    void classStarted(const ClassEntry *entry) override;
    void classEnd(const ClassEntry *entry) override;

    void onNextGroup();
    void onUpdateSeat(const QString &groupId, bool byId);
    void doNextGroup(bool byId, const QString &groupId);

protected:
    void contentFrameResized() override;
    QWidget *createContentFrame() override;
    // Files the group named in a join message with the user it joined.
    User *fileUserInGroup(User *user, const QString &message);
    QDateTime now() const { return m_clock(); }
    void playStream(const StreamInfo &stream);

private:
    LargeGroupClassGroupNameButton *m_groupNameButton = nullptr;
    Clock m_clock;
};
