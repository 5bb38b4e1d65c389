// The whiteboard room service's wire format, which both the engine and the
// service read from a socket: a message that parses must encode to a line
// that parses back to the same message.
#include "fuzzsupport.h"
#include "strokewire.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray line = FuzzSupport::bytes(data, size);
    if (FuzzSupport::hasDuplicateJsonKeys(line))
        return kRejectInput;
    StrokeWire::Message message;
    QString error;
    if (!StrokeWire::parse(line, &message, &error)) {
        if (error.isEmpty())
            FuzzSupport::fail("a refused line without a reason");
        return 0;
    }
    const QByteArray encoded = StrokeWire::encode(message);
    if (!encoded.endsWith('\n') || encoded.count('\n') != 1)
        FuzzSupport::fail("an encoded message is not one line");
    StrokeWire::Message again;
    if (!StrokeWire::parse(encoded.chopped(1), &again, &error))
        FuzzSupport::fail("an encoded message does not parse", error);
    if (again.op != message.op || again.doc != message.doc || again.page != message.page
        || again.ids != message.ids || again.strokes != message.strokes)
        FuzzSupport::fail("a message changed through encoding");
    for (const StrokeWire::Stroke &stroke : message.strokes) {
        StrokeWire::Stroke alone;
        if (!StrokeWire::parseStroke(StrokeWire::encodeStroke(stroke), &alone, &error)
            || !(alone == stroke))
            FuzzSupport::fail("a stroke changed through encoding", error);
    }
    return 0;
}
