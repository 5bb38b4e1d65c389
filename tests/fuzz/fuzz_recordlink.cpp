// The recorder link's texts as the recorder reads commands and the client
// reads replies. A command written again from what was read reads back
// unchanged; so does a reply.
#include "fuzzsupport.h"
#include "qxrecordserver/recordlinkframes.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));

    ns_recordlink::Frame frame;
    if (ns_recordlink::parseFrame(text, &frame)) {
        const QString written = frame.form + QLatin1Char('&') + QString::number(frame.id)
                                + QLatin1Char('&') + frame.data;
        ns_recordlink::Frame again;
        if (!ns_recordlink::parseFrame(written, &again) || again.form != frame.form
            || again.id != frame.id || again.data != frame.data)
            __builtin_trap();
    }

    int id = 0;
    int value = 0;
    if (ns_recordlink::parseReply(text, &id, &value)) {
        int idAgain = -1;
        int valueAgain = -1;
        if (!ns_recordlink::parseReply(ns_recordlink::replyText(id, value), &idAgain, &valueAgain)
            || idAgain != id || valueAgain != value)
            __builtin_trap();
    }
    return 0;
}
