#pragma once

#include "adapter/docadapter/slideadapter.h"

// A whiteboard: one blank page in the slide frame; the drawing lies on the
// whiteboard panel above it.
class WhiteBoardAdapter : public SlideAdapter
{
    Q_OBJECT

public:
    WhiteBoardAdapter(const QString &docId, QWidget *host)
        : SlideAdapter(docId, host, DocType::BlankBoard)
    {}
};
