// Fuzzes the envelope reader and writer, the binding of a received text to
// its sender and the channel/engine merge with arbitrary received texts. The
// first byte picks the path (channel, or the engine with one of two
// publishers) and the channel message type; the rest is the text, as UTF-8.
#include "adapter/channelmanager/channelwithbypassagent.h"
#include "adapter/channelmanager/senderbinding.h"
#include "clientcontext.h"
#include "fuzzsupport.h"
#include "model/channelmsgdefine/immessagebase.h"
#include "model/user.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

struct Setup
{
    Setup()
    {
        qInstallMessageHandler(quiet);
        ClientContext::clientContext = &context;
        context.currentUser = &user;
        ChannelWithBypassAgent *agent = ChannelWithBypassAgent::instance();
        QObject::connect(agent,
                         &ChannelWithBypassAgent::signal_receiveStreamMsg,
                         agent,
                         [this](const QString &text) {
                             // The merge passes texts on unchanged, bound to
                             // their publisher, or not at all.
                             if (text != current && text != currentBound)
                                 std::abort();
                         });
    }

    int argc = 1;
    char name[6] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    ClientContext context;
    User user{QStringLiteral(R"({"id":"u1","type":"student"})")};
    QString current;
    QString currentBound;
    quint64 runs = 0;
};

struct Envelope
{
    ImMessageBase message;
    QString cmd;
    QString commandText;
};

// Reads text as a receiver does: envelope, command and header.
void read(const QString &text, Envelope *envelope)
{
    envelope->message.parseBaseFromJsonStr(text, envelope->cmd, envelope->commandText);
    envelope->message.ByPassMsgBase::fromJsonStr(text);
    if (!envelope->commandText.isEmpty()) {
        auto *command = new ImMessageCmdBase;
        command->fromJsonStr(envelope->commandText);
        envelope->message.addCommand(command);
    }
}

bool sameFields(const ImMessageBase &a, const ImMessageBase &b)
{
    const bool sameCommand = (!a.command() && !b.command())
                             || (a.command() && b.command() && a.command()->cmd == b.command()->cmd
                                 && a.command()->needAck == b.command()->needAck);
    return sameCommand && a.api == b.api && a.actorId == b.actorId && a.version == b.version;
}

// A bound text is the received one with its sender set, and nothing else
// changed; one that is no JSON object stays as it was.
void checkBinding(const QString &text, bool classControl)
{
    const QString sender = QStringLiteral("u2");
    QString bound = text;
    if (!SenderBinding::bind(
                classControl ? QStringLiteral("class") : QStringLiteral("stream"), sender, &bound))
        return;
    const QJsonDocument received = QJsonDocument::fromJson(text.toUtf8());
    if (!received.isObject()) {
        if (bound != text)
            std::abort();
        return;
    }
    QJsonObject before = received.object();
    QJsonObject after = QJsonDocument::fromJson(bound.toUtf8()).object();
    if (after.value(QStringLiteral("msg_sender")).toString() != sender)
        std::abort();
    before.remove(QStringLiteral("msg_sender"));
    after.remove(QStringLiteral("msg_sender"));
    if (before != after)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data + 1, size - 1));
    // Qt's own parser leaks on objects that repeat a key: not ours to find.
    if (FuzzSupport::hasDuplicateJsonKeys(text))
        return 0;

    // Whatever was read writes out, and reads back to the same fields.
    Envelope first;
    read(text, &first);
    const QString written = first.message.toJsonStr();
    Envelope second;
    read(written, &second);
    if (!sameFields(first.message, second.message) || second.message.toJsonStr() != written)
        std::abort();
    checkBinding(text, data[0] & 4);

    ChannelWithBypassAgent *agent = ChannelWithBypassAgent::instance();
    // A class room's tables stay small; random senders and keys would only
    // grow them and slow every run down.
    if (++setup.runs % 10000 == 0)
        agent->resetState();
    setup.current = text;
    setup.currentBound = text;
    switch (data[0] % 4) {
    case 0:
        agent->slot_recvStreamFromChannel(text);
        break;
    case 1:
        SenderBinding::bind(QStringLiteral("stream"), QStringLiteral("u2"), &setup.currentBound);
        agent->slot_recvStreamFromEngine(QStringLiteral("u2"), text);
        break;
    case 2:
        agent->slot_recvStreamFromEngine(QString(), text);
        break;
    default:
        agent->slot_userLeave(text);
        break;
    }
    return 0;
}
