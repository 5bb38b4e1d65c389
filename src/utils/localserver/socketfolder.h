#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

/*
 * Where this user's local sockets live. Under a bare name a socket lands in
 * the temporary folder, which every user of the machine shares: one user's
 * running copy would answer, or block, another user's start. So each user's
 * sockets go into a folder of that user's own: the session's runtime folder
 * ($XDG_RUNTIME_DIR), else "classdesk-<uid>" under the temporary folder, made
 * private to the user. A folder that another user owns, or that others may
 * enter, is never used. A path longer than the system lets a socket have
 * (a runtime folder deep in a clone, a long name) is made to fit: the name
 * becomes a short hash of itself, and when the folder alone is too long the
 * socket goes to the user's own folder under the temporary folder instead.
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

// The longest path a local socket may have: the address's room less its
// closing NUL (107 bytes on Linux).
constexpr int kMaxSocketPath = int(sizeof(sockaddr_un::sun_path)) - 1;

inline bool fitsSocketAddress(const QString &path)
{
    return QFile::encodeName(path).size() <= kMaxSocketPath;
}

// This user's private "classdesk-<uid>" folder under the given temporary
// folder, made when missing; empty when it cannot be used.
inline QString ownFolderUnder(const QString &temporary)
{
    const QString own = temporary + QStringLiteral("/classdesk-") + QString::number(::geteuid());
    const QByteArray encoded = QFile::encodeName(own);
    QDir().mkpath(temporary);
    // Made private from the start; an existing one is used only when it is ours.
    if (::mkdir(encoded.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return QString();
    return isPrivateFolder(own) ? own : QString();
}

// Empty when neither folder can be used.
inline QString userSocketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime;
    return ownFolderUnder(QDir::tempPath());
}

// A short name standing for one that makes a path too long; every program
// that asks for the same name gets the same one.
inline QString shortSocketName(const QString &name)
{
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("cd-") + QString::fromLatin1(hash.toHex().left(20));
}

// The first of the folders under which the name, or its short stand-in,
// fits a socket's address; the whole path in the first folder when none
// does (listening there fails, and says so with the path).
inline QString fittingSocketPath(const QStringList &folders, const QString &name)
{
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        for (const QString &leaf : {name, shortSocketName(name)}) {
            const QString path = folder + QLatin1Char('/') + leaf;
            if (fitsSocketAddress(path))
                return path;
        }
    }
    return folders.value(0) + QLatin1Char('/') + name;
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
    if (folder.isEmpty())
        return name;
    const QString whole = folder + QLatin1Char('/') + name;
    if (fitsSocketAddress(whole))
        return whole;
    // Only a path too long looks further, so the folders below are made
    // only then.
    return fittingSocketPath(
            {folder, ownFolderUnder(QDir::tempPath()), ownFolderUnder(QStringLiteral("/tmp"))},
            name);
}

} // namespace ns_localsocket
