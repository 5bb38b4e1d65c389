#include "drawarea.h"

#include "engineroom.h"
#include "strokepainter.h"

#include <QDataStream>
#include <QFileInfo>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDrawArea, "scribble.area")

namespace ScribbleKit {

namespace {

const quint32 kPageMagic = 0x53435242; // "SCRB"
const quint16 kPageVersion = 1;
const int kMostStrokesPerPage = 100000;
const int kNoInterface = -1;

bool drawsStrokes(Scribble::PenType type)
{
    switch (type) {
    case Scribble::PenType_Pen:
    case Scribble::PenType_Line:
    case Scribble::PenType_Arrow:
    case Scribble::PenType_Rectangle:
    case Scribble::PenType_Triangle:
    case Scribble::PenType_Ellipse:
        return true;
    default:
        return false;
    }
}

bool takesPointer(Scribble::PenType type)
{
    return type != Scribble::PenType_None && type != Scribble::PenType_Document;
}

QStringList idsOf(const QVector<StrokeWire::Stroke> &strokes)
{
    QStringList ids;
    for (const StrokeWire::Stroke &stroke : strokes)
        ids.append(stroke.id);
    return ids;
}

// Answers the engine's picture upload for the area that asked, if it is
// still there.
class UploadAnswer : public Counted<Scribble::IRoomUploadImageCallback, kNoInterface>
{
public:
    UploadAnswer(DrawArea *area, int page, const QString &strokeId)
        : m_area(area)
        , m_page(page)
        , m_strokeId(strokeId)
    {}

    void onUploadResult(bool success, const QString &message, const QString &url) override
    {
        if (!success)
            qCWarning(lcDrawArea).noquote() << "picture not uploaded:" << message;
        if (m_area)
            m_area->imageUploaded(m_page, m_strokeId, success && !url.isEmpty(), url);
    }

private:
    QPointer<DrawArea> m_area;
    int m_page;
    QString m_strokeId;
};

} // namespace

StrokeCanvas::StrokeCanvas(DrawArea *area, QWidget *host)
    : QWidget(host)
    , m_area(area)
{
    // A native child window would be opaque and hide the document beneath.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

QPointF StrokeCanvas::pagePoint(const QPoint &position) const
{
    const double scale = width() > 0 ? double(width()) / StrokeWire::kPageWidth : 1.0;
    return QPointF(position.x(), position.y() + m_area->scrollOffset()) / scale;
}

void StrokeCanvas::paintEvent(QPaintEvent *)
{
    if (width() <= 0)
        return;
    QPainter painter(this);
    painter.translate(0, -m_area->scrollOffset());
    m_area->paintPage(painter, double(width()) / StrokeWire::kPageWidth);
}

void StrokeCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_area->pointerPressed(pagePoint(event->pos()));
}

void StrokeCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        m_area->pointerMoved(pagePoint(event->pos()));
}

void StrokeCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_area->pointerReleased(pagePoint(event->pos()));
}

DrawArea::~DrawArea()
{
    Close();
}

void DrawArea::destroy()
{
    Close();
    deleteLater();
}

bool DrawArea::Init(Scribble::IAreaCallBack *callback,
                    const QString &docId,
                    Scribble::IRoom *room,
                    QWidget *host)
{
    auto *engineRoom = dynamic_cast<EngineRoom *>(room);
    if (!engineRoom || docId.isEmpty())
        return false;
    Close();
    m_callback.reset(callback);
    m_room = engineRoom;
    m_room->AddRef();
    m_room->attachArea(this);
    m_docId = docId;
    m_host = host;
    connect(m_room, &EngineRoom::pageChanged, this, [this](const QString &doc, int page) {
        if (doc == m_docId && (page == m_page || page == 0) && m_canvas)
            m_canvas->update();
    });
    connect(m_room, &EngineRoom::imagesChanged, this, [this] {
        if (m_canvas)
            m_canvas->update();
    });
    connect(m_room, &EngineRoom::inputChanged, this, &DrawArea::updateInput);
    if (host) {
        m_canvas = new StrokeCanvas(this, host);
        m_canvas->setGeometry(m_drawRect);
        m_canvas->show();
        updateInput();
    }
    return true;
}

void DrawArea::Close()
{
    delete m_canvas;
    if (m_room) {
        disconnect(m_room, nullptr, this, nullptr);
        m_room->detachArea(this);
        m_room->Release();
        m_room = nullptr;
    }
    m_callback.reset();
}

void DrawArea::roomGone()
{
    m_room = nullptr;
}

void DrawArea::Attached()
{
    if (m_canvas) {
        m_canvas->show();
        m_canvas->raise();
    }
}

void DrawArea::setDrawArea(int x, int y, int width, int height)
{
    m_drawRect = QRect(x, y, width, height);
    if (m_canvas)
        m_canvas->setGeometry(m_drawRect);
}

void DrawArea::updateCanvasArea(int, int height)
{
    m_canvasHeight = height;
}

void DrawArea::setScrollOffset(int offset)
{
    m_scrollOffset = offset;
    if (m_canvas)
        m_canvas->update();
}

void DrawArea::ShowPage(int index)
{
    m_page = index;
    m_pageHidden = false;
    m_selected.clear();
    if (m_canvas) {
        m_canvas->show();
        m_canvas->update();
    }
    announceHistory();
}

void DrawArea::hidePage(int index)
{
    if (index != m_page)
        return;
    m_pageHidden = true;
    if (m_canvas)
        m_canvas->hide();
}

void DrawArea::DestroyAllPages()
{
    m_history.clear();
    if (m_room)
        m_room->forgetDocument(m_docId);
    announceHistory();
}

void DrawArea::setCmdType(Scribble::CmdType command)
{
    if (!m_room || !getCmdState(command))
        return;
    switch (command) {
    case Scribble::CmdType_Undo:
    case Scribble::CmdType_Redo:
        stepHistory(command == Scribble::CmdType_Redo);
        return;
    case Scribble::CmdType_Clear:
        record({false, pageStrokes()});
        break;
    case Scribble::CmdType_DeleteSelection: {
        const QVector<StrokeWire::Stroke> strokes = pageStrokes();
        for (const StrokeWire::Stroke &stroke : strokes) {
            if (stroke.id == m_selected)
                record({false, {stroke}});
        }
        m_selected.clear();
        break;
    }
    case Scribble::CmdType_None:
        break;
    }
}

bool DrawArea::getCmdState(Scribble::CmdType command)
{
    const History history = m_history.value(m_page);
    switch (command) {
    case Scribble::CmdType_Undo:
        return !history.done.isEmpty();
    case Scribble::CmdType_Redo:
        return !history.undone.isEmpty();
    case Scribble::CmdType_Clear:
        return haveStoke();
    case Scribble::CmdType_DeleteSelection:
        return !m_selected.isEmpty();
    case Scribble::CmdType_None:
        break;
    }
    return false;
}

void DrawArea::insertImage(const QString &path, bool local)
{
    if (!m_room || path.isEmpty())
        return;
    StrokeWire::Stroke picture = newStroke(Scribble::PenType_None);
    picture.width = 0;
    if (!local) {
        picture.points = pictureBox(QSize());
        picture.imageUrl = path;
        record({true, {picture}});
    } else {
        // Shown from the file at once; shared once the room knows its address.
        const QImage image(path);
        if (image.isNull()) {
            qCWarning(lcDrawArea).noquote() << "insertImage: no picture in" << path;
            return;
        }
        picture.points = pictureBox(image.size());
        picture.imageUrl = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
        m_room->keepImage(picture.imageUrl, image);
        m_room->addStrokes(m_docId, m_page, {picture}, false);
        if (Scribble::IRoomDelegate *uploader = m_room->roomDelegate()) {
            auto *answer = new UploadAnswer(this, m_page, picture.id);
            uploader->uploadImage(path, answer);
            answer->Release();
        }
    }
    m_room->setPenType(Scribble::PenType_Select);
    m_selected = picture.id;
    if (m_callback)
        m_callback->changeBtnToSelect();
}

QVector<int> DrawArea::pictureBox(const QSize &picture) const
{
    // The middle of the page part shown: half its width, and at most three
    // quarters of its height, so that a picture stays on the board.
    const int quarter = StrokeWire::kPageWidth / 4;
    const int shownHeight = m_drawRect.width() > 0 && m_drawRect.height() > 0
                                    ? int(qint64(StrokeWire::kPageWidth) * m_drawRect.height()
                                          / m_drawRect.width())
                                    : 3 * quarter;
    QRect box(quarter, 0, 2 * quarter, qMin(3 * quarter / 2, 3 * shownHeight / 4));
    box.moveTop(m_scrollOffset + (shownHeight - box.height()) / 2);
    // A known picture keeps its shape: as large as fits in the box.
    if (!picture.isEmpty()) {
        const QSize fitted = picture.scaled(box.size(), Qt::KeepAspectRatio);
        box = QRect(box.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
    }
    return {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
}

void DrawArea::imageUploaded(int page, const QString &strokeId, bool success, const QString &url)
{
    if (!m_room)
        return;
    const QVector<StrokeWire::Stroke> strokes = m_room->strokes(m_docId, page);
    for (StrokeWire::Stroke picture : strokes) {
        if (picture.id != strokeId)
            continue;
        if (!success) {
            m_room->removeStrokes(m_docId, page, {strokeId}, false);
            return;
        }
        m_room->keepImage(url, m_room->images().value(picture.imageUrl));
        picture.imageUrl = url;
        m_room->removeStrokes(m_docId, page, {strokeId}, false);
        const int shown = m_page;
        m_page = page;
        record({true, {picture}});
        m_page = shown;
    }
}

bool DrawArea::capture(QPixmap *out)
{
    if (!out || m_drawRect.width() <= 0 || m_drawRect.height() <= 0)
        return false;
    QPixmap layer(m_drawRect.size());
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.translate(0, -m_scrollOffset);
    paintPage(painter, double(m_drawRect.width()) / StrokeWire::kPageWidth);
    painter.end();
    *out = layer;
    return true;
}

bool DrawArea::haveStoke()
{
    return !pageStrokes().isEmpty();
}

void DrawArea::serializePage(QDataStream &stream, int page)
{
    const QVector<StrokeWire::Stroke> strokes
            = m_room ? m_room->strokes(m_docId, page) : QVector<StrokeWire::Stroke>();
    stream << kPageMagic << kPageVersion << qint32(strokes.size());
    for (const StrokeWire::Stroke &stroke : strokes)
        stream << StrokeWire::encodeStroke(stroke);
}

bool DrawArea::unserializePage(QDataStream &stream, int page, bool share)
{
    quint32 magic = 0;
    quint16 version = 0;
    qint32 count = 0;
    stream >> magic >> version >> count;
    if (stream.status() != QDataStream::Ok || magic != kPageMagic || version != kPageVersion
        || count < 0 || count > kMostStrokesPerPage || !m_room) {
        qCWarning(lcDrawArea) << "unserializePage: no page of strokes";
        return false;
    }
    QVector<StrokeWire::Stroke> strokes(count);
    for (StrokeWire::Stroke &stroke : strokes) {
        QByteArray json;
        stream >> json;
        QString error;
        if (stream.status() != QDataStream::Ok || !StrokeWire::parseStroke(json, &stroke, &error)) {
            qCWarning(lcDrawArea).noquote() << "unserializePage: a bad stroke:" << error;
            return false;
        }
    }
    m_room->removeStrokes(m_docId, page, idsOf(m_room->strokes(m_docId, page)), share);
    m_room->addStrokes(m_docId, page, strokes, share);
    m_history.remove(page);
    if (page == m_page)
        announceHistory();
    return true;
}

void DrawArea::paintPage(QPainter &painter, double scale) const
{
    if (!m_room)
        return;
    QVector<StrokeWire::Stroke> strokes = pageStrokes();
    if (m_drawing && drawsStrokes(Scribble::PenType(m_draft.kind)))
        strokes.append(m_draft);
    paintStrokes(painter, strokes, scale, m_room->images());
    if (m_drawing && m_draft.kind == Scribble::PenType_Laser) {
        StrokeWire::Stroke trail = m_draft;
        trail.kind = Scribble::PenType_Pen;
        paintStrokes(painter, {trail}, scale, {});
    }
    for (const StrokeWire::Stroke &stroke : strokes) {
        if (stroke.id == m_selected) {
            painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            const QRectF bounds = strokeBounds(stroke);
            painter.drawRect(QRectF(bounds.topLeft() * scale, bounds.size() * scale));
        }
    }
}

void DrawArea::pointerPressed(const QPointF &point)
{
    if (!m_room || !m_room->drawEnabled())
        return;
    const Scribble::PenType type = m_room->getPenType();
    m_drawing = false;
    if (type == Scribble::PenType_Text) {
        beginText(point);
        return;
    }
    if (type == Scribble::PenType_Select) {
        m_selected.clear();
        const QVector<StrokeWire::Stroke> strokes = pageStrokes();
        for (auto it = strokes.crbegin(); it != strokes.crend(); ++it) {
            if (strokeNear(*it, point, StrokeWire::kPageWidth / 200.0)) {
                m_selected = it->id;
                break;
            }
        }
        if (m_canvas)
            m_canvas->update();
        return;
    }
    m_drawing = true;
    m_draft = newStroke(type);
    m_draft.points = {qRound(point.x()), qRound(point.y())};
    m_erased.clear();
    pointerMoved(point);
}

void DrawArea::pointerMoved(const QPointF &point)
{
    if (!m_drawing)
        return;
    const QPoint at = point.toPoint();
    const Scribble::PenType kind = Scribble::PenType(m_draft.kind);
    if (kind == Scribble::PenType_SmartEraser) {
        removeStrokesNear(point);
    } else if (kind == Scribble::PenType_Pen || kind == Scribble::PenType_Laser) {
        if (m_draft.points.size() < StrokeWire::kMaxPoints * 2)
            m_draft.points << at.x() << at.y();
    } else {
        m_draft.points = {m_draft.points.value(0), m_draft.points.value(1), at.x(), at.y()};
    }
    if (m_canvas)
        m_canvas->update();
}

void DrawArea::pointerReleased(const QPointF &point)
{
    if (!m_drawing)
        return;
    pointerMoved(point);
    m_drawing = false;
    const Scribble::PenType kind = Scribble::PenType(m_draft.kind);
    if (kind == Scribble::PenType_SmartEraser) {
        if (!m_erased.isEmpty())
            record({false, m_erased});
        m_erased.clear();
    } else if (drawsStrokes(kind)) {
        record({true, {m_draft}});
    }
    if (m_canvas)
        m_canvas->update();
}

QVector<StrokeWire::Stroke> DrawArea::pageStrokes() const
{
    return m_room ? m_room->strokes(m_docId, m_page) : QVector<StrokeWire::Stroke>();
}

StrokeWire::Stroke DrawArea::newStroke(Scribble::PenType kind) const
{
    StrokeWire::Stroke stroke;
    stroke.id = m_room->newStrokeId();
    stroke.author = m_room->userId();
    stroke.kind = kind;
    stroke.colour = m_room->getPenColor().rgba();
    const double perPixel
            = m_drawRect.width() > 0 ? double(StrokeWire::kPageWidth) / m_drawRect.width() : 1.0;
    const int penPixels = kind == Scribble::PenType_SmartEraser ? m_room->getSmartEraserWidth() * 4
                                                                : m_room->getPenWidth();
    stroke.width = qMax(1, qRound(penPixels * perPixel));
    stroke.fontSize = qRound(m_room->getFontSize() * perPixel);
    stroke.dashes = m_room->dashPattern();
    return stroke;
}

void DrawArea::record(const Change &change)
{
    if (change.strokes.isEmpty())
        return;
    apply(change, true);
    History &history = m_history[m_page];
    history.done.append(change);
    history.undone.clear();
    announceHistory();
}

void DrawArea::apply(const Change &change, bool forward)
{
    if (change.added == forward)
        m_room->addStrokes(m_docId, m_page, change.strokes, true);
    else
        m_room->removeStrokes(m_docId, m_page, idsOf(change.strokes), true);
}

void DrawArea::stepHistory(bool forward)
{
    History &history = m_history[m_page];
    QVector<Change> &from = forward ? history.undone : history.done;
    QVector<Change> &to = forward ? history.done : history.undone;
    const Change change = from.takeLast();
    apply(change, forward);
    to.append(change);
    announceHistory();
}

void DrawArea::announceHistory()
{
    const bool canUndo = getCmdState(Scribble::CmdType_Undo);
    const bool canRedo = getCmdState(Scribble::CmdType_Redo);
    if (m_room)
        m_room->announceHistory(canUndo, canRedo);
    QPointer<DrawArea> self(this);
    QTimer::singleShot(0, this, [self, canUndo, canRedo] {
        if (!self || !self->m_callback)
            return;
        self->m_callback->onUndoStateChanged(canUndo);
        self->m_callback->onRedoStateChanged(canRedo);
    });
}

// Only a drawing tool takes the pointer; otherwise it reaches the document.
void DrawArea::updateInput()
{
    const bool input = m_room && m_room->drawEnabled() && takesPointer(m_room->getPenType());
    if (m_canvas)
        m_canvas->setAttribute(Qt::WA_TransparentForMouseEvents, !input);
    if (m_host)
        m_host->setAttribute(Qt::WA_TransparentForMouseEvents, !input);
}

void DrawArea::removeStrokesNear(const QPointF &point)
{
    const double radius = m_draft.width / 2.0;
    QStringList ids;
    const QVector<StrokeWire::Stroke> strokes = pageStrokes();
    for (const StrokeWire::Stroke &stroke : strokes) {
        if (strokeNear(stroke, point, radius)) {
            m_erased.append(stroke);
            ids.append(stroke.id);
        }
    }
    m_room->removeStrokes(m_docId, m_page, ids, true);
}

void DrawArea::beginText(const QPointF &point)
{
    commitText();
    if (!m_canvas)
        return;
    const double scale = double(m_canvas->width()) / StrokeWire::kPageWidth;
    m_textPoint = point;
    m_textEdit = new QLineEdit(m_canvas);
    m_textEdit->move(QPoint(qRound(point.x() * scale), qRound(point.y() * scale) - m_scrollOffset));
    m_textEdit->show();
    m_textEdit->setFocus();
    connect(m_textEdit, &QLineEdit::editingFinished, this, &DrawArea::commitText);
    if (m_callback)
        m_callback->onEnterTextEdit();
}

void DrawArea::commitText()
{
    if (!m_textEdit)
        return;
    const QString text = m_textEdit->text().left(StrokeWire::kMaxTextLength);
    m_textEdit->deleteLater();
    m_textEdit = nullptr;
    if (text.isEmpty() || !m_room)
        return;
    StrokeWire::Stroke stroke = newStroke(Scribble::PenType_Text);
    stroke.text = text;
    stroke.points = {qRound(m_textPoint.x()), qRound(m_textPoint.y() + stroke.fontSize)};
    record({true, {stroke}});
}

} // namespace ScribbleKit
