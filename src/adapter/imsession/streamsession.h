#pragma once

#include <QObject>

/*
 * The stream session of the current engine: the in-class messages about
 * streams, devices and the media room. Only the type exists so far; the
 * engine that is up keeps its session in StreamContext::streamSession.
 */
class StreamSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
};
