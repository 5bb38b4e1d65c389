// Run by hand: see README. Compares our JSON path with bare QJsonDocument.
#include "utils/json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// A typical in-class message of about 300 bytes; each has an index and an
// id of its own, as messages come.
QString messageText(int index)
{
    return QStringLiteral(
                   R"({"api":"addStream","actorId":"1024","version":"1.0","msg_index":%1,)"
                   R"("msg_uuid":"6f1c1a4e-9b1f-4c2a-8a57-%2","timestamp":1608114030123,)"
                   R"("command":{"userId":"2048","streamId":"s_2048_main","type":1,"quality":2,)"
                   R"("audio":true,"video":true,"x":0.25,"y":0.5,"width":320,"height":180}})")
            .arg(index)
            .arg(index, 12, 10, QLatin1Char('0'));
}

// Far more texts than the reader keeps parsed, so that every read in the
// fresh runs below parses.
const QStringList &freshTexts()
{
    static const QStringList texts = [] {
        QStringList made;
        for (int n = 0; n < 4096; ++n)
            made << messageText(n);
        return made;
    }();
    return texts;
}

void readFiveFields(const QString &text)
{
    Json json(text);
    benchmark::DoNotOptimize(json.getString(QStringLiteral("api")));
    benchmark::DoNotOptimize(json.getString(QStringLiteral("actorId")));
    benchmark::DoNotOptimize(json.getInt(QStringLiteral("msg_index"), 0));
    benchmark::DoNotOptimize(json.getString(QStringLiteral("msg_uuid")));
    benchmark::DoNotOptimize(json.getObjectAsString(QStringLiteral("command")));
}

void bareReadFiveFields(const QString &text)
{
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    benchmark::DoNotOptimize(object.value(QStringLiteral("api")).toString());
    benchmark::DoNotOptimize(object.value(QStringLiteral("actorId")).toString());
    benchmark::DoNotOptimize(object.value(QStringLiteral("msg_index")).toInt());
    benchmark::DoNotOptimize(object.value(QStringLiteral("msg_uuid")).toString());
    benchmark::DoNotOptimize(QString::fromUtf8(
            QJsonDocument(object.value(QStringLiteral("command")).toObject()).toJson()));
}

void BM_JsonReadFiveFields(benchmark::State &state)
{
    const QStringList &texts = freshTexts();
    int n = 0;
    for (auto _ : state)
        readFiveFields(texts.at(n++ % texts.size()));
}
BENCHMARK(BM_JsonReadFiveFields);

void BM_QJsonDocumentReadFiveFields(benchmark::State &state)
{
    const QStringList &texts = freshTexts();
    int n = 0;
    for (auto _ : state)
        bareReadFiveFields(texts.at(n++ % texts.size()));
}
BENCHMARK(BM_QJsonDocumentReadFiveFields);

// One text read again and again: what a layer pays for a text the layer
// below it has just parsed.
void BM_JsonReadFiveFieldsOfParsedText(benchmark::State &state)
{
    const QString text = messageText(42);
    for (auto _ : state)
        readFiveFields(text);
}
BENCHMARK(BM_JsonReadFiveFieldsOfParsedText);

void BM_JsonStrBuilder(benchmark::State &state)
{
    for (auto _ : state) {
        JsonStrBuilder builder;
        builder.addStrNode(QStringLiteral("userId"), QStringLiteral("2048"));
        builder.addStrNode(QStringLiteral("streamId"), QStringLiteral("s_2048_main"));
        builder.addIntNode(QStringLiteral("type"), 1);
        builder.addBoolNode(QStringLiteral("audio"), true);
        builder.addIntNode(QStringLiteral("width"), 320);
        benchmark::DoNotOptimize(builder.toString());
    }
}
BENCHMARK(BM_JsonStrBuilder);

void BM_QJsonDocumentBuild(benchmark::State &state)
{
    for (auto _ : state) {
        QJsonObject object;
        object.insert(QStringLiteral("userId"), QStringLiteral("2048"));
        object.insert(QStringLiteral("streamId"), QStringLiteral("s_2048_main"));
        object.insert(QStringLiteral("type"), 1);
        object.insert(QStringLiteral("audio"), true);
        object.insert(QStringLiteral("width"), 320);
        benchmark::DoNotOptimize(
                QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    }
}
BENCHMARK(BM_QJsonDocumentBuild);

} // namespace

BENCHMARK_MAIN();
