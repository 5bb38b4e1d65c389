#include "testenvironment.h"

#include <QCoreApplication>
#include <QDir>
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
