#pragma once

#include "classtools/classtool.h"

#include <QPointer>

class WebOnlineTestDialog;
class WebOnlineTestPopup;

/*
 * The online test on one board: the board's one page window (a test's or a
 * red packet's) and, in a large class, the test strip over the slides.
 *
 * The teacher opens the test from the tool case (a strip in a large class,
 * a page window otherwise) or from the teacher's app, whose question
 * replaces an open window without telling the room. A student's window
 * follows the tests the page channel announces: opened once a test starts,
 * only over http or https, stopped by the teacher, closed at once or after
 * a delay. Both sides keep their windows across a class's end; the board's
 * resets close them. GUI thread.
 */
class OnlineTestTool : public ClassTool
{
    Q_OBJECT

public:
    using ClassTool::ClassTool;

    // Teacher: the test, from the tool case.
    void openForTeacher(ClassToolHost &host) override;
    // The test's commands come through the page channel, not the dispatch.
    void receive(ClassToolHost &host, const QString &type, const QString &command) override;

    // Teacher: the test the teacher's app starts, and its close.
    void startFromApp(ClassToolHost &host, const QString &testType, const QString &rightAnswer);
    void closeFromApp();

    // Student: the page channel's test events.
    void started(ClassToolHost &host, int testId, const QString &url, const QString &args);
    void stopped(int testId, const QString &args);
    void closeNow();
    void closeAfterDelay(ClassToolHost &host);
    // The test the student's window shows; -1 for none.
    int currentTestId() const { return m_currentTestId; }
    // Student: the class's stage left, a test shown is stopped and closed.
    void stopShownTest();
    void forgetTest() { m_currentTestId = -1; }

    // The board's one page window: the one held before closes first.
    void holdPageWindow(WebOnlineTestDialog *window);
    // fromPage: the close answers the page (or the teacher's app), so the
    // window tells nobody.
    void closePageWindow(bool fromPage);
    void closeStrip();
    void closeWindows();
    WebOnlineTestDialog *pageWindow() const;
    WebOnlineTestPopup *strip() const;

private:
    void openStripForTeacher(ClassToolHost &host);
    void openPageForTeacher(ClassToolHost &host);
    QString teacherQuery() const;
    void
    openStripForStudent(ClassToolHost &host, int testId, const QString &url, const QString &args);
    void
    openPageForStudent(ClassToolHost &host, int testId, const QString &url, const QString &args);
    void stoppedInPage(int testId, const QString &args);

    QPointer<WebOnlineTestDialog> m_pageWindow;
    QPointer<WebOnlineTestPopup> m_strip;
    int m_currentTestId = -1;
    bool m_startingFromApp = false;
};
