#pragma once

#include "counted.h"
#include "strokewire.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QLineEdit;

namespace ScribbleKit {

class DrawArea;
class EngineRoom;

// The widget the strokes are drawn into: a plain child of the host, over
// the draw area, clear where nothing is drawn.
class StrokeCanvas : public QWidget
{
public:
    StrokeCanvas(DrawArea *area, QWidget *host);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointF pagePoint(const QPoint &position) const;

    DrawArea *m_area;
};

/*
 * One document's drawing: shows the room's strokes of its current page in
 * a canvas over the draw area, turns the local user's pointer into strokes
 * with the room's pen, and keeps the undo and redo history of what the
 * local user did, page by page.
 */
class DrawArea : public QObject, public Counted<Scribble::IArea, Scribble::Interface_Area>
{
    Q_OBJECT

public:
    DrawArea() = default;
    ~DrawArea() override;

    // Scribble::IArea
    bool Init(Scribble::IAreaCallBack *callback,
              const QString &docId,
              Scribble::IRoom *room,
              QWidget *host) override;
    void Close() override;
    void Attached() override;
    void setDrawArea(int x, int y, int width, int height) override;
    void updateCanvasArea(int width, int height) override;
    void setScrollOffset(int offset) override;
    int getCanvasHeight() override { return m_canvasHeight; }
    void ShowPage(int index) override;
    void hidePage(int index) override;
    void DestroyAllPages() override;
    void setCmdType(Scribble::CmdType command) override;
    bool getCmdState(Scribble::CmdType command) override;
    void insertImage(const QString &path, bool local) override;
    bool capture(QPixmap *out) override;
    bool haveStoke() override;
    // No smart pen is ever paired here.
    bool smartpenReconnect() override { return false; }
    void resetSmartPenAdapter() override {}
    void serializePage(QDataStream &stream, int page) override;
    bool unserializePage(QDataStream &stream, int page, bool share) override;

    QString docId() const { return m_docId; }
    void roomGone();

    // For the canvas, in page units.
    void paintPage(QPainter &painter, double scale) const;
    void pointerPressed(const QPointF &point);
    void pointerMoved(const QPointF &point);
    void pointerReleased(const QPointF &point);
    int scrollOffset() const { return m_scrollOffset; }

    // The picture's upload ended: the stroke shows the picture by its
    // address now, or goes when it could not be uploaded.
    void imageUploaded(int page, const QString &strokeId, bool success, const QString &url);

protected:
    void destroy() override;

private:
    // Where a picture of that size goes on the page shown, in page units
    // (left, top, right, bottom); an unknown size takes the whole box.
    QVector<int> pictureBox(const QSize &picture) const;
    // One change of the local user, undone and redone as a whole.
    struct Change
    {
        bool added = true;
        QVector<StrokeWire::Stroke> strokes;
    };
    struct History
    {
        QVector<Change> done;
        QVector<Change> undone;
    };

    QVector<StrokeWire::Stroke> pageStrokes() const;
    StrokeWire::Stroke newStroke(Scribble::PenType kind) const;
    void record(const Change &change);
    void apply(const Change &change, bool forward);
    void announceHistory();
    void updateInput();
    void removeStrokesNear(const QPointF &point);
    void beginText(const QPointF &point);
    void commitText();
    void stepHistory(bool forward);

    Ref<Scribble::IAreaCallBack> m_callback;
    QPointer<EngineRoom> m_room;
    QString m_docId;
    QPointer<QWidget> m_host;
    QPointer<StrokeCanvas> m_canvas;
    QPointer<QLineEdit> m_textEdit;
    QPointF m_textPoint;
    QRect m_drawRect;
    int m_canvasHeight = 0;
    int m_scrollOffset = 0;
    int m_page = 1;
    bool m_pageHidden = false;
    QMap<int, History> m_history;
    // The stroke being drawn and, for the eraser and laser, the way taken.
    bool m_drawing = false;
    StrokeWire::Stroke m_draft;
    QVector<StrokeWire::Stroke> m_erased;
    QString m_selected;
};

} // namespace ScribbleKit
