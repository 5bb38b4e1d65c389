#include "pdfcourseware.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcPdfCourseware, "classserver.pdfcourseware")

constexpr qint64 kMostSourceBytes = 64 * 1024 * 1024;
constexpr int kReadTimeoutMs = 30000;
constexpr int kDrawTimeoutMs = 120000;
constexpr int kMostPages = 300;
// Pages drawn this wide: sharp on a full-screen board, small enough to load
// at once.
constexpr int kPageWidth = 1600;

HttpServer::Response answer(int status, const QByteArray &body, const QByteArray &type)
{
    HttpServer::Response response;
    response.status = status;
    response.body = body;
    response.headers << qMakePair(QByteArray("Content-Type"), type);
    return response;
}

// The page number of pdftoppm's output name "page-<n>.png" (its digits are
// padded to the page count's width).
int pageNumberOf(const QString &fileName)
{
    static const QRegularExpression number(QStringLiteral("-(\\d+)\\.png$"));
    return number.match(fileName).captured(1).toInt();
}

} // namespace

PdfCourseware::PdfCourseware(DocumentUrls documentUrls)
    : m_documentUrls(std::move(documentUrls))
{}

bool PdfCourseware::isPdf(const QString &name, const QString &url)
{
    const QLatin1String suffix(".pdf");
    return name.endsWith(suffix, Qt::CaseInsensitive)
           || QUrl(url).path().endsWith(suffix, Qt::CaseInsensitive);
}

QString PdfCourseware::keyOf(const QString &url)
{
    return QString::fromLatin1(
            QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

QString PdfCourseware::pageAddress(const QString &baseUrl, const QString &url)
{
    return QStringLiteral("%1/courseware/pdf/%2/index.html").arg(baseUrl, keyOf(url));
}

PdfCourseware::Response PdfCourseware::serve(const QString &key, const QString &file)
{
    QString url;
    for (const QString &candidate : m_documentUrls()) {
        if (keyOf(candidate) == key) {
            url = candidate;
            break;
        }
    }
    if (url.isEmpty())
        return answer(404, "no such document", "text/plain");
    QMutexLocker lock(&m_mutex);
    const Pages &pages = pagesOf(key, url);
    if (pages.pictures.isEmpty())
        return answer(502, pages.error.toUtf8(), "text/plain");
    if (file == QLatin1String("index.html"))
        return answer(200, page(pages.pictures.size()), "text/html; charset=utf-8");
    bool isNumber = false;
    const int number = QString(file).remove(QLatin1String(".png")).toInt(&isNumber);
    if (!file.endsWith(QLatin1String(".png")) || !isNumber || number < 1
        || number > pages.pictures.size())
        return answer(404, "no such page", "text/plain");
    return answer(200, pages.pictures.at(number - 1), "image/png");
}

const PdfCourseware::Pages &PdfCourseware::pagesOf(const QString &key, const QString &url)
{
    auto found = m_converted.find(key);
    if (found == m_converted.end()) {
        found = m_converted.insert(key, convert(url));
        if (!found->error.isEmpty())
            qCWarning(lcPdfCourseware).noquote()
                    << "PDF document not converted:" << url << found->error;
    }
    return *found;
}

PdfCourseware::Pages PdfCourseware::convert(const QString &url)
{
    Pages pages;
    const QByteArray source = readSource(url, &pages.error);
    if (source.isEmpty())
        return pages;
    QTemporaryDir folder;
    QFile pdf(folder.filePath(QStringLiteral("source.pdf")));
    if (!folder.isValid() || !pdf.open(QIODevice::WriteOnly)
        || pdf.write(source) != source.size()) {
        pages.error = QStringLiteral("the PDF could not be written for drawing");
        return pages;
    }
    pdf.close();
    QProcess draw;
    draw.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-png"),
                QStringLiteral("-scale-to-x"),
                QString::number(kPageWidth),
                QStringLiteral("-scale-to-y"),
                QStringLiteral("-1"),
                QStringLiteral("-l"),
                QString::number(kMostPages),
                pdf.fileName(),
                folder.filePath(QStringLiteral("page"))});
    if (!draw.waitForFinished(kDrawTimeoutMs) || draw.exitStatus() != QProcess::NormalExit
        || draw.exitCode() != 0) {
        draw.kill();
        draw.waitForFinished(1000);
        pages.error = QStringLiteral("pdftoppm failed: ")
                      + QString::fromLocal8Bit(draw.readAllStandardError()).trimmed();
        return pages;
    }
    QStringList files = QDir(folder.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files);
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return pageNumberOf(a) < pageNumberOf(b);
    });
    for (const QString &name : qAsConst(files)) {
        QFile picture(folder.filePath(name));
        if (picture.open(QIODevice::ReadOnly))
            pages.pictures << picture.readAll();
    }
    if (pages.pictures.isEmpty())
        pages.error = QStringLiteral("the PDF has no pages");
    return pages;
}

QByteArray PdfCourseware::readSource(const QString &url, QString *error)
{
    const QUrl address(url);
    if (address.isLocalFile() || address.scheme().isEmpty()) {
        QFile file(address.isLocalFile() ? address.toLocalFile() : url);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMostSourceBytes) {
            *error = QStringLiteral("the PDF file cannot be read");
            return {};
        }
        return file.readAll();
    }
    if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) {
        *error = QStringLiteral("not a web address or a file");
        return {};
    }
    // A worker of the server: it waits here for this one download.
    QNetworkAccessManager network;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received) {
        if (received > kMostSourceBytes)
            reply->abort();
    });
    QTimer::singleShot(kReadTimeoutMs, reply, &QNetworkReply::abort);
    if (!reply->isFinished())
        loop.exec();
    QByteArray body;
    if (reply->error() == QNetworkReply::NoError)
        body = reply->readAll();
    else
        *error = QStringLiteral("the PDF could not be fetched: ") + reply->errorString();
    delete reply;
    return body;
}

QByteArray PdfCourseware::page(int pageCount)
{
    // One page shows at a time, as the client's PDF courseware has it: the
    // client's page bar scrolls every page it turns to back to its top, so a
    // turn is a page shown in place of the other, and scrolling moves within
    // the page shown.
    static const char kPage[] = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>PDF</title>
<style>html, body { margin: 0; padding: 0; background: #ffffff; }
img { display: none; width: 100%; height: auto; }
img.shown { display: block; }</style></head><body>
%1<script>
(function () {
  var count = %2;
  var images = document.getElementsByTagName('img');
  var loaded = false;
  var index = 0;
  function bridge() { return window.webAdapter || {}; }
  function tellHeight() {
    if (bridge().notifyUpdateCanvasArea)
      bridge().notifyUpdateCanvasArea(document.documentElement.scrollHeight);
  }
  function show(wanted) {
    var next = Math.max(0, Math.min(count - 1, wanted));
    if (next === index) return;
    images[index].className = '';
    images[next].className = 'shown';
    index = next;
    window.scrollTo(0, 0);
    if (bridge().notifyPageChanged) bridge().notifyPageChanged();
    tellHeight();
  }
  window.slideAPI = {
    slideType: 'pdf',
    // Counted once the pictures are in, when the pages' heights are known.
    slidesCount: function () { return loaded ? count : 0; },
    currentSlideIndex: function () { return index; },
    currentSlideStep: function () { return 0; },
    gotoSlide: function (wanted) { show(wanted); },
    gotoFirstSlide: function () { show(0); },
    gotoLastSlide: function () { show(count - 1); },
    gotoNextStep: function () { show(index + 1); },
    gotoPreviousStep: function () { show(index - 1); },
    scrollTo: function (offset) { window.scrollTo(0, offset); }
  };
  window.addEventListener('scroll', function () {
    if (bridge().notifyUpdateScrollOffset)
      bridge().notifyUpdateScrollOffset(Math.round(window.scrollY));
  });
  window.addEventListener('load', function () {
    loaded = true;
    tellHeight();
  });
})();
</script></body></html>
)HTML";
    QString pictures;
    for (int number = 1; number <= pageCount; ++number)
        pictures += QStringLiteral("<img src=\"%1.png\" alt=\"Page %1\"%2>\n")
                            .arg(number)
                            .arg(number == 1 ? QStringLiteral(" class=\"shown\"") : QString());
    return QString::fromLatin1(kPage).arg(pictures, QString::number(pageCount)).toUtf8();
}
