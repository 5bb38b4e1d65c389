#pragma once

#include "httpserver.h"

#include <QString>

/*
 * Answers GET and HEAD for the regular files under one folder: a folder's
 * "index.html" stands for the folder, nothing is listed, and no request
 * reaches a file outside the folder, whether by "..", an encoded form of it
 * or a link that leads out.
 */
class StaticSite
{
public:
    explicit StaticSite(const QString &root);

    // False when the folder does not exist.
    bool isValid() const { return !m_root.isEmpty(); }
    HttpServer::Response answer(const HttpServer::Request &request) const;

private:
    // The canonical path of the file the request path names; empty when it
    // names none inside the folder.
    QString resolve(const QString &requestPath) const;

    QString m_root; // canonical, without a trailing slash
};
