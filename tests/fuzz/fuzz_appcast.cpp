// The update feed: any bytes from the feed's server are parsed, and the
// newest item chosen, without a crash; an item offered is always newer.
#include "appcast.h"
#include "fuzzsupport.h"

#include <QVersionNumber>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    updater::Appcast appcast;
    QString error;
    if (!updater::parseAppcast(FuzzSupport::bytes(data, size), &appcast, &error))
        return 0;
    const updater::AppcastItem *newest = updater::newestUpdate(appcast, QStringLiteral("1.5.0"));
    if (newest
        && QVersionNumber::compare(QVersionNumber::fromString(newest->version),
                                   QVersionNumber(1, 5, 0))
                   <= 0)
        FuzzSupport::fail("an item not newer than the host is offered", newest->version);
    for (const updater::AppcastItem &item : appcast.items)
        updater::verifyUpdateSignature("AAAA", item, item.title.toUtf8());
    return 0;
}
