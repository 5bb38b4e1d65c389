// One frame of the local-socket link as the server and the client read it:
// the received bytes, decoded, then the frame's JSON form. A frame written
// from what was read reads back unchanged.
#include "fuzzsupport.h"
#include "utils/localserver/localclient.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

namespace {

LocalSendData readFrame(const QString &text)
{
    LocalSendData frame;
    frame.fromJson(text);
    return frame;
}

bool operator==(const LocalSendData &a, const LocalSendData &b)
{
    return a.index == b.index && a.needAck == b.needAck && a.data == b.data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString frameText = LocalSendData::fromWire(FuzzSupport::bytes(data, size));
    if (FuzzSupport::hasDuplicateJsonKeys(frameText))
        return kRejectInput;
    const LocalSendData received = readFrame(frameText);

    // The first writing may normalise broken text; from then on it is stable.
    const LocalSendData sent
            = readFrame(LocalSendData::fromWire(LocalSendData::toWire(received.toJsonStr())));
    const LocalSendData again
            = readFrame(LocalSendData::fromWire(LocalSendData::toWire(sent.toJsonStr())));
    if (!(sent == again))
        FuzzSupport::fail("a written frame does not read back", sent.toJsonStr());
    return 0;
}
