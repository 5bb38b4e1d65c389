#include "testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace TestEnvironment {

QString root()
{
    const QString fromCtest = qEnvironmentVariable("CLASSDESK_TEST_ROOT");
    if (!fromCtest.isEmpty())
        return fromCtest;
    static QTemporaryDir fallback;
    return fallback.path();
}

QString ownHome()
{
    const QString home = root() + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
    return home;
}

QString programRoot()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
}

QString resourcesDir()
{
    const QString path = programRoot() + QStringLiteral("/Resources");
    QDir().mkpath(path);
    return path;
}

QString freshDir(const QString &name)
{
    QDir dir(root() + QLatin1Char('/') + name);
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

QString writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(content) != content.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString writeResource(const QString &name, const QByteArray &content)
{
    return writeFile(resourcesDir() + QLatin1Char('/') + name, content);
}

QString sourceDir()
{
    return qEnvironmentVariable("CLASSDESK_SOURCE_DIR");
}

QStringList sourceFiles(const QStringList &folders, const QStringList &nameFilters)
{
    QStringList found;
    const QString tree = sourceDir() + QLatin1Char('/');
    for (const QString &folder : folders) {
        QDirIterator files(tree + folder, nameFilters, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            found.append(files.next().mid(tree.size()));
    }
    found.sort();
    return found;
}

QString sourceText(const QString &path)
{
    QFile file(sourceDir() + QLatin1Char('/') + path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void stopProcess(QProcess &process)
{
    const int stopTimeoutMs = 5000;
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(stopTimeoutMs)) {
        process.kill();
        process.waitForFinished(stopTimeoutMs);
    }
}

} // namespace TestEnvironment
