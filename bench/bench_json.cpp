// Run by hand: see README. Compares our JSON path with bare QJsonDocument.
#include "utils/json.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// A typical in-class message of about 300 bytes.
const QString kMessage = QStringLiteral(
        R"({"api":"addStream","actorId":"1024","version":"1.0","msg_index":42,)"
        R"("msg_uuid":"6f1c1a4e-9b1f-4c2a-8a57-0d3c9a1e2b77","timestamp":1608114030123,)"
        R"("command":{"userId":"2048","streamId":"s_2048_main","type":1,"quality":2,)"
        R"("audio":true,"video":true,"x":0.25,"y":0.5,"width":320,"height":180}})");

void BM_JsonReadFiveFields(benchmark::State &state)
{
    for (auto _ : state) {
        Json json(kMessage);
        benchmark::DoNotOptimize(json.getString(QStringLiteral("api")));
        benchmark::DoNotOptimize(json.getString(QStringLiteral("actorId")));
        benchmark::DoNotOptimize(json.getInt(QStringLiteral("msg_index"), 0));
        benchmark::DoNotOptimize(json.getString(QStringLiteral("msg_uuid")));
        benchmark::DoNotOptimize(json.getObjectAsString(QStringLiteral("command")));
    }
}
BENCHMARK(BM_JsonReadFiveFields);

void BM_QJsonDocumentReadFiveFields(benchmark::State &state)
{
    for (auto _ : state) {
        const QJsonObject object = QJsonDocument::fromJson(kMessage.toUtf8()).object();
        benchmark::DoNotOptimize(object.value(QStringLiteral("api")).toString());
        benchmark::DoNotOptimize(object.value(QStringLiteral("actorId")).toString());
        benchmark::DoNotOptimize(object.value(QStringLiteral("msg_index")).toInt());
        benchmark::DoNotOptimize(object.value(QStringLiteral("msg_uuid")).toString());
        benchmark::DoNotOptimize(QString::fromUtf8(
                QJsonDocument(object.value(QStringLiteral("command")).toObject()).toJson()));
    }
}
BENCHMARK(BM_QJsonDocumentReadFiveFields);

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
