#pragma once

#include <QColor>
#include <QMap>
#include <QString>
#include <QVector>

class QByteArray;
class QDataStream;
class QPixmap;
class QWidget;

/*
 * The whiteboard engine, a library loaded at run time. It keeps the strokes
 * of one room in step between its members and draws them into drawing
 * areas, one per document.
 *
 * Entry points (resolved by name, C linkage):
 *   bool DllInit(const char32_t *address, const char32_t *bucket, int port, int reserved)
 *     The room service's host and port for every room made afterwards.
 *     Texts are NUL-terminated UCS-4, at most 49 characters for the address
 *     and 19 for the bucket name; longer ones are refused (false).
 *   bool DllCreateInstance(int interfaceId, void **out)
 *     A new object of the interface (Interface_Room, Interface_Area) with
 *     one reference the caller owns; false and *out null for any other id.
 *
 * Every object is counted: AddRef and Release answer the new count, and the
 * last Release frees it. An engine object calls back on the GUI thread, from
 * within its own event handling (never from within a call made to it, so a
 * callback may call the engine again). Texts passed in are copied.
 */
namespace Scribble {

enum InterfaceId {
    Interface_Area = 1001,
    Interface_AreaCallBack = 1002,
    Interface_Room = 1003,
    Interface_RoomDelegate = 1006,
};

enum seatRole { seatRole_Teacher = 1, seatRole_Student = 2 };

enum roomType { roomType_Other = 1, roomType_OneToMany = 2, roomType_LargeClass = 3 };

enum PenType {
    PenType_None = 0,
    PenType_Select = 1,
    PenType_Pen = 2,
    PenType_Laser = 3,
    PenType_Line = 4,
    PenType_Arrow = 5,
    PenType_Rectangle = 6,
    PenType_Triangle = 7,
    PenType_Ellipse = 8,
    PenType_Text = 10,
    PenType_SmartEraser = 11,
    PenType_Document = 12,
};

enum CmdType {
    CmdType_None = 0,
    CmdType_DeleteSelection = 2,
    CmdType_Clear = 3,
    CmdType_Redo = 4,
    CmdType_Undo = 5,
};

// What the room service lets a member do.
enum Permission { Permission_None = 0, Permission_Draw = 1 };

enum ClickType { ClickType_None = 0 };

// Codes of onEnterFailed and onLeaveFailed.
enum ErrorCode {
    Error_Unreachable = 1, // no answer from the room service
    Error_Refused = 2,     // the service does not let this user into the room
    Error_Protocol = 3,    // an answer the engine cannot read
};

class IUnknown
{
public:
    virtual bool QueryInterface(int interfaceId, void **out) = 0;
    virtual int AddRef() = 0;
    virtual int Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// The outcome of an upload asked of the room's delegate.
class IRoomUploadImageCallback : public IUnknown
{
public:
    virtual void onUploadResult(bool success, const QString &message, const QString &url) = 0;
};

// Uploads the pictures inserted on a board; the engine shares only addresses.
class IRoomDelegate : public IUnknown
{
public:
    // Takes its own reference to callback while the upload runs.
    virtual void uploadImage(const QString &path, IRoomUploadImageCallback *callback) = 0;
};

// The room's answers to what its user asked.
class IRoomOperateCallBack : public IUnknown
{
public:
    virtual void onEnterSuccess(Permission own, const QMap<int, Permission> &members) = 0;
    virtual void onEnterFailed(int code, const QString &message) = 0;
    virtual void onLeaveSuccess() = 0;
    virtual void onLeaveFailed(int code, const QString &message) = 0;
    virtual void onAuthorizeSuccess(int userId) = 0;
    virtual void onAuthorizeFailed(int userId, int code, const QString &message) = 0;
    virtual void onDestoryRoom(const QString &roomId) = 0;
    virtual void onDestoryRoomFail(int code, const QString &message) = 0;
    virtual void onPopTipsDialog(const QString &text) = 0;
    // Around the strokes drawn before the user entered.
    virtual void onPullStaticStrokesBegin() = 0;
    virtual void onPullStaticStrokesEnd() = 0;
    virtual void onRedoStateChanged(bool canRedo) = 0;
    virtual void onUndoStateChanged(bool canUndo) = 0;
};

// What happens in the room without being asked.
class IRoomNotifyCallBack : public IUnknown
{
public:
    virtual void notifyShowArea(const QString &docId, int page) = 0;
    // Strokes arrived for a document this client has no area of yet.
    virtual void notifyCreateArea(const QString &docId) = 0;
    virtual void notifyDestoryArea(const QString &docId) = 0;
    virtual void notifyEnterRoom(int userId) = 0;
    virtual void notifyExitRoom(int userId) = 0;
    virtual void notifyAuthorize(Permission permission) = 0;
    virtual void NotifyRoomErrorInfo(const QString &text) = 0;
    // The link to the room service broke, and came back (the engine enters
    // again by itself).
    virtual void notifyDisconnection() = 0;
    virtual void notifyConnection() = 0;
    virtual void notifyClick(ClickType type) = 0;
    virtual void onMessageSend(const QByteArray &message) = 0;
    virtual void onMessageReceived(const QByteArray &message) = 0;
    virtual void sendReportData(const QString &data) = 0;
};

class IAreaCallBack : public IUnknown
{
public:
    virtual void onRedoStateChanged(bool canRedo) = 0;
    virtual void onUndoStateChanged(bool canUndo) = 0;
    virtual void onEnterTextEdit() = 0;
    virtual void onSmartpenConnect(const QString &name) = 0;
    virtual void onSmartpenConnectFailed() = 0;
    virtual void onSmartpenDisconnect(const QString &name) = 0;
    // The engine chose the select tool by itself (after placing a picture).
    virtual void changeBtnToSelect() = 0;
};

class IRoom : public IUnknown
{
public:
    // role: seatRole. The callbacks are held, not counted, until Close.
    virtual bool Init(int role,
                      IRoomNotifyCallBack *notify,
                      IRoomOperateCallBack *operate,
                      int reserved1,
                      int reserved2,
                      int reserved3)
            = 0;
    virtual void SetDelegate(IRoomDelegate *roomDelegate) = 0;
    virtual void setLanguage(const QString &language) = 0;
    virtual void setLargeClass(bool large) = 0;
    virtual void setMultiUser(bool multiUser) = 0;
    // The user's access token, which the room service checks on entry. Not
    // kept beyond the room; never logged.
    virtual void setAccessToken(const QString &token) = 0;
    // The teacher gives (Permission_Draw) or takes a member's drawing right
    // at the room service, which relays the strokes of members with the
    // right only and takes this from the class's teacher alone. Kept and
    // given again on every entry; answered through onAuthorizeSuccess or
    // onAuthorizeFailed.
    virtual void authorize(int userId, Permission permission) = 0;
    // Answered later through onEnterSuccess or onEnterFailed.
    virtual void EnterRoom(int userId, const QString &roomId, int type, const QString &userName)
            = 0;
    virtual void LeaveRoom() = 0;
    // Drops the callbacks and the link; before the last Release.
    virtual void Close() = 0;
    virtual void destroyRoom() = 0;

    // Whether the local user's input draws.
    virtual void EnableDraw(bool enable) = 0;
    virtual PenType getPenType() = 0;
    virtual void setPenType(PenType type) = 0;
    virtual QColor getPenColor() = 0;
    virtual void setPenColor(const QColor &colour) = 0;
    virtual int getPenWidth() = 0;
    virtual void setPenWidth(int width) = 0;
    virtual int getFontSize() = 0;
    virtual void setFontSize(int size) = 0;
    virtual int getSmartEraserWidth() = 0;
    virtual void setSmartEraserWidth(int width) = 0;
    // Dashes and gaps in pen widths; empty for a solid line.
    virtual void setDashPattern(const QVector<double> &pattern) = 0;
    // While disabled, strokes drawn here stay here and none are received.
    virtual void disableSync(bool disable) = 0;
    virtual bool syncEnabled() = 0;
    // Applies a recorded room message as if the service had sent it.
    virtual void replayScribble(const QByteArray &message) = 0;
};

// One document's strokes, page by page, drawn into a host widget.
class IArea : public IUnknown
{
public:
    // host: the widget the engine draws into, or null to keep the strokes
    // only. The room is counted while the area holds it.
    virtual bool Init(IAreaCallBack *callback, const QString &docId, IRoom *room, QWidget *host)
            = 0;
    // Drops the callback, the room and the drawing; before the last Release.
    virtual void Close() = 0;
    // The host widget is shown.
    virtual void Attached() = 0;
    // The rectangle the page fills, in host coordinates.
    virtual void setDrawArea(int x, int y, int width, int height) = 0;
    // The whole scrollable page, of which the draw area shows a part.
    virtual void updateCanvasArea(int width, int height) = 0;
    virtual void setScrollOffset(int offset) = 0;
    virtual int getCanvasHeight() = 0;
    virtual void ShowPage(int index) = 0;
    virtual void hidePage(int index) = 0;
    virtual void DestroyAllPages() = 0;
    virtual void setCmdType(CmdType command) = 0;
    // Whether the command would do something now.
    virtual bool getCmdState(CmdType command) = 0;
    // local: path is a local file the room's delegate uploads; else it is
    // the picture's address.
    virtual void insertImage(const QString &path, bool local) = 0;
    // The current page's strokes on a clear picture of the draw area's size.
    virtual bool capture(QPixmap *out) = 0;
    virtual bool haveStoke() = 0;
    virtual bool smartpenReconnect() = 0;
    virtual void resetSmartPenAdapter() = 0;
    // Writes the strokes of page into stream, in the engine's own format.
    virtual void serializePage(QDataStream &stream, int page) = 0;
    // Reads strokes serializePage wrote into page, replacing what it holds;
    // share: whether the room's other members get them too. False when the
    // bytes are not the engine's.
    virtual bool unserializePage(QDataStream &stream, int page, bool share) = 0;
};

} // namespace Scribble

extern "C" {
using ScribbleDllInit
        = bool (*)(const char32_t *address, const char32_t *bucket, int port, int reserved);
using ScribbleDllCreateInstance = bool (*)(int interfaceId, void **out);
}
