#include "scribble/windows/scribbleroomdelegate.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "scribble/windows/scribbleroom.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QUuid>

#include <utility>

Q_LOGGING_CATEGORY(lcScribbleDelegate, "classdesk.scribble.room")

void ScribbleRoomCallBack::onEnterSuccess(Scribble::Permission,
                                          const QMap<int, Scribble::Permission> &)
{
    if (m_room)
        m_room->onEnterSuccess();
}

void ScribbleRoomCallBack::onEnterFailed(int code, const QString &message)
{
    if (m_room)
        m_room->onEnterFailed(code, message);
}

void ScribbleRoomCallBack::onLeaveSuccess()
{
    if (m_room)
        m_room->onLeaveSuccess();
}

void ScribbleRoomCallBack::onLeaveFailed(int code, const QString &message)
{
    if (m_room)
        m_room->onLeaveFailed(code, message);
}

void ScribbleRoomCallBack::onAuthorizeSuccess(int userId)
{
    if (m_room)
        qCInfo(lcScribbleDelegate).noquote()
                << "ScribbleRoom::onAuthorizeSuccess:userid=" << userId;
}

void ScribbleRoomCallBack::onAuthorizeFailed(int userId, int code, const QString &message)
{
    if (m_room)
        qCWarning(lcScribbleDelegate).noquote()
                << "ScribbleRoom::onAuthorizeFailed: userId=" + QString::number(userId)
                           + ", code=" + QString::number(code) + ",errormsg=" + message;
}

void ScribbleRoomCallBack::onDestoryRoom(const QString &roomId)
{
    if (m_room)
        qCInfo(lcScribbleDelegate).noquote()
                << "[scribble] Scribble::onDestoryRoom,roomid:" + roomId;
}

void ScribbleRoomCallBack::onDestoryRoomFail(int code, const QString &message)
{
    if (m_room)
        qCWarning(lcScribbleDelegate).noquote()
                << "[scribble] Scribble::onDestoryRoomFail,code:" + QString::number(code)
                           + ",Error:" + message;
}

void ScribbleRoomCallBack::onPopTipsDialog(const QString &text)
{
    if (m_room)
        m_room->onPopTipsDialog(text);
}

void ScribbleRoomCallBack::onPullStaticStrokesBegin()
{
    if (m_room)
        m_room->onPullStaticStrokesBegin();
}

void ScribbleRoomCallBack::onPullStaticStrokesEnd()
{
    if (m_room)
        m_room->onPullStaticStrokesEnd();
}

void ScribbleRoomCallBack::onRedoStateChanged(bool canRedo)
{
    if (m_room)
        m_room->onRedoStateChanged(canRedo);
}

void ScribbleRoomCallBack::onUndoStateChanged(bool canUndo)
{
    if (m_room)
        m_room->onUndoStateChanged(canUndo);
}

InternalSignalSlotObject::~InternalSignalSlotObject()
{
    qCInfo(lcScribbleDelegate) << "ScribbleRoomDelegate:~InternalSignalSlotObject";
}

void InternalSignalSlotObject::slot_UploadpicFinished(
        QString sendertag, QString filename, QString url, int width, int height)
{
    if (!m_delegate)
        return;
    qCInfo(lcScribbleDelegate).noquote()
            << "ScribbleRoomDelegate:slot_UploadpicFinished:" + filename;
    m_delegate->uploadpicFinished(sendertag, filename, url, width, height);
}

namespace {

BusinessService *scribbleRoomDelegateBusinessService()
{
    return ClientContext::clientContext ? ClientContext::clientContext->businessService : nullptr;
}

} // namespace

ScribbleRoomDelegate::ScribbleRoomDelegate(ScribbleRoom *room)
    : m_room(room)
    , m_receiver(this)
{
    if (BusinessService *service = scribbleRoomDelegateBusinessService())
        QObject::connect(service,
                         &BusinessService::signal_UploadpicFinished,
                         &m_receiver,
                         &InternalSignalSlotObject::slot_UploadpicFinished);
}

ScribbleRoomDelegate::~ScribbleRoomDelegate()
{
    qCInfo(lcScribbleDelegate) << "ScribbleRoomDelegate:~ScribbleRoomDelegate";
    m_room = nullptr;
    dropPendingUploads();
}

bool ScribbleRoomDelegate::QueryInterface(int interfaceId, void **out)
{
    if (interfaceId != Scribble::Interface_RoomDelegate || !out)
        return false;
    *out = static_cast<Scribble::IRoomDelegate *>(this);
    AddRef();
    return true;
}

void ScribbleRoomDelegate::uploadImage(const QString &path,
                                       Scribble::IRoomUploadImageCallback *callback)
{
    const QString fileName = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.')
                             + QFileInfo(path).suffix();
    if (callback)
        callback->AddRef();
    m_pending.insert(fileName, callback);

    UploadPicInfo info;
    info.fileName = fileName;
    info.filePath = path;
    info.senderTag = uploadProvider();
    ClientContext *context = ClientContext::clientContext;
    BusinessService *service = scribbleRoomDelegateBusinessService();
    if (!service) {
        // Nobody would ever answer: the engine hears the failure at once
        // rather than waiting for a picture that never comes.
        qCWarning(lcScribbleDelegate) << "ScribbleRoomDelegate::uploadImage: no business client";
        m_pending.remove(fileName);
        if (callback) {
            callback->onUploadResult(false, QString(), QString());
            callback->Release();
        }
        return;
    }
    const User *user = context->currentUser.data();
    const ClassEntry *cls = context->currentClass;
    service->uploadPicture(uploadProvider(),
                           info,
                           context->appId,
                           user ? user->id : QString(),
                           cls ? cls->id : QString(),
                           user ? user->token : QString());
}

void ScribbleRoomDelegate::uploadpicFinished(
        const QString &senderTag, const QString &fileName, const QString &url, int, int)
{
    if (!m_pending.contains(fileName) || senderTag != uploadProvider())
        return;
    Scribble::IRoomUploadImageCallback *callback = m_pending.take(fileName);
    if (!callback)
        return;
    callback->onUploadResult(!url.isEmpty(), QString(), url);
    callback->Release();
}

void ScribbleRoomDelegate::dropPendingUploads()
{
    const QMap<QString, Scribble::IRoomUploadImageCallback *> pending
            = std::exchange(m_pending, {});
    for (Scribble::IRoomUploadImageCallback *callback : pending) {
        if (callback)
            callback->Release();
    }
}

void ScribbleRoomDelegate::reset()
{
    dropPendingUploads();
    if (BusinessService *service = scribbleRoomDelegateBusinessService())
        QObject::disconnect(service,
                            &BusinessService::signal_UploadpicFinished,
                            &m_receiver,
                            &InternalSignalSlotObject::slot_UploadpicFinished);
}
