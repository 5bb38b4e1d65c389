#pragma once

// The seat holders, the stream types and QRect come with it.
#include "view/previewframe/videoholder.h"

#include <QFrame>
#include <QList>
#include <QString>

/*
 * The base of the seat containers: the strip of video seats the class board
 * lays out above its content.
 */
class ActorsPreviewFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    // The ids of the students seated on stage. Not built yet: none.
    virtual QList<QString> getUpPlatformStudentsID() const { return {}; }

Q_SIGNALS:
    // A seat asks to fill the main content area.
    void signal_focusPreview(const PreviewVideoHolder *holder);
    // A seat was dropped onto the slide, moved there, or taken back.
    void signal_changePreviewToFloat(const PreviewVideoHolder *holder,
                                     QString actorId,
                                     StreamType streamType);
    // geometry in slide-frame pixels.
    void signal_floatPreviewGeometryChanged(QString actorId, StreamType streamType, QRect geometry);
    void signal_changeFloatToPreview(QString actorId, StreamType streamType);
};
