#include "backuplines.h"

#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcLines)

std::unique_ptr<BLine> BLine::fromJson(const QJsonObject &object)
{
    auto line = std::make_unique<BLine>();
    line->lineid = object.value(QLatin1String("lineid")).toInt();
    line->url = object.value(QLatin1String("url")).toString();
    line->supplier = object.value(QLatin1String("supplier")).toInt();
    line->weight = object.value(QLatin1String("weight")).toInt();
    line->type = object.value(QLatin1String("type")).toString();
    line->name = object.value(QLatin1String("name")).toString();
    return line;
}

void BackupLines::clearLines()
{
    lineList.clear();
    nextLineEnabled = true;
    currentIndex = -1;
    ++m_generation;
}

void BackupLines::addLine(std::unique_ptr<BLine> line)
{
    const int weight = line->weight;
    const auto lighter = std::find_if(lineList.begin(), lineList.end(), [weight](const auto &held) {
        return held->weight < weight;
    });
    lineList.insert(lighter, std::move(line));
    ++m_generation;
}

BLine *BackupLines::getNextLine()
{
    if (!nextLineEnabled || lineList.empty())
        return nullptr;
    const int count = int(lineList.size());
    currentIndex = currentIndex + 1 < count ? currentIndex + 1 : 0;
    BLine *line = lineList[size_t(currentIndex)].get();
    qCDebug(lcLines).noquote() << QStringLiteral("BackupLines::getNextLine:%1, currentIndex=%2")
                                          .arg(QString::number(count),
                                               QString::number(currentIndex));
    qCDebug(lcLines).noquote() << "--current line url=" + line->playUrl;
    return line;
}

BLine *BackupLines::getCurrentLine()
{
    if (!useServerLines && originLine)
        return originLine.get();
    if (lineList.empty())
        return nullptr;
    if (currentIndex == -1)
        currentIndex = 0;
    return lineList[size_t(currentIndex)].get();
}

int BackupLines::indexOfLine(const BLine *line) const
{
    const auto found = std::find_if(lineList.begin(), lineList.end(), [line](const auto &held) {
        return held.get() == line;
    });
    return found == lineList.end() ? -1 : int(found - lineList.begin());
}

void BackupLines::setOriginalUrl(const QString &address)
{
    if (!originLine)
        originLine = std::make_unique<BLine>();
    originLine->playUrl = address;
    const int lastSlash = address.lastIndexOf(QLatin1Char('/'));
    if (lastSlash < 0) {
        qCWarning(lcLines).noquote() << "error setOriginalUrl url:" + address;
        return;
    }
    originLine->url = address.left(lastSlash + 1);
}

QString BackupLines::getOriginalUrl() const
{
    return originLine ? originLine->playUrl : QString();
}

BLine *BackupLines::getDefaultLine() const
{
    return lineList.empty() ? nullptr : lineList.front().get();
}

BLine *BackupLines::getLineByUrl(const QString &url) const
{
    const auto found = std::find_if(lineList.begin(), lineList.end(), [&url](const auto &held) {
        return held->url == url;
    });
    return found == lineList.end() ? nullptr : found->get();
}

void BackupLines::updateUrl(const QString &srcUrl, const QString &playUrl)
{
    BLine *line = getLineByUrl(srcUrl);
    if (!line) {
        qCWarning(lcLines).noquote() << "updateUrl find " + srcUrl + " failed!!!";
        return;
    }
    line->playUrl = playUrl;
}

QStringList BackupLines::getLineSrcUrls() const
{
    QStringList urls;
    for (const auto &line : lineList)
        urls << line->url;
    return urls;
}

QStringList BackupLines::getLineNames() const
{
    QStringList names;
    for (const auto &line : lineList)
        names << line->name;
    return names;
}
