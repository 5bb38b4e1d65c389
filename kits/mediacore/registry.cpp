// GStreamer's plug-in registry: made once per installation, then copied to
// each user's cache on the user's first start.

#include "mediacore.h"
#include "pipelineparts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <gst/gst.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcRegistry, "mediacore.registry")

namespace MediaCore {

namespace {

// The variable GStreamer reads its registry's file from.
constexpr const char *RegistryVariable = "GST_REGISTRY_1_0";

bool registryNamedByEnvironment()
{
    return std::getenv(RegistryVariable) || std::getenv("GST_REGISTRY");
}

// The user's copy: the program's own file, so that no other program's
// registry (of other plug-in paths) is taken or overwritten.
QString userRegistry()
{
    return QFile::decodeName(g_get_user_cache_dir()) + QLatin1String("/classdesk/")
           + QLatin1String(RegistryFileName);
}

// Whole or not at all: another instance starting at the same moment reads
// either no copy or a whole one.
bool copyWhole(const QString &from, const QString &to)
{
    QFile source(from);
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !QDir().mkpath(QFileInfo(to).path())
        || !target.open(QIODevice::WriteOnly) || target.write(source.readAll()) != source.size())
        return false;
    return target.commit();
}

} // namespace

bool buildRegistry(const QString &path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    QFile::remove(file);
    qputenv(RegistryVariable, QFile::encodeName(file));
    Parts::initGStreamer();
    QFile made(file);
    // GStreamer writes it for its user alone; the installation's is read by
    // every user of the program.
    return made.exists()
           && made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

void useRegistry(const QString &installedRegistry)
{
    if (registryNamedByEnvironment())
        return;
    const QString copy = userRegistry();
    if (!QFileInfo::exists(copy) && QFileInfo::exists(installedRegistry)
        && !copyWhole(installedRegistry, copy)) {
        qCWarning(lcRegistry).noquote()
                << "cannot copy the media plug-in registry to" << copy << "; it is built anew";
    }
    qputenv(RegistryVariable, QFile::encodeName(copy));
}

} // namespace MediaCore
