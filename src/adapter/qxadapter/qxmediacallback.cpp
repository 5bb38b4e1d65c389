#include "qxmediacallback.h"

QxMediaCallback::QxMediaCallback(MediaType mediaType, QObject *parent)
    : QObject(parent)
    , m_mediaType(mediaType)
{}
