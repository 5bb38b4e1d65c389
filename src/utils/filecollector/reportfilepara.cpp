#include "reportfilepara.h"

#include "utils/json.h"

#include <QFile>

namespace {

struct KeyedField
{
    const char *key;
    QString ReportFilePara::*field;
};

// The JSON keys in the order they are read.
const KeyedField kKeyedFields[] = {
        {"serverUrl", &ReportFilePara::serverUrl},
        {"fileType", &ReportFilePara::fileType},
        {"guid", &ReportFilePara::guid},
        {"masterName", &ReportFilePara::masterName},
        {"version", &ReportFilePara::version},
        {"institutionId", &ReportFilePara::institutionId},
        {"userId", &ReportFilePara::userId},
        {"description", &ReportFilePara::description},
        {"uploadMode", &ReportFilePara::uploadMode},
        {"noUpload", &ReportFilePara::noUpload},
        {"fileDir", &ReportFilePara::fileDir},
        {"searchLog", &ReportFilePara::searchLog},
        {"classId", &ReportFilePara::classId},
};

} // namespace

void CmdParamHeader::fromJson(const QString &json)
{
    cmdType = Json(json).getString(QStringLiteral("cmdType"));
}

void CmdParamHeader::addToJson(JsonStrBuilder &builder) const
{
    builder.addStrNode(QStringLiteral("cmdType"), cmdType);
}

QString CmdParamHeader::toJsonStr() const
{
    JsonStrBuilder builder;
    addToJson(builder);
    return builder.toString();
}

void ReportFilePara::fromJson(const QString &json)
{
    CmdParamHeader::fromJson(json);
    Json reader(json);
    for (const KeyedField &keyed : kKeyedFields)
        this->*keyed.field = reader.getString(QLatin1String(keyed.key));
}

QString ReportFilePara::toJsonStr() const
{
    JsonStrBuilder builder;
    addToJson(builder);
    for (const KeyedField &keyed : kKeyedFields)
        builder.addStrNode(QLatin1String(keyed.key), this->*keyed.field);
    return builder.toString();
}

bool ReportFilePara::toFile(const QString &path) const
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return false;
    file.write(toJsonStr().toUtf8());
    file.flush();
    file.close();
    return true;
}

bool ReportFilePara::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    fromJson(QString::fromUtf8(file.readAll()));
    searchLog = QStringLiteral("0");
    fileDir.clear();
    noUpload = QStringLiteral("0");
    return true;
}

bool ReportFilePara::isValide() const
{
    return !serverUrl.isEmpty() && !masterName.isEmpty() && !guid.isEmpty();
}

void ReportFilePara::copyContent(const ReportFilePara &other)
{
    for (const KeyedField &keyed : kKeyedFields)
        this->*keyed.field = other.*keyed.field;
}

void UploadFilePara::copyContent(const UploadFilePara &other)
{
    fileName = other.fileName;
    filePath = other.filePath;
    fileSize = other.fileSize;
}
