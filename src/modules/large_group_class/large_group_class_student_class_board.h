#pragma once

#include "view/classboard/studentclassboard.h"

class LargeGroupClassGroupNameButton;

/*
 * The student board of a large-group class: the student board with a rank
 * button that opens the group ranking page and the student's group name over
 * the content area. The name comes from the group request of the join,
 * through the group manager's name signal. GUI thread.
 */
class LargeGroupClassStudentClassBoard : public StudentClassBoard
{
    Q_OBJECT

public:
    explicit LargeGroupClassStudentClassBoard(QWidget *parent);

    bool joinClassRoom(const QString &roomId) override;
    void exitClassRoom(eLeaveFrom reason) override;
    void maskContentFrame(const QString &key, bool largeFont = false) override;
    void unmaskContentFrame() override;

    // Opens the group ranking page in a web dialog over the board.
    void handsUpManagerDialog();
    QPushButton *rankButton() const { return m_rankButton; }
    LargeGroupClassGroupNameButton *groupNameButton() const { return m_groupNameButton; }

public Q_SLOTS:
    void classStatusUpdated(const ClassEntry *entry) override;
    void classStarted(const ClassEntry *entry) override;
    void classEnd(const ClassEntry *entry) override;
    void onStudentRankButtonClicked();

protected:
    void contentFrameResized() override;
    QWidget *createContentFrame() override;
    // The group rank button; stands in for the student board's own.
    QPushButton *createStudentRankButton();

private:
    QPushButton *m_rankButton = nullptr;
    LargeGroupClassGroupNameButton *m_groupNameButton = nullptr;
};
