#pragma once

#include "view/common/webpane_frame.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class QCloseEvent;
class QTimerEvent;
class UserState;

/*
 * The teacher's student grouping window: the grouping page of the start page
 * service in a web frame. The page lists the students and groups with their
 * live state and acts on one student or a whole group (microphone, camera,
 * stage, stars, authorisation, courseware right) and saves a new grouping.
 *
 * The page reaches those actions as the functions of "groupWebAdapter"; a
 * call acts only when it comes from a frame of the start page service and
 * the current class controller is the teacher's, and it is refused when its
 * argument count is wrong. The dialog pushes JSON snapshots of students and
 * groups into the page (window.groupList) whenever the room changes; the
 * full list only when the page asks. GUI thread.
 */
class StudentGroupDialog : public CefWebViewFrame
{
    Q_OBJECT

public:
    StudentGroupDialog(QWidget *parent, bool flag);
    ~StudentGroupDialog() override;

    // Whether a group reward now would be refused as too frequent.
    bool isRewardCoolingDown() const { return m_cooldownTimerId != 0; }

    // The texts pushed into the page, as the page receives them.
    static QString studentListJson();
    static QString studentsUpdateJson(const QStringList &userIds);
    static QString groupsUpdateJson(const QStringList &groupIds);

Q_SIGNALS:
    void signal_notifyUpdateUI(const UserState *state);

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void initView() override;
    void initViewResetWebadapter() override;

protected Q_SLOTS:
    void getStudentList();
    void changeMic(QString targetId, bool flag);
    void changeMicForGroup(QString groupId, bool flag);
    void changeCamera(QString targetId, bool flag);
    void rewardToStudent(QString targetId, int number);
    void rewardToGroup(QString groupId, int number);
    void authorize(QString targetId, bool flag);
    void authorizeCoursware(QString targetId, bool flag);
    void seatUp(QString targetId, bool flag);
    void seatUpForGroup(QString groupId, bool flag);
    void saveGroup(QString groupInfoJson);
    void resize(int width, int height);
    void updateGroupInfo();
    void updateStudentsinfo();
    void slot_close();

private Q_SLOTS:
    void slot_studentDeviceStatusUpdated(QString studentId);
    void slot_userStatesUpdated(const UserState *us);
    void slot_rewardUpdate(QString studentId);
    void slot_userLeftRoom(QString jsonStr);
    void slot_userJoinRoom(QString jsonStr);
    void slot_studentSeatUpStatusChanged(QString id);
    void slot_updateStudentsInfo(QList<QString> ids);

private:
    void connectRoomEvents();
    void registerPageFunctions(CefApiAdapter *adapter);
    // Whether the running page call may act on the class.
    bool pageMayAct() const;
    void runPageFunction(const char *function, const QString &json);
    void pushStudents(const QStringList &userIds);
    void pushGroups(const QStringList &groupIds);
    void updateStudentAndGroup(const QString &studentId);
    void bringToFront();

    bool m_closing = false;
    int m_cooldownTimerId = 0;
};
