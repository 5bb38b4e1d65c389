// The local class server's reader of HTTP requests, fed the bytes a client
// sends, cut into reads as a socket may hand them over. Besides crashes it
// checks that each request taken takes bytes out of the buffer, and no more
// body than the buffer held.
#include "fuzzsupport.h"
#include "httpserver.h"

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
    QByteArray buffer;
    HttpServer::Request request;
    for (int at = 0; at < bytes.size(); at += readSize) {
        buffer.append(bytes.mid(at, readSize));
        for (int held = buffer.size(); HttpServer::takeRequest(buffer, &request);
             held = buffer.size()) {
            if (buffer.size() >= held)
                FuzzSupport::fail("a request took no bytes out of the buffer");
            if (request.body.size() > held)
                FuzzSupport::fail("a request's body is longer than the bytes received");
        }
    }
    return 0;
}
