// The binary message link: received bytes cut into messages by their 8-byte
// headers, the test message's body decoded. Each message taken off framed
// again gives the same bytes, and a decoded test record encodes and decodes
// to itself.
#include "fuzzsupport.h"
#include "utils/zserver/zserver.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray received = FuzzSupport::bytes(data, size);
    QByteArray buffer = received;
    QByteArray reframed;
    zHeader header;
    while (ns_zframe::takeHeader(buffer, header)) {
        if (buffer.size() < header.length)
            FuzzSupport::fail("a header was taken without its whole body");
        const QByteArray body = buffer.left(header.length);
        buffer.remove(0, header.length);
        if (!ns_zframe::appendMessage(reframed, header.id, body))
            FuzzSupport::fail("a received body cannot be sent again");
        if (header.id == zHeader::kTestMessageId) {
            const zTestRecord record = zTestRecord::decode(body);
            const zTestRecord again = zTestRecord::decode(record.encode());
            if (!(again == record))
                FuzzSupport::fail("the test record does not encode to itself");
        }
    }
    // Everything but the version field and what waits for more bytes.
    const int taken = received.size() - buffer.size();
    if (reframed.size() != taken)
        FuzzSupport::fail("framing changed the length of the messages");
    for (int offset = 0; offset < taken;) {
        const zHeader original = zHeader::fromBytes(received.constData() + offset);
        const int whole = zHeader::kSize + original.length;
        if (received.mid(offset, 6) != reframed.mid(offset, 6)
            || received.mid(offset + zHeader::kSize, original.length)
                       != reframed.mid(offset + zHeader::kSize, original.length)) {
            FuzzSupport::fail("framing changed a message");
        }
        offset += whole;
    }
    return 0;
}
