// The packet a later start of the program sends to the running instance: a
// well-formed packet is exactly the packet its arguments make.
#include "fuzzsupport.h"
#include "singleapplication.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray packet = FuzzSupport::bytes(data, size);
    QList<QByteArray> arguments;
    if (!SingleApplication::parsePacket(packet, &arguments))
        return 0;
    for (const QByteArray &argument : qAsConst(arguments)) {
        if (argument.contains('\0'))
            FuzzSupport::fail("an argument holds a NUL byte");
    }
    if (SingleApplication::makePacket(arguments) != packet)
        FuzzSupport::fail("a well-formed packet is not what its arguments make");
    return 0;
}
