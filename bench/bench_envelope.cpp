// Run by hand: see README. The in-class envelope and the channel/engine
// merge, per message, against a bare QJsonDocument parse of the same text.
#include "adapter/channelmanager/channelwithbypassagent.h"
#include "clientcontext.h"
#include "model/channelmsgdefine/immessagebase.h"
#include "model/user.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

class GatherCommand : public ImMessageCmdBase
{
public:
    void addToJsonObj(QJsonObject *object) const override
    {
        ImMessageCmdBase::addToJsonObj(object);
        object->insert(QStringLiteral("seatX"), 320);
        object->insert(QStringLiteral("seatY"), 180);
        object->insert(QStringLiteral("userId"), QStringLiteral("2048"));
    }
};

// The receiving side's current user, set once for the whole run.
void ensureCurrentUser()
{
    static ClientContext context;
    static User user(QStringLiteral(R"({"id":"1024","type":"teacher"})"));
    ClientContext::clientContext = &context;
    context.currentUser = &user;
}

QString gatherText(int index)
{
    return QStringLiteral(
                   R"({"actorId":"2048","api":"gather","command":{"cmd":"start","needAck":0,)"
                   R"("seatX":320,"seatY":180,"userId":"2048"},"msg_group_key":"gather",)"
                   R"("msg_index":%1,"msg_receiver":"all","msg_sender":"2048",)"
                   R"("msg_uuid":"2048_1608114030123_%1","version":"1.0"})")
            .arg(index);
}

void BM_EnvelopeWrite(benchmark::State &state)
{
    ensureCurrentUser();
    for (auto _ : state) {
        ImMessageBase message;
        message.api = QStringLiteral("gather");
        message.version = QStringLiteral("1.0");
        ByPassMsgBase::fillByPassInfo(&message, QStringLiteral("gather"), QString());
        auto *command = new GatherCommand;
        command->cmd = QStringLiteral("start");
        message.addCommand(command);
        benchmark::DoNotOptimize(message.toJsonStr());
    }
}
BENCHMARK(BM_EnvelopeWrite);

// Texts of their own, as messages come: a text read again is not parsed
// again.
const QStringList &receivedTexts()
{
    static const QStringList texts = [] {
        QStringList made;
        for (int n = 0; n < 4096; ++n)
            made << gatherText(n);
        return made;
    }();
    return texts;
}

// The receiver's reading: the header, the envelope and its command, as the
// merge and then the message's tool read them from one text.
void BM_EnvelopeRead(benchmark::State &state)
{
    const QStringList &texts = receivedTexts();
    int n = 0;
    for (auto _ : state) {
        const QString &text = texts.at(n++ % texts.size());
        ImMessageBase message;
        message.ByPassMsgBase::fromJsonStr(text);
        message.parseWithCommand(text, [](const QString &) { return new ImMessageCmdBase; });
        benchmark::DoNotOptimize(message.msgUuid);
    }
}
BENCHMARK(BM_EnvelopeRead);

// The fair floor of that: one parse and the same ten fields read by hand.
void BM_EnvelopeReadFloor(benchmark::State &state)
{
    const QStringList &texts = receivedTexts();
    int i = 0;
    for (auto _ : state) {
        const QString &text = texts.at(i++ % texts.size());
        const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
        const QJsonObject command = object.value(QLatin1String("command")).toObject();
        QString fields[8];
        int numbers[2];
        int n = 0;
        for (const char *key : {"api",
                                "actorId",
                                "version",
                                "msg_uuid",
                                "msg_group_key",
                                "msg_receiver",
                                "msg_sender"})
            fields[n++] = object.value(QLatin1String(key)).toString();
        fields[n] = command.value(QLatin1String("cmd")).toString();
        numbers[0] = object.value(QLatin1String("msg_index")).toInt();
        numbers[1] = command.value(QLatin1String("needAck")).toInt();
        benchmark::DoNotOptimize(fields);
        benchmark::DoNotOptimize(numbers);
    }
}
BENCHMARK(BM_EnvelopeReadFloor);

// One accepted message per iteration: a fresh id and the next index, so the
// seen-id generations switch as they do in a long class.
void BM_MergeReceive(benchmark::State &state)
{
    ensureCurrentUser();
    constexpr int kTexts = 8192;
    QStringList texts;
    for (int n = 0; n < kTexts; ++n)
        texts << gatherText(n);
    ChannelWithBypassAgent *agent = ChannelWithBypassAgent::instance();
    int n = 0;
    for (auto _ : state) {
        if (n == kTexts) {
            state.PauseTiming();
            agent->resetState();
            n = 0;
            state.ResumeTiming();
        }
        agent->slot_recvStreamFromChannel(texts.at(n++));
    }
    agent->resetState();
}
BENCHMARK(BM_MergeReceive);

void BM_QJsonDocumentParseEnvelope(benchmark::State &state)
{
    const QByteArray text = gatherText(42).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text).object());
}
BENCHMARK(BM_QJsonDocumentParseEnvelope);

} // namespace
