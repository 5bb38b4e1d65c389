#pragma once

#include "scribbleengine.h"

#include <QPointer>

class ScribbleRoom;

/*
 * Receives what happens in the engine's room unasked and passes it to the
 * room. Owned by the room, not counted: AddRef answers 1 and Release 2.
 * GUI thread; nothing happens once the room is gone.
 */
class ScribbleNotifyBack : public Scribble::IRoomNotifyCallBack
{
public:
    explicit ScribbleNotifyBack(ScribbleRoom *room)
        : m_room(room)
    {}
    ~ScribbleNotifyBack() override = default;

    // Answers true for every id and writes nothing.
    bool QueryInterface(int, void **) override { return true; }
    int AddRef() override { return 1; }
    int Release() override { return 2; }

    void notifyShowArea(const QString &docId, int page) override;
    void notifyCreateArea(const QString &docId) override;
    void notifyDestoryArea(const QString &) override {}
    void notifyEnterRoom(int userId) override;
    void notifyExitRoom(int userId) override;
    void notifyAuthorize(Scribble::Permission permission) override;
    void NotifyRoomErrorInfo(const QString &text) override;
    void notifyDisconnection() override;
    void notifyConnection() override;
    void notifyClick(Scribble::ClickType) override {}
    void onMessageSend(const QByteArray &) override {}
    void onMessageReceived(const QByteArray &) override {}
    void sendReportData(const QString &) override {}

private:
    QPointer<ScribbleRoom> m_room;
};
