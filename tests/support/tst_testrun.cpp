#include "testenvironment.h"

#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

const int kRunTimeoutMs = 30000;
const int kEndTimeoutMs = 10000;

// A test that leaves running what tests leave: a child, an orphan (its
// parent gone), one that cleared its environment, one stopped and one in a
// session of its own (as a daemon: out of the test's process group); their ids
// go to the file named by LEFT_PIDS. Then it ends as its first argument says.
const char kLeavingTest[] = R"(
sleep 600 & echo $! >> "$LEFT_PIDS"
(sleep 600 & echo $! >> "$LEFT_PIDS")
env -i sleep 600 & echo $! >> "$LEFT_PIDS"
sh -c 'kill -STOP $$' & echo $! >> "$LEFT_PIDS"
setsid sleep 600 & echo $! >> "$LEFT_PIDS"
echo "$HOME" > "$LEFT_PIDS.home"
echo started >> "$LEFT_PIDS.started"
case "$1" in
pass) exit 0 ;;
fail) exit 3 ;;
crash) kill -KILL $$ ;;
hang) sleep 600 ;;
esac
)";

enum class Killed { None, Runner, RunnerGroup };

bool isRunning(qint64 pid)
{
    const QByteArray stat = TestEnvironment::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    return close > 0 && stat.size() > close + 2 && stat.at(close + 2) != 'Z';
}

} // namespace

Q_DECLARE_METATYPE(Killed)

// The test runner CTest starts every test through (tests/support/testrun.cpp):
// a run of its own and nothing left running after it, however the test ends.
class tst_TestRun : public QObject
{
    Q_OBJECT

private slots:
    void leavesNothingRunning_data();
    void leavesNothingRunning();
    void twoRunsAtOnceHaveTheirOwnHomes();

private:
    void startRun(QProcess &run,
                  const QString &testRoot,
                  const QString &pids,
                  const QString &end,
                  bool ownGroup = false);
};

void tst_TestRun::startRun(QProcess &run,
                           const QString &testRoot,
                           const QString &pids,
                           const QString &end,
                           bool ownGroup)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LEFT_PIDS"), pids);
    run.setProcessEnvironment(environment);
    QStringList arguments{QStringLiteral(CLASSDESK_TESTRUN),
                          testRoot,
                          QStringLiteral("sh"),
                          QStringLiteral("-c"),
                          kLeavingTest,
                          QStringLiteral("leaving"),
                          end};
    // As CTest starts a test: the leader of a process group of its own.
    if (ownGroup)
        arguments.prepend(QStringLiteral("setsid"));
    run.start(arguments.takeFirst(), arguments);
}

void tst_TestRun::leavesNothingRunning_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<Killed>("killed");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("folderKept");
    QTest::newRow("passes") << "pass" << Killed::None << 0 << false;
    QTest::newRow("fails") << "fail" << Killed::None << 3 << true;
    QTest::newRow("killed") << "crash" << Killed::None << -1 << true;
    // As a developer's kill, or CTest's time-out, ends it.
    QTest::newRow("runner killed") << "hang" << Killed::Runner << -1 << true;
    QTest::newRow("runner's group killed") << "hang" << Killed::RunnerGroup << -1 << true;
}

void tst_TestRun::leavesNothingRunning()
{
    QFETCH(QString, end);
    QFETCH(Killed, killed);
    QFETCH(int, exitCode);
    QFETCH(bool, folderKept);
    const QString testRoot = TestEnvironment::freshDir(QStringLiteral("root-") + end);
    const QString pids = testRoot + QStringLiteral("/pids");
    QProcess run;
    startRun(run, testRoot, pids, end, killed == Killed::RunnerGroup);
    if (killed != Killed::None) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pids + QStringLiteral(".started")), kRunTimeoutMs);
        const pid_t runner = pid_t(run.processId());
        ::kill(killed == Killed::RunnerGroup ? -runner : runner, SIGKILL);
    }
    QVERIFY(run.waitForFinished(kRunTimeoutMs));
    if (exitCode >= 0)
        QCOMPARE(run.exitCode(), exitCode);
    else
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);

    const QList<QByteArray> left = TestEnvironment::readFile(pids).split('\n');
    QCOMPARE(left.size(), 6); // five ids and the last line's end
    for (const QByteArray &pid : left) {
        if (!pid.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(!isRunning(pid.toLongLong()), kEndTimeoutMs);
    }
    const QString home = QString::fromUtf8(TestEnvironment::readFile(pids + ".home").trimmed());
    QVERIFY2(home.startsWith(testRoot + QStringLiteral("/run-")), qPrintable(home));
    QCOMPARE(QFileInfo::exists(home), folderKept);
}

void tst_TestRun::twoRunsAtOnceHaveTheirOwnHomes()
{
    const QString testRoot = TestEnvironment::freshDir(QStringLiteral("root-twice"));
    QProcess first;
    QProcess second;
    startRun(first, testRoot, testRoot + QStringLiteral("/first"), QStringLiteral("hang"));
    startRun(second, testRoot, testRoot + QStringLiteral("/second"), QStringLiteral("hang"));
    const QString firstHome = testRoot + QStringLiteral("/first.home");
    const QString secondHome = testRoot + QStringLiteral("/second.home");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(firstHome) && QFile::exists(secondHome), kRunTimeoutMs);
    QTRY_VERIFY(!TestEnvironment::readFile(secondHome).isEmpty());
    QVERIFY(TestEnvironment::readFile(firstHome) != TestEnvironment::readFile(secondHome));
    first.terminate();
    second.terminate();
    QVERIFY(first.waitForFinished(kRunTimeoutMs));
    QVERIFY(second.waitForFinished(kRunTimeoutMs));
}

QTEST_GUILESS_MAIN(tst_TestRun)

#include "tst_testrun.moc"
