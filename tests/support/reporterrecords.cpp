#include "reporterrecords.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <csignal>
#include <sys/types.h>

ReporterRecords::ReporterRecords(const QString &dataPath)
    : m_dir(dataPath + QLatin1String("/crashreporter/"))
{}

QStringList ReporterRecords::lines(const QString &fileName) const
{
    QFile file(m_dir + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    result.removeAll(QString());
    return result;
}

QList<ReporterRecords::Start> ReporterRecords::starts() const
{
    QList<Start> result;
    for (const QString &line : lines(QStringLiteral("starts.jsonl"))) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        Start start;
        start.pid = object.value(QLatin1String("pid")).toVariant().toLongLong();
        start.program = object.value(QLatin1String("program")).toString();
        for (const QJsonValue &value : object.value(QLatin1String("argv")).toArray())
            start.argv << value.toString();
        result << start;
    }
    return result;
}

QStringList ReporterRecords::frames() const
{
    return lines(QStringLiteral("frames.txt"));
}

QList<QJsonObject> ReporterRecords::uploads() const
{
    QList<QJsonObject> result;
    for (const QString &line : lines(QStringLiteral("uploads.jsonl")))
        result << QJsonDocument::fromJson(line.toUtf8()).object();
    return result;
}

void ReporterRecords::endReporters() const
{
    for (const Start &start : starts()) {
        const QString running
                = QFileInfo(QStringLiteral("/proc/%1/exe").arg(start.pid)).symLinkTarget();
        if (!running.isEmpty() && running == QFileInfo(start.program).canonicalFilePath())
            ::kill(pid_t(start.pid), SIGKILL);
    }
}

QString ReporterRecords::installBesideTest()
{
    return installIn(QCoreApplication::applicationDirPath());
}

QString ReporterRecords::installIn(const QString &folder)
{
    const QString target = folder + QLatin1String("/CrashReporter");
    QFile::remove(target);
    if (!QFile::copy(qEnvironmentVariable("CLASSDESK_CRASHREPORTER"), target))
        qFatal("cannot install the reporter program beside the test");
    return target;
}

bool ReporterRecords::isRunning(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": a zombie has ended.
    const QByteArray line = status.readAll();
    const int afterName = line.lastIndexOf(')');
    return afterName > 0 && line.mid(afterName + 2, 1) != "Z";
}

QString ReporterRecords::flagValue(const QStringList &argv, const QString &flag)
{
    const int at = argv.indexOf(flag);
    return at >= 0 && at + 1 < argv.size() ? argv.at(at + 1) : QStringLiteral("<absent>");
}
