#pragma once

#include "scribbleengine.h"

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>

class QPixmap;
class ScribbleContext;
class ScribbleRoom;

/*
 * Receives one drawing area's callbacks from the engine and passes them to
 * its context. Counted: the context and the engine each hold a reference,
 * and the last Release deletes it. Once the context is gone every callback
 * does nothing.
 */
class ScribbleAreaCallBack : public QObject, public Scribble::IAreaCallBack
{
    Q_OBJECT

public:
    explicit ScribbleAreaCallBack(ScribbleContext *context)
        : m_context(context)
    {}

    // Answers true, with the callback, for its own interface id only.
    bool QueryInterface(int interfaceId, void **out) override;
    int AddRef() override { return ++m_refCount; }
    int Release() override;

    void onRedoStateChanged(bool canRedo) override;
    void onUndoStateChanged(bool canUndo) override;
    void onEnterTextEdit() override;
    void onSmartpenConnect(const QString &name) override;
    void onSmartpenConnectFailed() override;
    void onSmartpenDisconnect(const QString &name) override;
    void changeBtnToSelect() override;

private:
    int m_refCount = 0;
    QPointer<ScribbleContext> m_context;
};

/*
 * The drawing layer of one document: the engine's drawing area for one
 * document id, the clear host frame it draws into, placed over the widget
 * that shows the document, and the page, command and capture requests
 * passed to the area. The room makes the contexts and keeps them by
 * document id; the panel, the tool bar and the boards look them up there.
 * GUI thread.
 */
class ScribbleContext : public QObject
{
    Q_OBJECT

public:
    // Takes its own reference to area; room is the room that made it.
    ScribbleContext(const QString &docId, ScribbleRoom *room, Scribble::IArea *area);
    ~ScribbleContext() override;

    QString docId() const { return m_docId; }
    bool isBound() const { return m_bound; }
    // The engine's area, for storing and restoring a page's strokes; null
    // once the context has given it back.
    Scribble::IArea *scribbleArea() const { return m_pScribbleArea; }
    QFrame *hostFrame() const { return m_hostFrame; }

    // Binds the area to the engine, with the host frame made on first use.
    void InitArea();
    // With a frame: binds, moves the host frame into it and shows it; with
    // null: hides the host frame.
    void attachToDrawArea(QFrame *frame);
    void setDrawArea(int x, int y, int width, int height);
    void updateCanvasArea(int width, int height);
    void setScrollOffset(int offset);
    int getCanvasHeight();
    void ShowPage(int index);
    void hidePage(int index);
    void DestroyAllPages();
    void setVisible(bool visible);
    void setCmdType(Scribble::CmdType command);
    bool getCmdState(Scribble::CmdType command);
    void insertImage(const QString &path, bool flag);
    // Draws the current page's writing into out; false without an out
    // picture or an area, or when the area cannot.
    bool capture(QPixmap *out);
    bool haveStoke();
    bool smartpenReconnect();
    void resetSmartPenAdapter();
    // Unbinds and gives the area back; a reset context is not bound again.
    void reset();

    // For the area's callback.
    ScribbleRoom *room() const { return m_room; }

Q_SIGNALS:
    void signals_RedoStateChanged(bool canRedo);
    void signals_UndoStateChanged(bool canUndo);
    void signals_EnterTextEdit();

private:
    QString m_docId;
    bool m_bound = false;
    bool m_teacher = false;
    Scribble::IArea *m_pScribbleArea = nullptr;
    ScribbleAreaCallBack *m_areaCallBack = nullptr;
    QPointer<ScribbleRoom> m_room;
    QPointer<QFrame> m_hostFrame;
};
