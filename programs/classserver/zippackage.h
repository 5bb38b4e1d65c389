#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ZipPackage {

// A zip archive of the files (name in the archive, content), compressed;
// empty when it cannot be made.
QByteArray make(const QList<QPair<QString, QByteArray>> &files);

} // namespace ZipPackage
