#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

/*
 * Where this user's local sockets live. Under a bare name a socket lands in
 * the temporary folder, which every user of the machine shares: one user's
 * running copy would answer, or block, another user's start. So each user's
 * sockets go into a folder of that user's own: the session's runtime folder
 * ($XDG_RUNTIME_DIR), else "classdesk-<uid>" under the temporary folder, made
 * private to the user. A folder that another user owns, or that others may
 * enter, is never used.
 *
 * Header only: the helper programs name their sockets the same way.
 */
namespace ns_localsocket {

// A real folder (not a link) that this user owns and nobody else may enter.
inline bool isPrivateFolder(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Empty when neither folder can be used.
inline QString userSocketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime;
    const QString own
            = QDir::tempPath() + QStringLiteral("/classdesk-") + QString::number(::geteuid());
    const QByteArray encoded = QFile::encodeName(own);
    QDir().mkpath(QDir::tempPath());
    // Made private from the start; an existing one is used only when it is ours.
    if (::mkdir(encoded.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return QString();
    return isPrivateFolder(own) ? own : QString();
}

// The path a local socket of this user goes by. A name that already is a
// path stays as it is; without a usable folder the name stays bare.
inline QString socketPath(const QString &name)
{
    if (name.contains(QLatin1Char('/')))
        return name;
    // The environment does not change while the program runs.
    static const QString folder = [] {
        const QString found = userSocketFolder();
        if (found.isEmpty())
            qWarning(
                    "local sockets: no private folder for this user, the temporary folder is used");
        return found;
    }();
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

} // namespace ns_localsocket
