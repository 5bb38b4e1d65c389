#pragma once

#include <QThread>

#include <memory>

class ClassStore;
class ScribbleDoor;

/*
 * The whiteboard room service the whiteboard engine talks to, on a
 * loopback port of its own (9311 unless told otherwise). Each room is a
 * class: only its members enter, by the token the server gave them; only
 * the strokes of its teacher, and of the members the teacher gave the
 * drawing right through the room link, are kept and relayed to the other
 * members, and a member who enters gets the strokes already drawn first.
 * The strokes live in the server's store, per document and page; the rights
 * live as long as the service.
 *
 * Its door (the connections, the entries) runs on a thread of its own, so
 * that a slow store never holds up the business endpoints, and each class's
 * room on another, so that a room with a long history or many members
 * never holds up the entries into another. Bounded: connections (those not
 * entered yet a small share, with a short time to enter), a member's
 * connections, the output waiting for members that do not read (per member
 * and per room), line sizes, strokes per room. A room's history is read and
 * encoded once for all who enter, kept while the room has members, and goes
 * out in batches under the line limit as each member takes it.
 */
class ScribbleService
{
public:
    explicit ScribbleService(ClassStore &store);
    ~ScribbleService();

    // 0: a free port.
    bool start(quint16 port);
    void stop();
    quint16 port() const { return m_port; }

private:
    ClassStore &m_store;
    QThread m_thread;
    ScribbleDoor *m_door = nullptr;
    quint16 m_port = 0;
};
