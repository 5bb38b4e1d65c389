#pragma once

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class ScribbleContext;
class ScribbleFrame;

namespace Scribble {
class IArea;
}

/*
 * The class's whiteboard room on the drawing engine. The class board makes
 * one per class, initialises it when it sets up the whiteboard, enters it
 * when it joins the class and uninitialises it when it resets.
 *
 * Here only what the class board calls: loading the engine and its room come
 * with the whiteboard's own work, so initialize() loads nothing and answers
 * false, and a room that was never initialised is never entered.
 */
class ScribbleRoom : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ScribbleRoom() override;

    // Loads the drawing engine; true once it is ready.
    virtual bool initialize() { return false; }
    virtual bool uninitialize() { return true; }
    virtual bool isInitialized() const { return false; }
    // role: 1 teacher, 2 student; type: 1 one-to-one, 2 small class, 3 large
    // class. The answer comes later as EnterRoomResult.
    virtual void EnterRoom(int role, const QString &roomId, const QString &userId, int type)
    {
        Q_UNUSED(role)
        Q_UNUSED(roomId)
        Q_UNUSED(userId)
        Q_UNUSED(type)
    }
    virtual void LeaveRoom() {}
    // Whether the local user's input draws in the room.
    virtual void EnableDraw(bool on) { m_drawEnabled = on; }
    bool isDrawEnabled() const { return m_drawEnabled; }
    // The drawing tool by the engine's number (2 the pen); 0 while none is chosen.
    void setPenType(int type) { m_penType = type; }
    int getPenType() const { return m_penType; }

    void bindScribbleFrame(ScribbleFrame *frame) { m_scribbleFrame = frame; }
    ScribbleFrame *getScribbleFrame() const { return m_scribbleFrame; }

    // ---- Drawing contexts, one per document id (scribbleroom.cpp) ----
    // A new drawing area from the engine once initialised; null before, and
    // while no engine is loaded.
    virtual Scribble::IArea *createScribbleArea() { return nullptr; }
    // The context of that document id; null when there is none.
    ScribbleContext *getContextByDocId(const QString &docId) const;
    // The existing context, or a new one on a new engine area; null when no
    // area can be had.
    ScribbleContext *createOrGetContextByDocId(const QString &docId);
    // Forgets the context of that id; false when there was none.
    bool closeContextByDocId(const QString &docId);
    // ---- End of drawing contexts ----

Q_SIGNALS:
    void EnterRoomResult(int code);
    void LeaveRoomResult(int code);
    void signal_pullStaticStrokesBegin();
    void signal_pullStaticStrokesEnd();
    void signal_scribbleDisconnect();
    void signal_scribbleReconnect();

private:
    ScribbleFrame *m_scribbleFrame = nullptr;
    QMap<QString, QSharedPointer<ScribbleContext>> m_contexts;
    bool m_drawEnabled = false;
    int m_penType = 0;
};
