#pragma once

#include "adapter/streamcontext.h"

#include <QFrame>

class PreviewVideoHolder;
class User;
enum VideoSourceType : int;

/*
 * The base of the seat containers: the strip of video seats the class board
 * lays out above its content. The seats themselves come with the containers;
 * this base gives a stream no seat.
 */
class ActorsPreviewFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

    // A seat for the stream of user; null when the container has none.
    virtual PreviewVideoHolder *
    addActorPreview(const User *user, QObject *stream, VideoSourceType source, StreamType type)
    {
        Q_UNUSED(user)
        Q_UNUSED(stream)
        Q_UNUSED(source)
        Q_UNUSED(type)
        return nullptr;
    }
    virtual void removeActorPreview(const QString &userId, StreamType type)
    {
        Q_UNUSED(userId)
        Q_UNUSED(type)
    }
};
