// The detached-process starter's children against real programs: each is
// collected once it ends, so none stays behind as a zombie.
#include "utils/detachedprocess.h"

#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

class tst_DetachedProcess : public QObject
{
    Q_OBJECT

private slots:
    void endedChildIsCollected();
    void runningChildIsCollectedWhenItEnds();
    void nothingToCollect();
    void childHoldsNoneOfTheStartersDescriptors();

private:
    static bool listed(qint64 pid);
    static QByteArray state(qint64 pid);
};

// An ended child that nobody collected is still listed, as a zombie.
bool tst_DetachedProcess::listed(qint64 pid)
{
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

QByteArray tst_DetachedProcess::state(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The state follows the parenthesised name, which may hold blanks.
    const int close = text.lastIndexOf(')');
    return close < 0 ? QByteArray() : text.mid(close + 2, 1);
}

void tst_DetachedProcess::endedChildIsCollected()
{
    QObject context;
    qint64 pid = 0;
    QVERIFY(DetachedProcess::start(QStringLiteral("/bin/true"), {}, &pid));
    QVERIFY(pid > 0);
    DetachedProcess::reapWhenEnded(pid, &context);
    QTRY_VERIFY(!listed(pid));
}

void tst_DetachedProcess::runningChildIsCollectedWhenItEnds()
{
    QObject context;
    qint64 pid = 0;
    QVERIFY(DetachedProcess::start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")}, &pid));
    DetachedProcess::reapWhenEnded(pid, &context);
    // Looking for its end does not end it, nor wait for it.
    QCoreApplication::processEvents();
    QCOMPARE(state(pid) == "Z", false);
    QVERIFY(listed(pid));

    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QTRY_VERIFY(!listed(pid));
}

void tst_DetachedProcess::nothingToCollect()
{
    QObject context;
    // No child of this process: nothing is left looking for it.
    DetachedProcess::reapWhenEnded(1, &context);
    DetachedProcess::reapWhenEnded(0, &context);
    QVERIFY(context.children().isEmpty());
}

// A child that outlives its starter must not keep the starter's channels
// open (a web engine's helpers end only once theirs closes): a pipe whose
// write end is left open across exec, as a library may leave it, reads as
// ended once the starter closes its own end, while the child still runs.
void tst_DetachedProcess::childHoldsNoneOfTheStartersDescriptors()
{
    int ends[2] = {-1, -1};
    QCOMPARE(::pipe(ends), 0);
    QCOMPARE(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    qint64 pid = 0;
    QVERIFY(DetachedProcess::start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")}, &pid));
    ::close(ends[1]);
    char byte = 0;
    const ssize_t got = ::read(ends[0], &byte, 1);
    ::close(ends[0]);
    QVERIFY(listed(pid));
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QVERIFY(DetachedProcess::waitForEnd(pid, 10000));
    QCOMPARE(got, ssize_t(0));
}

QTEST_GUILESS_MAIN(tst_DetachedProcess)
#include "tst_detachedprocess.moc"
