#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ClassEntry;
class StreamSession;
class User;

/*
 * The plug-in context of a class, through which the class room tells an
 * extension for one kind of class about the class's life; owned by the
 * application context, which makes one per current class. The base hears
 * everything and does nothing with it. GUI thread.
 */
class PluginContext : public QObject
{
    Q_OBJECT

public:
    // Keeps the stream session once the stream context is ready; announced.
    virtual void attachStreamSession(StreamSession *session);
    StreamSession *streamSession() const;

    virtual void joinClassRoom(const ClassEntry *entry) { Q_UNUSED(entry) }
    // The board asks for the status of the class's room; the answer comes
    // as the hub's class-status or start-class request.
    virtual void checkRoomStatus(const ClassEntry *entry) { Q_UNUSED(entry) }
    virtual void onUserJoined(const User *user) { Q_UNUSED(user) }
    virtual void onClassStarted(const ClassEntry *entry) { Q_UNUSED(entry) }
    virtual void onClassEnd(const ClassEntry *entry) { Q_UNUSED(entry) }
    virtual void onClassStatusUpdated(const ClassEntry *entry) { Q_UNUSED(entry) }
    // The total speaking time of the class so far.
    virtual void onSpeakingTimeChanged(unsigned int total) { Q_UNUSED(total) }
    // Every online-document command the teacher board received.
    virtual void onReceivedOnlineDocCmd(const QString &command, const QString &version)
    {
        Q_UNUSED(command)
        Q_UNUSED(version)
    }

Q_SIGNALS:
    void signal_onRecivedInteractiveCmd(const QString &command, const QString &version);
    void signal_streamSessionAttached(StreamSession *session);

private:
    QPointer<StreamSession> m_streamSession;
};
