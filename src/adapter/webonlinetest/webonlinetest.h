#pragma once

#include <QObject>
#include <QString>

// The online-test and red-packet interaction controller, one per class
// board. Here only the relay of received red-packet messages to the board;
// the tests and their pages come with the web class tools.
class WebOnlineTest : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public Q_SLOTS:
    // A received "redPacket" message: its command object as text.
    void onReceivedRedPacketCmd(const QString &command, const QString &version);
    void onRecivedOnlineTestCmd(const QString &command, const QString &version)
    {
        Q_UNUSED(command)
        Q_UNUSED(version)
    }

Q_SIGNALS:
    void signal_onRecievedRedPacketCmdPro(const QString &command, const QString &version);
    void signal_closeDialog_from_web(int testId, const QString &args);
    // The tests' and red-packet interactions' life, for the student's board.
    void signal_startTest(int testId, const QString &url, const QString &args);
    void signal_stopTest(int testId, const QString &args);
    void signal_closeDialog(int testId, const QString &args);
    void signal_delayCloseDialog(int testId, const QString &args);
    void signal_ForciblyStopRPInteraction();
    void signal_ReadyNty();
};
