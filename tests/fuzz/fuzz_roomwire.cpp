// What the message channel reads from the broker: a message's envelope, a
// member's presence, and the hand a member's message tells of its sender.
// Whatever is read writes out and reads back the same, and a hand is read
// only from a message that names its own sender as the actor.
#include "fuzzsupport.h"
#include "roomwire.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

namespace {

const QString sender = QStringLiteral("u2");

bool sameEnvelope(const RoomWire::Envelope &a, const RoomWire::Envelope &b)
{
    return a.kind == b.kind && a.type == b.type && a.content == b.content && a.from == b.from
           && a.to == b.to;
}

void checkHand(const QString &content)
{
    bool raised = false;
    if (!RoomWire::handOfSender(content, sender, &raised))
        return;
    const QJsonObject message = QJsonDocument::fromJson(content.toUtf8()).object();
    if (message.value(QLatin1String("actorId")).toString() != sender)
        FuzzSupport::fail("a hand read from another actor's message", content);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray payload = FuzzSupport::bytes(data, size);
    // Qt's own parser leaks on objects that repeat a key: not ours to find.
    if (FuzzSupport::hasDuplicateJsonKeys(payload))
        return kRejectInput;
    checkHand(QString::fromUtf8(payload));

    RoomWire::Envelope envelope;
    if (RoomWire::decode(payload, &envelope)) {
        RoomWire::Envelope again;
        if (!RoomWire::decode(RoomWire::encode(envelope), &again) || !sameEnvelope(envelope, again))
            FuzzSupport::fail("an envelope that does not read back", QString::fromUtf8(payload));
        // The content is read as JSON too.
        if (!FuzzSupport::hasDuplicateJsonKeys(envelope.content)) {
            RoomWire::namesAnotherSender(envelope, sender);
            checkHand(envelope.content);
        }
    }

    RoomWire::Member member;
    if (RoomWire::parsePresence(payload, &member)) {
        RoomWire::Member again;
        if (!RoomWire::parsePresence(RoomWire::presencePayload(member), &again)
            || again.userId != member.userId || again.userName != member.userName
            || again.role != member.role || again.avatar != member.avatar)
            FuzzSupport::fail("a presence that does not read back", QString::fromUtf8(payload));
    }
    return 0;
}
