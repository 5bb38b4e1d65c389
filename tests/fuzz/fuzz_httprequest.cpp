// The local class server's reader of HTTP requests, fed the bytes a client
// sends, cut into reads as a socket may hand them over. Besides crashes it
// checks that the reader keeps its bounds: no request is taken with a
// header or a body beyond them, nor a body longer than the bytes received,
// and no more bytes are held than a header and a body may take; and that a
// request's Range header never names bytes beyond the body it is read for.
// Bodies of the upload path go to a file as they arrive: the file holds the
// whole body, and the parts of a multipart form read from it are those read
// from the same body in memory.
#include "fuzzsupport.h"
#include "httpserver.h"

#include <QDir>
#include <QTemporaryFile>

namespace {

constexpr int kHeaderBytes = 1024;
constexpr qint64 kBodyBytes = 4096;
constexpr qint64 kUploadBytes = 16384;

// The length the reader named for the last body it sent to a file.
qint64 g_diskBodyBytes = 0;

int bodyToFile(HttpServer::Request *header, qint64 bodyBytes)
{
    if (header->path != QLatin1String("/upload"))
        return 0;
    g_diskBodyBytes = bodyBytes;
    auto file = std::make_shared<QTemporaryFile>(QDir::tempPath() + "/fuzz-body-XXXXXX");
    if (!file->open() || file->fileName().isEmpty())
        FuzzSupport::fail("no file for a body");
    header->bodyFile = std::move(file);
    return 0;
}

void checkBodyOnDisk(const HttpServer::Request &request)
{
    if (!request.body.isEmpty())
        FuzzSupport::fail("a body on disk is in memory too");
    HttpServer::Request inMemory = request;
    inMemory.bodyFile.reset();
    const std::unique_ptr<QIODevice> device = HttpServer::bodyDevice(request);
    inMemory.body = device ? device->readAll() : QByteArray();
    if (inMemory.body.size() != g_diskBodyBytes)
        FuzzSupport::fail("a body on disk is not whole");
    const QList<HttpServer::FormPart> fromDisk = HttpServer::formParts(request);
    const QList<HttpServer::FormPart> fromMemory = HttpServer::formParts(inMemory);
    if (fromDisk.size() != fromMemory.size())
        FuzzSupport::fail("a form on disk has other parts than in memory");
    for (int i = 0; i < fromDisk.size(); ++i) {
        const HttpServer::FormPart &disk = fromDisk.at(i);
        const HttpServer::FormPart &memory = fromMemory.at(i);
        if (disk.at != memory.at || disk.size != memory.size || disk.headers != memory.headers
            || disk.at + disk.size > inMemory.body.size()
            || (disk.size <= HttpServer::FormFieldBytes && disk.body != memory.body))
            FuzzSupport::fail("a part of a form on disk differs from the part in memory");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the size of the reads.
    const int readSize = 1 + data[0] % 64;
    const QByteArray bytes = FuzzSupport::bytes(data + 1, size - 1);
    HttpServer::RequestReader reader(
            kHeaderBytes,
            [](const QString &path) {
                return path == QLatin1String("/upload") ? kUploadBytes : kBodyBytes;
            },
            bodyToFile);
    qint64 received = 0;
    for (int at = 0; at < bytes.size(); at += readSize) {
        const QByteArray read = bytes.mid(at, readSize);
        reader.append(read);
        received += read.size();
        HttpServer::Request request;
        HttpServer::RequestReader::Step step;
        while ((step = reader.next(&request)) == HttpServer::RequestReader::Step::Taken) {
            if (request.bodyFile)
                checkBodyOnDisk(request);
            if (request.bodySize() > received)
                FuzzSupport::fail("a request's body is longer than the bytes received");
            if (request.bodySize() > (request.path == "/upload" ? kUploadBytes : kBodyBytes))
                FuzzSupport::fail("a request's body is beyond its bound");
            if (!request.path.startsWith('/'))
                FuzzSupport::fail("a request without a path was taken");
            // Its Range header, read against a body of the received size.
            const HttpServer::ByteRange range
                    = HttpServer::byteRange(request.headers.value("range"), received);
            if (range.kind == HttpServer::ByteRange::Kind::Part
                && (range.first < 0 || range.first > range.last || range.last >= received))
                FuzzSupport::fail("a range beyond the body was taken");
            received = reader.bufferedBytes();
        }
        if (step == HttpServer::RequestReader::Step::Refused) {
            const int status = reader.refusal();
            if (status != 400 && status != 413 && status != 431 && status != 501 && status != 505
                && status != 507)
                FuzzSupport::fail("a request was refused with an unexpected status");
            return 0;
        }
        if (reader.bufferedBytes() > kHeaderBytes + kUploadBytes + readSize)
            FuzzSupport::fail("the reader holds more than a header and a body");
    }
    return 0;
}
