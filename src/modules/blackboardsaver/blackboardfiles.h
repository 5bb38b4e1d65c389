#pragma once

#include <QList>
#include <QString>

class QPixmap;

/*
 * The files behind a saved blackboard: names made from class and document
 * data, the page-index file of a document's cache folder, and the combined
 * page picture. Stateless; any thread (the pixmap helpers: GUI thread only).
 */
namespace blackboardfiles {

// A class title, document name or id made fit to be one path component:
// slashes, backslashes and control characters become "_", so does every
// "..", and leading dots go. A component can thus neither climb out of nor
// reach below the folder it is joined to, nor hide itself.
QString safePathComponent(const QString &text);
// As safePathComponent, with "_" in place of an empty result: for folders,
// which must never collapse into their parent.
QString safeFolderName(const QString &text);
// The name without everything from its last "." on; a name without a dot
// stays whole.
QString withoutLastExtension(const QString &name);

// The page-index file: a QDataStream list of 32-bit integers (count, then
// the pages). Reading clears pages first and stops early at a short file;
// false when the file cannot be opened.
bool readPageIndex(const QString &path, QList<int> &pages);
// Replaces the file; false when it cannot be written.
bool writePageIndex(const QString &path, const QList<int> &pages);

// The courseware picture with the writing drawn over it at (0, 0), unscaled.
// A null writing picture leaves the courseware as it is.
QPixmap drawWritingOver(const QPixmap &courseware, const QPixmap &writing);
// The same path with the file's suffix changed to ".jpg" (the folders stay
// untouched).
QString withJpgSuffix(const QString &path);

} // namespace blackboardfiles
