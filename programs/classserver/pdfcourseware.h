#pragma once

#include "httpserver.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

/*
 * The class's PDF documents as the client's PDF courseware: a web page that
 * holds every page of the PDF as a picture and shows one at a time, and
 * offers the slide script object the client's courseware player drives (slide type
 * "pdf": page count, the page shown, turns and scrolling). The cloud box
 * hands the client this page instead of the PDF itself, which the client's
 * browser cannot show as courseware.
 *
 * Only documents of the store are converted: a page address names its
 * document by a digest of the document's address, looked up among the
 * store's documents. The PDF is read once (from a loopback web address or a
 * file of this machine), its pages drawn by poppler's pdftoppm and kept in
 * memory. Thread-safe: the server's workers call it at once.
 */
class PdfCourseware
{
public:
    using Response = HttpServer::Response;
    // Every document address of the store.
    using DocumentUrls = std::function<QStringList()>;

    explicit PdfCourseware(DocumentUrls documentUrls);

    // A document the cloud box should hand over as PDF courseware: its
    // name or the path of its address ends in ".pdf" (any case).
    static bool isPdf(const QString &name, const QString &url);
    // The courseware page of the document at url, on the server at baseUrl.
    static QString pageAddress(const QString &baseUrl, const QString &url);
    // "/courseware/pdf/<key>/<file>": "index.html" or "<page from 1>.png".
    Response serve(const QString &key, const QString &file);

private:
    struct Pages
    {
        QList<QByteArray> pictures; // PNG, in page order
        QString error;              // why there are none
    };

    static QString keyOf(const QString &url);
    const Pages &pagesOf(const QString &key, const QString &url);
    static Pages convert(const QString &url);
    static QByteArray readSource(const QString &url, QString *error);
    static QByteArray page(int pageCount);

    DocumentUrls m_documentUrls;
    QMutex m_mutex; // one conversion at a time; guards m_converted
    QHash<QString, Pages> m_converted;
};
