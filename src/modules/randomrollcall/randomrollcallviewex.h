#pragma once

#include "view/common/basedragosrpageview.h"

#include <QPointer>
#include <QString>

class RandomRollCallImSession;

// Which roll-call page a window shows.
enum RandomRollCallType { RandomRollCallTeacherPage = 0, RandomRollCallStudentPage = 1 };

/*
 * The roll call's window, teacher's and students' alike: hosts the roll-call
 * page, answers its calls on the page object "NBRDocJSSDK" and runs the
 * page's callbacks on "window.webAdapter". On the teacher's side each pick
 * the page reports is saved for the class and sent to the room; on every side
 * the pick's seat is highlighted through signal_showStudentFrame.
 *
 * Values from in-class messages reach the page's scripts only escaped (or,
 * for a bare user id, only when it is a decimal number), so a message cannot
 * run code in the page. The window deletes itself once closed. GUI thread.
 */
class RandomRollCallViewEx : public BaseDragOsrPageView
{
    Q_OBJECT

public:
    explicit RandomRollCallViewEx(QWidget *parent = nullptr);

    void setImSession(QPointer<RandomRollCallImSession> session) { m_session = session; }
    // Loads the page of that type centred over parent (the screen when null);
    // a type without a page leaves the window unshown.
    void showUI(RandomRollCallType type, QWidget *parent);

    static QString GenerateTeacherUrl();
    static QString GenerateStudentUrl();

    // A pick received from the teacher, handed to the student's page as
    // soon as the page has loaded.
    void startOnStudentSide(const QString &rollcallid, const QString &studentlist);
    void closedlgOnStudentSide();
    void studentCountChange(const QString &userid, bool online);

    // The work behind the page's calls of the same names.
    void RandomRollCallStudent(const QString &studentid);
    void RandomRollCallEnd();
    // Compact JSON of the class for the teacher's page; empty elsewhere.
    QString getClassInfo();
    void PageLoaded();
    void CloseWindowByPage();

    RandomRollCallType windowType() const { return m_type; }
    QString lastPickedId() const { return m_lastStudentId; }

    static const QString lastStudentKey;

Q_SIGNALS:
    void signal_showStudentFrame(const QString &studentId, bool show);
    void signal_evaluateJs();

public Q_SLOTS:
    void slot_evaluateJs();
    void slot_streamLogInSuccess();
    void slot_streamDisconnect();

protected:
    void addSelfAdapter() override;
    void doBeforeClose() override;

private:
    void registerPageCalls();
    // Runs script in the page when it has a bridge.
    void runScript(const QString &script);

    QPointer<RandomRollCallImSession> m_session;
    QString m_lastStudentId;
    QString m_pendingScript;
    RandomRollCallType m_type = RandomRollCallTeacherPage;
    bool m_pageLoaded = false;
};
