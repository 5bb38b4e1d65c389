#include "classkind.h"

#include <QJsonArray>

namespace {

// "2" is the large class whose teacher calls the roll: the client gives it
// the large class's board and panels and its teacher the sign-in button.
const QStringList kScenarios = {QStringLiteral("1vs1"),
                                QStringLiteral("1vsN"),
                                QStringLiteral("smallClass"),
                                QStringLiteral("largeClass"),
                                QStringLiteral("2"),
                                QStringLiteral("largeGroupClass")};
// The engines the client starts by these names.
const QStringList kStreamServices
        = {QStringLiteral("zego"), QStringLiteral("trtc"), QStringLiteral("qx")};
// The class list's "supervisor_reason" that marks a same-city class.
const int kSameCityReason = 99;

QStringList texts(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &entry : value.toArray())
        list.append(entry.toString());
    return list;
}

QString trueOrFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

bool ClassKind::fromSeed(const QJsonObject &seedClass, ClassKind *kind, QString *error)
{
    ClassKind read;
    read.scenario = seedClass.value("scenario").toString(read.scenario);
    read.sameCity = seedClass.value("sameCity").toBool();
    read.lessonType = seedClass.value("lessonType").toInt();
    read.section = seedClass.value("section").toInt();
    read.streamService = seedClass.value("streamService").toString(read.streamService);
    read.streamOptions = texts(seedClass.value("streamOptions"));
    read.clientRecord = seedClass.value("clientRecord").toBool();
    read.playbackLines = texts(seedClass.value("playbackLines"));
    read.watermark = seedClass.value("watermark").toBool();
    const QString id = seedClass.value("id").toString();
    if (!kScenarios.contains(read.scenario)) {
        *error = QStringLiteral("class %1: the scenario \"%2\" is none of %3")
                         .arg(id, read.scenario, kScenarios.join(", "));
        return false;
    }
    const QStringList services = QStringList(read.streamOptions) << read.streamService;
    for (const QString &service : services) {
        if (!kStreamServices.contains(service)) {
            *error = QStringLiteral("class %1: the stream service \"%2\" is none of %3")
                             .arg(id, service, kStreamServices.join(", "));
            return false;
        }
    }
    if (read.lessonType < 0 || read.section < 0) {
        *error = QStringLiteral("class %1: a lesson type or section below 0").arg(id);
        return false;
    }
    *kind = read;
    return true;
}

QJsonObject ClassKind::toJson() const
{
    return {{"scenario", scenario},
            {"sameCity", sameCity},
            {"lessonType", lessonType},
            {"section", section},
            {"streamService", streamService},
            {"streamOptions", QJsonArray::fromStringList(streamOptions)},
            {"clientRecord", clientRecord},
            {"playbackLines", QJsonArray::fromStringList(playbackLines)},
            {"watermark", watermark}};
}

ClassKind ClassKind::fromJson(const QJsonObject &object)
{
    ClassKind kind;
    QString ignored;
    // What the store holds was checked when it was seeded; a class kept
    // before kinds were is the default kind.
    if (!object.isEmpty())
        fromSeed(object, &kind, &ignored);
    return kind;
}

QStringList ClassKind::playbackAddresses(const QString &baseUrl) const
{
    QStringList addresses;
    for (const QString &line : playbackLines)
        addresses.append(line.startsWith('/') ? baseUrl + line : line);
    return addresses;
}

QJsonObject ClassKind::listFields() const
{
    QJsonObject fields{{"type", "1"},
                       {"category", scenario},
                       {"scenario", scenario},
                       {"lessonType", lessonType},
                       {"section", section}};
    if (sameCity)
        fields.insert("supervisor_reason", kSameCityReason);
    return fields;
}

QJsonObject ClassKind::recordFields() const
{
    return {{"type", "1"}, {"category", scenario}, {"sdktype", streamService}, {"record_mode", 0}};
}

QStringList ClassKind::lines() const
{
    // Without other services the client has the main line alone.
    return streamOptions.isEmpty() ? QStringList{streamService} : streamOptions;
}

QJsonObject ClassKind::configFields(const QString &baseUrl) const
{
    return {{"streamService", streamService},
            {"streamSdkOptions", lines().join(';')},
            {"enableClientRecord", trueOrFalse(clientRecord)},
            {"vodUrls", playbackAddresses(baseUrl).join(';')},
            // The viewer's name and id (type 4), moved every minute.
            {"watermark_status", watermark ? "1" : "0"},
            {"watermark_type", "4"},
            {"watermark_time", "60"}};
}
