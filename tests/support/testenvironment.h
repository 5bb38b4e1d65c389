#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

/*
 * The folders of one test program. Each run under CTest gets a root of its
 * own (home/ and tmp/ beneath it, see tests/support/testrun.cpp), so neither
 * tests under ctest -j nor two runs of one test at once share a folder; the
 * program's bin/ and the Resources/ beside it are the test's, kept by the
 * build.
 */
namespace TestEnvironment {

// The run's own root folder; a temporary one when run outside CTest.
QString root();
// The test's own home, with HOME and the XDG folders pointing into it: the
// one CTest gave, or one in the temporary root outside CTest. Tests that
// empty their home empty this one, never the user's own.
QString ownHome();
// "<exe folder>/..": the test program's own folder, whose bin/ holds it and
// Resources/ the fixtures beside it, kept by the build for every run.
QString programRoot();
// "<exe folder>/../Resources", created when missing.
QString resourcesDir();
// An empty folder under the root, emptied first when it exists.
QString freshDir(const QString &name);
// Writes a file (folders created), returning its path.
QString writeFile(const QString &path, const QByteArray &content);
// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);
QString writeResource(const QString &name, const QByteArray &content);
// The source tree, for fixture files kept beside the tests.
QString sourceDir();
// The files below the source tree's folders whose names match one of the
// filters, as paths from the tree's top, sorted.
QStringList sourceFiles(const QStringList &folders, const QStringList &nameFilters);
// A source file's text, by its path from the tree's top; empty when it
// cannot be read.
QString sourceText(const QString &path);
// What of a process's memory is resident, in KiB; 0 when it cannot be read.
qint64 residentKiB(qint64 pid);
// Ends a process the test started, through the id it was started with (never
// one looked up by name): asked to stop, then killed when it does not.
void stopProcess(QProcess &process);

} // namespace TestEnvironment
