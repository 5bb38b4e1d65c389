#pragma once

#include <QObject>
#include <QString>

class QJsonObject;

/*
 * The online-test and red-packet interaction controller, one per class
 * board. It turns received "onlineTest" commands into the signals the boards
 * open and close their test windows on, relays received "redPacket" messages
 * to the board, keeps the page callbacks the red-packet pages registered and
 * hands their answers to the page bridges.
 *
 * Commands that steer a class (a test's start, stop and close, a red packet's
 * start and close) are obeyed only from the class's teacher: the sender is
 * the message's own sender field, else its "actorId", as the in-class session
 * hands it over, else (a red packet) the command's "actorId". A command that
 * names no sender at all keeps the plain behaviour.
 *
 * What the pages themselves start (a teacher's test, a student's answer) is
 * not here yet: the teacher's and the student's pages only follow. GUI thread.
 */
class WebOnlineTest : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The id of the test in progress; -1 when none.
    int currentTestId() const { return m_currentTestId; }
    // Back to no test in progress (the board leaves the class).
    void reset() { resetTest(); }

    // Tells the room's students to close their test windows (a teacher's
    // client only): the "closedialog" command for testId.
    void forceCloseDialog(int testId);

    // The red-packet pages' callbacks: page globals the client calls. A name
    // that is not a plain script identifier is refused and the earlier one
    // kept, so that no page text ever runs as script.
    void RegisterRPReportCallback(const QString &callback);
    void RegisterRpStopCallback(const QString &callback);
    QString getRedPacketCallback() const { return m_strRedPacketCallback; }
    QString getRpStopCallback() const { return m_strRpStopCallback; }
    // The student's interaction page is ready, or asks to end its packet.
    void InteractionReady();
    void ForciblyStopRPInteraction();

    static bool isScriptIdentifier(const QString &name);

public Q_SLOTS:
    // A received "redPacket" message: its command object as text.
    void onReceivedRedPacketCmd(const QString &command,
                                const QString &version,
                                const QString &senderId = QString());
    // A received "onlineTest" message: its command object as text.
    void onRecivedOnlineTestCmd(const QString &command,
                                const QString &version,
                                const QString &senderId = QString());
    // Runs callback in every page bound to this controller with the JSON
    // object text (none: a call without argument).
    void onReceivedRedReport(const QString &callback, const QString &json);

Q_SIGNALS:
    void signal_onRecievedRedPacketCmdPro(const QString &command, const QString &version);
    void signal_ReportRedPacketCallback(const QString &callback, const QString &result);
    // The teacher's app started a test: the desktop test window closes.
    void signal_closeDialog_from_web(int testId, const QString &args);
    // The tests' and red-packet interactions' life, for the student's board.
    void signal_startTest(int testId, const QString &url, const QString &args);
    void signal_stopTest(int testId, const QString &args);
    void signal_closeDialog(int testId, const QString &args);
    void signal_delayCloseDialog(int testId, const QString &args);
    void signal_ForciblyStopRPInteraction();
    void signal_ReadyNty();

private:
    void receiveAsStudent(const QString &cmd, const QJsonObject &command, const QString &args);
    void receiveAsTeacher(const QString &cmd, const QJsonObject &command, const QString &args);
    void resetTest();

    int m_currentTestId = -1;
    QString m_strRedPacketCallback;
    QString m_strRpStopCallback;
};
