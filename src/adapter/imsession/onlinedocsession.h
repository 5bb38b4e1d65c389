#pragma once

#include <QObject>
#include <QString>

/*
 * The document session: the online-document commands of the class room.
 * Its one instance is made at start-up; instance() is null until then.
 */
class OnlineDocSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static OnlineDocSession *docSession;
    static OnlineDocSession *instance() { return docSession; }

    // Tells target's note board to show (noteState 1) or hide it.
    virtual void syncNoteState(const QString &docId,
                               const QString &actorId,
                               const QString &actorType,
                               int page,
                               int noteState,
                               const QString &target)
            = 0;
    // Sends the document state held back while the class had not started;
    // the in-class session calls it when it flushes after the class start.
    virtual void enableSend() {}
};
