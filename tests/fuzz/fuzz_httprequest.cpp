// The local class server's reader of HTTP requests, fed the bytes a client
// sends, cut into reads as a socket may hand them over. Besides crashes it
// checks that the reader keeps its bounds: no request is taken with a
// header or a body beyond them, nor a body longer than the bytes received,
// and no more bytes are held than a header and a body may take; and that a
// request's Range header never names bytes beyond the body it is read for.
#include "fuzzsupport.h"
#include "httpserver.h"

namespace {

constexpr int kHeaderBytes = 1024;
constexpr qint64 kBodyBytes = 4096;
constexpr qint64 kUploadBytes = 16384;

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
    HttpServer::RequestReader reader(kHeaderBytes, [](const QString &path) {
        return path == QLatin1String("/upload") ? kUploadBytes : kBodyBytes;
    });
    qint64 received = 0;
    for (int at = 0; at < bytes.size(); at += readSize) {
        const QByteArray read = bytes.mid(at, readSize);
        reader.append(read);
        received += read.size();
        HttpServer::Request request;
        HttpServer::RequestReader::Step step;
        while ((step = reader.next(&request)) == HttpServer::RequestReader::Step::Taken) {
            if (request.body.size() > received)
                FuzzSupport::fail("a request's body is longer than the bytes received");
            if (request.body.size() > (request.path == "/upload" ? kUploadBytes : kBodyBytes))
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
            if (status != 400 && status != 413 && status != 431 && status != 501 && status != 505)
                FuzzSupport::fail("a request was refused with an unexpected status");
            return 0;
        }
        if (reader.bufferedBytes() > kHeaderBytes + kUploadBytes + readSize)
            FuzzSupport::fail("the reader holds more than a header and a body");
    }
    return 0;
}
