#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class ClientContext;
class DefaultStreamSession;
class LoopbackImSession;

/*
 * One client in class "C" (taught by "T"), with the real stream session over
 * a recording in-class session: what the client sends is kept as it would
 * go to the channel, and received texts go through the real session.
 */
class ClassRoomFixture
{
public:
    static const QString kClassId;
    static const QString kTeacherId;

    ClassRoomFixture();
    ~ClassRoomFixture();

    // Signs the own user in (the registry's own user) and joins the rooms.
    void setUp(const QString &ownId, const QString &ownType);
    void tearDown();

    // Loads the class's stored values, as joining the class does; false when
    // the store does not answer.
    bool loadClassStore();

    void addStudent(const QString &id, bool joined);
    void addUser(const QString &id, const QString &type);

    // The stream messages sent with that api, parsed, in order.
    QList<QJsonObject> sent(const QString &api) const;
    void clearSent();
    // Hands a received text to the stream session.
    void receive(const QString &text);

    ClientContext *context() const { return m_context.get(); }
    DefaultStreamSession *streamSession() const { return m_streamSession.get(); }
    LoopbackImSession *imSession() const { return m_imSession.get(); }

private:
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<LoopbackImSession> m_imSession;
    std::unique_ptr<DefaultStreamSession> m_streamSession;
};
