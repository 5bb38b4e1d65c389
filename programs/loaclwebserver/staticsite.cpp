#include "staticsite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

HttpServer::Response status(int code, const QByteArray &text)
{
    HttpServer::Response response;
    response.status = code;
    response.body = text;
    response.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8")));
    return response;
}

bool isSafeSegment(const QString &segment)
{
    return segment != QLatin1String("..") && segment != QLatin1String(".")
           && !segment.contains(QLatin1Char('\\')) && !segment.contains(QChar(0));
}

} // namespace

StaticSite::StaticSite(const QString &root)
    : m_root(QFileInfo(root).isDir() ? QFileInfo(root).canonicalFilePath() : QString())
{}

QString StaticSite::resolve(const QString &requestPath) const
{
    // The path comes decoded, so "%2e%2e" and "%2f" are caught here as well.
    const QStringList segments = requestPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        if (!isSafeSegment(segment))
            return QString();
    }
    QFileInfo target(m_root + QLatin1Char('/') + segments.join(QLatin1Char('/')));
    if (target.isDir())
        target.setFile(target.filePath() + QLatin1String("/index.html"));
    // Links are followed only as far as they stay inside the folder.
    const QString canonical = target.canonicalFilePath();
    if (canonical.isEmpty() || !canonical.startsWith(m_root + QLatin1Char('/')))
        return QString();
    return QFileInfo(canonical).isFile() ? canonical : QString();
}

HttpServer::Response StaticSite::answer(const HttpServer::Request &request) const
{
    if (request.method != "HEAD" && request.method != "GET") {
        HttpServer::Response refused = status(405, "method not allowed\n");
        refused.headers.append(qMakePair(QByteArray("Allow"), QByteArray("GET, HEAD")));
        return refused;
    }
    const QString path = resolve(request.path);
    if (path.isEmpty())
        return status(404, "not found\n");
    if (!QFile(path).open(QIODevice::ReadOnly))
        return status(403, "forbidden\n");
    // Read from disk as the client takes it: files of courseware run to
    // gigabytes, and a player seeks in a film by asking for a part of it.
    static const QMimeDatabase mimeTypes;
    HttpServer::Response response = HttpServer::fileResponse(
            request,
            path,
            mimeTypes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8());
    response.headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    return response;
}
