#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QPixmap;
class ScribbleRoom;

namespace Scribble {
class IArea;
}

/*
 * The drawing layer of one document: the engine's drawing area for one
 * document id. The room makes the contexts and keeps them by document id;
 * the boards look them up there to capture or store a page's writing.
 *
 * Here only capture and the area the boards store pages through; placing
 * the drawing over the document comes with the whiteboard's own work.
 * GUI thread.
 */
class ScribbleContext : public QObject
{
    Q_OBJECT

public:
    // Takes the area over; room is the room that made the context.
    ScribbleContext(const QString &docId, ScribbleRoom *room, Scribble::IArea *area);
    ~ScribbleContext() override;

    QString docId() const { return m_docId; }
    // The engine's area; null once the context has given it back.
    Scribble::IArea *scribbleArea() const { return m_area.get(); }

    // Draws the current page's writing into out; false without an out
    // picture or an area, or when the area cannot.
    bool capture(QPixmap *out);
    bool haveStoke();

private:
    QString m_docId;
    std::unique_ptr<Scribble::IArea> m_area;
};
