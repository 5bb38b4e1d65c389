#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ClassBoard;
class ClassEntry;

// The plug-in context of a class; owned by the application context. The
// class board tells it of the class's life; the plug-ins are not built yet.
class PluginContext : public QObject
{
public:
    virtual void joinClassRoom(const ClassEntry *entry) { Q_UNUSED(entry) }
    // The board asks for the status of the class's room; the answer comes
    // as the hub's class-status or start-class request.
    virtual void checkRoomStatus(const ClassEntry *entry) { Q_UNUSED(entry) }
    virtual void onClassStatusUpdated(const ClassEntry *entry) { Q_UNUSED(entry) }
    virtual void onClassStarted(const ClassEntry *entry) { Q_UNUSED(entry) }
    virtual void onClassEnd(const ClassEntry *entry) { Q_UNUSED(entry) }
    // Every online-document command the teacher board accepted.
    virtual void onRecivedOnlineDocCmd(const QString &msg, const QString &version)
    {
        Q_UNUSED(msg)
        Q_UNUSED(version)
    }

    // Keeps the class room's board for the plug-ins, until it is destroyed.
    void attachClassBoard(ClassBoard *board);
    ClassBoard *classBoard() const;

private:
    QPointer<ClassBoard> m_classBoard;
};
