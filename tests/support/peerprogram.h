#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>

/*
 * A test program run again as the other member of a room ("<program>
 * --peer"), with its own environment: it reports in lines on its standard
 * output and leaves when its input ends. Its errors go to the test's.
 */
class PeerProgram
{
public:
    ~PeerProgram();

    bool start(const QString &program, const QMap<QString, QString> &environment);
    // Whether it has said the line yet.
    bool said(const QByteArray &line);
    // Ends its input and waits for it to leave; true when it left cleanly.
    bool finish(int timeoutMs);

private:
    QProcess m_process;
    QByteArray m_output;
};
