#pragma once

class QDataStream;
class QPixmap;

namespace Scribble {

/*
 * One drawing area of the whiteboard engine: the strokes of one document,
 * page by page. Here only what the class room calls on an area; the engine
 * behind it is loaded by the room. GUI thread.
 */
class IArea
{
public:
    virtual ~IArea() = default;

    // Draws the current page's strokes into out; false when it cannot.
    virtual bool capture(QPixmap *out) = 0;
    // Whether the current page holds strokes.
    virtual bool haveStoke() = 0;
    // Writes the strokes of page into stream, in the engine's own format.
    virtual void serializePage(QDataStream &stream, int page) = 0;
};

} // namespace Scribble
