// Removing the process's inotify watches, against real inotify instances
// watching real folders: each watch ends as the kernel tells its instance
// (IN_IGNORED), and the instances stay open.
#include "utils/filewatches.h"

#include <QtTest>

#include <algorithm>
#include <sys/inotify.h>
#include <unistd.h>

class tst_FileWatches : public QObject
{
    Q_OBJECT

private slots:
    void everyWatchOfEveryInstanceIsRemoved();

private:
    static QVector<int> endedWatches(int instance);
    static int listedWatches(int instance);
};

// The watches whose end the instance was told of, read without waiting.
QVector<int> tst_FileWatches::endedWatches(int instance)
{
    QVector<int> ended;
    alignas(inotify_event) char buffer[4096];
    ssize_t length = 0;
    while ((length = ::read(instance, buffer, sizeof buffer)) > 0) {
        for (char *at = buffer; at < buffer + length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            if (event->mask & IN_IGNORED)
                ended.append(event->wd);
            at += sizeof(inotify_event) + event->len;
        }
    }
    std::sort(ended.begin(), ended.end());
    return ended;
}

int tst_FileWatches::listedWatches(int instance)
{
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(instance));
    if (!info.open(QIODevice::ReadOnly))
        return -1;
    return int(info.readAll().count("inotify wd:"));
}

void tst_FileWatches::everyWatchOfEveryInstanceIsRemoved()
{
    QTemporaryDir folders;
    QVERIFY(folders.isValid());
    const QStringList watched{"a", "b", "c"};
    for (const QString &name : watched)
        QVERIFY(QDir(folders.path()).mkdir(name));
    const int first = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const int second = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(first >= 0 && second >= 0);
    QVector<int> firstWatches;
    for (const QString &name : watched.mid(0, 2)) {
        const QByteArray path = QFile::encodeName(folders.filePath(name));
        firstWatches.append(::inotify_add_watch(first, path.constData(), IN_CREATE));
    }
    const QByteArray last = QFile::encodeName(folders.filePath(watched.last()));
    const QVector<int> secondWatches{::inotify_add_watch(second, last.constData(), IN_CREATE)};
    QCOMPARE(listedWatches(first), 2);
    QCOMPARE(listedWatches(second), 1);

    FileWatches::removeAll();

    std::sort(firstWatches.begin(), firstWatches.end());
    QCOMPARE(endedWatches(first), firstWatches);
    QCOMPARE(endedWatches(second), secondWatches);
    QCOMPARE(listedWatches(first), 0);
    QCOMPARE(listedWatches(second), 0);
    // Still open: a new watch is taken.
    QVERIFY(::inotify_add_watch(first, last.constData(), IN_CREATE) >= 0);
    ::close(first);
    ::close(second);
}

QTEST_GUILESS_MAIN(tst_FileWatches)
#include "tst_filewatches.moc"
