#pragma once

#include "report/modules/scribblefilter.h"
#include "scribbleengine.h"

#include <QColor>
#include <QLibrary>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <memory>

class ScribbleContext;
class ScribbleFrame;
class ScribbleNotifyBack;
class ScribbleRoomCallBack;
class ScribbleRoomDelegate;

/*
 * The class's whiteboard room on the drawing engine. The class board makes
 * one per class, initialises it when it sets up the whiteboard (loading the
 * engine library), enters it when it joins the class and uninitialises it
 * when it resets. It keeps one drawing context per document id, translates
 * user ids for the engine, hands out pen colours per user and turns the
 * engine's callbacks into signals, logs and reports. GUI thread.
 */
class ScribbleRoom : public QObject
{
    Q_OBJECT

public:
    explicit ScribbleRoom(QObject *parent = nullptr);
    ~ScribbleRoom() override;

    // Loads the drawing engine; true once it is ready (at once when it is).
    virtual bool initialize();
    // Leaves and releases everything, the library too; always true.
    virtual bool uninitialize();
    virtual bool isInitialized() const { return m_initialized; }
    void uninitLibrary();
    // The room service's port from the "scribbleport" text: 9311 unless it
    // is a number other than 0.
    static int scribblePort(const QString &parameterText);
    // The answer comes later as EnterRoomResult.
    virtual void EnterRoom(Scribble::seatRole role,
                           const QString &roomId,
                           const QString &userId,
                           Scribble::roomType type);
    virtual void LeaveRoom();
    // Resets every drawing context and forgets them.
    void reset();
    void destroyRoom();
    bool isEntered() const { return m_entered; }
    int getRole() const { return m_role; }

    // ---- Drawing contexts, one per document id ----
    // A new drawing area from the engine once initialised (one reference,
    // the caller's); null before, and while no engine is loaded.
    virtual Scribble::IArea *createScribbleArea();
    ScribbleContext *getContextByDocId(const QString &docId) const;
    // The existing context, or a new one on a new engine area; null when no
    // area can be had. It is bound to the engine when first attached.
    ScribbleContext *createOrGetContextByDocId(const QString &docId);
    bool closeContextByDocId(const QString &docId);
    // The engine room, for the contexts binding their areas; may be null.
    Scribble::IRoom *engineRoom() const { return m_engineRoom; }

    // ---- Users and their pen colours ----
    // The engine's numeric id: the whole text as a number, else its last
    // nine characters, else 0.
    int translateId(const QString &userId);
    void saveUserIdPair(const QString &userId, int id);
    QString getStrUseId(int id) const;
    // Picks the user's colour and sends it to that user.
    void assignScribbleColor(QString &userId);
    QRgb getScribblePenColorForUser(const QString &userId);

    // The teacher's grant or withdrawal of a student's drawing right, told to
    // the room service (which relays only the strokes of those who may
    // draw); kept and told again when the room is entered.
    void authorizeUser(const QString &userId, bool mayDraw);

    // ---- Pen settings, kept here and passed to the engine room ----
    virtual void EnableDraw(bool on);
    bool isDrawEnabled() const { return m_drawEnabled; }
    void disableSync(bool disable);
    bool syncEnabled() const;
    void setDashPattern(QVector<double> &pattern);
    void setPenType(Scribble::PenType type);
    int getPenType();
    void setPenWidth(int width);
    int getPenWidth();
    void setFontSize(int size);
    int getFontSize();
    void setSmartEraserWidth(int width);
    int getSmartEraserWidth();
    void SetPenColor(QColor colour);
    QColor getPenColor();
    // 1, 2 or 3; 0 for anything else.
    int getRoomType() const;

    void bindScribbleFrame(ScribbleFrame *frame) { m_scribbleFrame = frame; }
    ScribbleFrame *getScribbleFrame() const { return m_scribbleFrame; }

    // ---- The engine's callbacks, through its callback objects ----
    void onEnterSuccess();
    void onEnterFailed(int code, const QString &message);
    void onLeaveSuccess();
    void onLeaveFailed(int code, const QString &message);
    void onPopTipsDialog(const QString &text);
    void onNotifyShowArea(const QString &docId, int page);
    void onNotifyCreateArea(const QString &docId);
    void onNotifyRoomErrorInfo(const QString &text);
    void onNotifyDisconnection();
    void onNotifyConnection();
    void onPullStaticStrokesBegin() { emit signal_pullStaticStrokesBegin(); }
    void onPullStaticStrokesEnd() { emit signal_pullStaticStrokesEnd(); }
    void onRedoStateChanged(bool canRedo) { emit RedoStateChanged(canRedo); }
    void onUndoStateChanged(bool canUndo) { emit UndoStateChanged(canUndo); }

public Q_SLOTS:
    void popTipsDialog(const QString &tipsmessage);
    void setLanguage(const QString &language);
    void replayScribble(const QByteArray &message);

Q_SIGNALS:
    void EnterRoomResult(int code);
    void LeaveRoomResult(int code);
    void NotifyShowDoc(QString docid, int pageid);
    void RedoStateChanged(bool canRedo);
    void UndoStateChanged(bool canUndo);
    void signal_pullStaticStrokesBegin();
    void signal_pullStaticStrokesEnd();
    void signal_scribbleDisconnect();
    void signal_scribbleReconnect();

private:
    bool initOldScribbleLibrary(const QString &serverUrl, const QString &bucketName);
    // Logs message with detail appended and reports message alone.
    void failLibrary(const QString &message, const QString &detail = QString());
    void releaseEngineRoom();
    // Drawing follows the connection when the new engine is chosen.
    void followConnection(bool connected);

    bool m_initialized = false;
    QString m_roomId;
    int m_role = 0;
    int m_roomType = Scribble::roomType_Other;
    QString m_userId;
    bool m_entered = false;
    Scribble::IRoom *m_engineRoom = nullptr;
    // The room follows the interface language from its first entering on.
    QMetaObject::Connection m_languageFollowed;
    std::unique_ptr<ScribbleRoomCallBack> m_operateCallBack;
    std::unique_ptr<ScribbleNotifyBack> m_notifyCallBack;
    std::unique_ptr<ScribbleRoomDelegate> m_delegate;
    int m_penWidth = 0;
    int m_fontSize = 0;
    int m_smartEraserWidth = 3;
    int m_penType = Scribble::PenType_None;
    QColor m_penColor;
    QMap<qint32, QString> m_userIds;
    QMap<QString, QSharedPointer<ScribbleContext>> m_contexts;
    QMap<QString, QRgb> m_penColors;
    QMap<QString, bool> m_drawRights;
    uint m_colorCounter = 0;
    ScribbleFilter m_errorFilter;
    ScribbleFrame *m_scribbleFrame = nullptr;
    QPointer<QLibrary> m_library;
    bool m_drawEnabled = false;
};
