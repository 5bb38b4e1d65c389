#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <optional>

/*
 * A private sound server for one test program: `pulseaudio` without its
 * default script, speaking the native protocol on a socket in a temporary
 * runtime folder, with the null sinks the test asks for. Nothing of the
 * machine's own sound set-up is used or touched. Stopped by the process id it
 * was started with, at the latest when the fixture goes.
 *
 * Point the code under test at it with useInThisProcess() before its first
 * connection; pactl() runs pulseaudio-utils' client against it.
 */
class SoundServer
{
public:
    struct Sink
    {
        QString name;
        QString description;
        int sampleRate = 48000;
    };

    SoundServer();
    ~SoundServer();

    // Listens as a user's desktop runs its server: on "pulse/native" of the
    // user's runtime folder (its other files stay in the private folder).
    // Before start().
    void listenInRuntimeFolder(const QString &userRuntimeDir) { m_userRuntime = userRuntimeDir; }
    // Starts the server and waits until it takes connections. False (with
    // errorString()) when it cannot start.
    bool start(const QVector<Sink> &sinks);
    void stop();
    bool isRunning() const;
    qint64 processId() const;
    QString errorString() const { return m_error; }

    // "unix:<socket>", the server's address for PULSE_SERVER.
    QString address() const;
    // Sets PULSE_SERVER of this process to the server.
    void useInThisProcess() const;
    // pactl's standard output; nothing when it fails.
    std::optional<QByteArray> pactl(const QStringList &arguments) const;

private:
    QString socketPath() const;
    bool waitUntilReady();

    // A short name: the server's socket lies in it, and a local socket's
    // path holds at most 107 bytes, which a deep build folder's run folder
    // and the test's own name together came past.
    QTemporaryDir m_runtime{QDir::tempPath() + QStringLiteral("/pa-XXXXXX")};
    QString m_userRuntime;
    QProcess m_process;
    QString m_error;
};
