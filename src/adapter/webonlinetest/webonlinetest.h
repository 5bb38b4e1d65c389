#pragma once

#include <QObject>
#include <QString>

class QJsonObject;
class QNetworkReply;

/*
 * The online-test and red-packet interaction controller, one per class
 * board. The teacher's test page starts and stops tests through it, and the
 * student's page reports its answer; it turns those calls into "onlineTest"
 * commands, turns received ones into the signals the boards open and close
 * their test windows on and the notifications the pages hear, gives a
 * correct answer its class reward, sends the question result to the business
 * server and the student's interaction records to the interaction server.
 * It also relays received "redPacket" messages to the board and keeps the
 * page callbacks the red-packet pages registered.
 *
 * Commands that steer a class (a test's start, stop and close, a red packet's
 * start and close) are obeyed only from the class's teacher: the sender is
 * the message's own sender field, else its "actorId", as the in-class session
 * hands it over, else (a red packet) the command's "actorId". A command that
 * names no sender at all keeps the plain behaviour. A report earns a reward
 * only for its own sender.
 *
 * Commands and records are written by a JSON writer: an answer is a JSON
 * string, whatever it holds. A record is posted without waiting for the
 * answer, which is only logged; a server that does not answer in
 * recordTimeoutMs counts as a failed request. GUI thread.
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

    // The teacher's page: starts a test of the page's question (a JSON
    // object) and notifies callback; returns the new test id, -1 when
    // refused. A test in progress is stopped first.
    int startOnlineTest(const QString &json, const QString &callback);
    // The teacher's page: stops testId for the room; args (JSON, may be
    // empty) are the stop's answer options.
    void stopOnlineTest(int testId, const QString &args);
    // The student's page: the answer to the test in progress.
    void reportOnlineTest(const QString &answer);
    // Tells the room's students to close their test windows (a teacher's
    // client only): the "closedialog" command for testId.
    void forceCloseDialog(int testId);

    // The test pages' callbacks; like the red-packet ones below, a name that
    // is not a plain script identifier is refused and the earlier one kept.
    void RegisterTestCallback(const QString &callback);
    void RegisterStopTestCallback(const QString &callback);
    // Notifies the page callback when testId is the test in progress.
    void runCallback(int testId, const QString &content);

    // The record of the student's answer, and of a snatched red packet (its
    // "reportRP" command), posted to the interaction server.
    void http_report_answer_result(const QString &answer);
    void http_report_redpacket_result(const QString &reportCommand);

    // Sends a "startRP" command to the room; the close is the bridge's own.
    void StartNormalRedPacket(const QString &command);
    void StopNormalRedPacket(const QString &) {}
    // Sends a "redPacket" command (compact JSON text): to the room when
    // target is empty, else to that user.
    static void sendRedPacketCommand(const QString &command, const QString &target);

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
    // How long a record may wait for the interaction server.
    static void setRecordTimeoutMs(int milliseconds);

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
    // The page callback runs in every bound page with the test id and a
    // JSON text (a notification, a report's args, a received command).
    void onSignal_Callback(int testId, const QString &callback, const QString &content);
    // The tests' and red-packet interactions' life, for the student's board.
    void signal_startTest(int testId, const QString &url, const QString &args);
    void signal_stopTest(int testId, const QString &args);
    void signal_closeDialog(int testId, const QString &args);
    void signal_delayCloseDialog(int testId, const QString &args);
    // The teacher's app closed its test: the page's stop callback runs.
    void onSignal_StopTestCallback(const QString &callback);
    void signal_startRedPacket();
    void signal_onRecievedRedPacketCmdPro(const QString &command, const QString &version);
    void signal_ReportRedPacketCallback(const QString &callback, const QString &result);
    void signal_ReadyNty();
    // The teacher's app started a test: the desktop test window closes.
    void signal_closeDialog_from_web(int testId, const QString &args);
    void signal_ForciblyStopRPInteraction();

private:
    void receiveAsStudent(const QString &cmd, const QJsonObject &command, const QString &args);
    void receiveAsTeacher(const QString &cmd,
                          const QJsonObject &command,
                          const QString &args,
                          const QString &senderId,
                          const QString &text);
    void receiveReport(const QJsonObject &command, const QString &args, const QString &senderId);
    void resetTest();
    // Posts a record's indented JSON body; logName names the log lines.
    void postRecord(const QJsonObject &record, const char *logName);

    int m_currentTestId = -1;
    QString m_callback;
    QString m_stopCallback;
    QString m_tid;
    QString m_type;
    int m_interactionId = -1;
    QString m_strRedPacketCallback;
    QString m_strRpStopCallback;
    bool m_isLecture = false;
    int m_reportMode = 0;
    int m_reportInteractionId = 0;
};
