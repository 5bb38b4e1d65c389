#pragma once

#include "scribbleengine.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class ScribbleRoom;
class ScribbleRoomDelegate;

/*
 * Receives the engine room's answers to what the room asked and passes
 * them to the room. Owned by the room, not counted: AddRef answers 1 and
 * Release 2. GUI thread; nothing happens once the room is gone.
 */
class ScribbleRoomCallBack : public Scribble::IRoomOperateCallBack
{
public:
    explicit ScribbleRoomCallBack(ScribbleRoom *room)
        : m_room(room)
    {}
    ~ScribbleRoomCallBack() override = default;

    // Answers true for every id and writes nothing.
    bool QueryInterface(int, void **) override { return true; }
    int AddRef() override { return 1; }
    int Release() override { return 2; }

    void onEnterSuccess(Scribble::Permission, const QMap<int, Scribble::Permission> &) override;
    void onEnterFailed(int code, const QString &message) override;
    void onLeaveSuccess() override;
    void onLeaveFailed(int code, const QString &message) override;
    void onAuthorizeSuccess(int userId) override;
    void onAuthorizeFailed(int userId, int code, const QString &message) override;
    void onDestoryRoom(const QString &roomId) override;
    void onDestoryRoomFail(int code, const QString &message) override;
    void onPopTipsDialog(const QString &text) override;
    void onPullStaticStrokesBegin() override;
    void onPullStaticStrokesEnd() override;
    void onRedoStateChanged(bool canRedo) override;
    void onUndoStateChanged(bool canUndo) override;

private:
    QPointer<ScribbleRoom> m_room;
};

// Receives the business client's upload-finished signal for the delegate.
class InternalSignalSlotObject : public QObject
{
    Q_OBJECT

public:
    explicit InternalSignalSlotObject(ScribbleRoomDelegate *roomDelegate)
        : m_delegate(roomDelegate)
    {}
    ~InternalSignalSlotObject() override;

public Q_SLOTS:
    void
    slot_UploadpicFinished(QString sendertag, QString filename, QString url, int width, int height);

private:
    ScribbleRoomDelegate *m_delegate;
};

/*
 * Uploads the pictures inserted on the whiteboard for the engine through
 * the business client, and answers the engine with each picture's address.
 * Made by the room for each room it enters; not counted (AddRef answers 1,
 * Release 2). GUI thread.
 */
class ScribbleRoomDelegate : public Scribble::IRoomDelegate
{
public:
    explicit ScribbleRoomDelegate(ScribbleRoom *room);
    ~ScribbleRoomDelegate() override;

    bool QueryInterface(int interfaceId, void **out) override;
    int AddRef() override { return 1; }
    int Release() override { return 2; }

    void uploadImage(const QString &path, Scribble::IRoomUploadImageCallback *callback) override;
    void uploadpicFinished(const QString &senderTag,
                           const QString &fileName,
                           const QString &url,
                           int width,
                           int height);
    // Drops the pending uploads unanswered and stops listening.
    void reset();

    // The sender tag of this delegate's uploads.
    static QString uploadProvider() { return QStringLiteral("tuya"); }

private:
    // Gives back the reference each unanswered upload holds.
    void dropPendingUploads();

    ScribbleRoom *m_room;
    InternalSignalSlotObject m_receiver;
    QMap<QString, Scribble::IRoomUploadImageCallback *> m_pending;
};
