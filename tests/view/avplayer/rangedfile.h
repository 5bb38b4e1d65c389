#pragma once

#include "httpserver.h"

#include <QByteArray>
#include <QList>
#include <QString>

/*
 * A file host as media engines expect one: it answers byte ranges, so that a
 * seek reads on from where it lands rather than reloading the media.
 */
inline HttpServer::Response serveRange(const QByteArray &bytes,
                                       const QByteArray &contentType,
                                       const HttpServer::Request &request)
{
    HttpServer::Response response;
    response.headers << qMakePair(QByteArray("Content-Type"), contentType)
                     << qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes"));
    const QByteArray range = request.headers.value("range");
    if (!range.startsWith("bytes=")) {
        response.body = bytes;
        return response;
    }
    const QList<QByteArray> bounds = range.mid(6).split('-');
    const qint64 size = bytes.size();
    const qint64 first = bounds.value(0).toLongLong();
    const qint64 last
            = bounds.value(1).isEmpty() ? size - 1 : qMin(bounds.value(1).toLongLong(), size - 1);
    if (first >= size || first > last) {
        response.status = 416;
        return response;
    }
    response.status = 206;
    response.body = bytes.mid(first, last - first + 1);
    response.headers << qMakePair(
            QByteArray("Content-Range"),
            QStringLiteral("bytes %1-%2/%3").arg(first).arg(last).arg(size).toLatin1());
    return response;
}

// Serves bytes under urlPath, answering byte ranges.
inline void serveRangedFile(HttpServer &server,
                            const QString &urlPath,
                            const QByteArray &bytes,
                            const QByteArray &contentType)
{
    server.route(urlPath, [bytes, contentType](const HttpServer::Request &request) {
        return serveRange(bytes, contentType, request);
    });
}
