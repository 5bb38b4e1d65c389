#include "utils/safesingleton.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QtTest>

#include <array>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_raceConstructions{0};

class Raced : public ns_utils::SafeSingleton<Raced>
{
public:
    Raced()
        : SafeSingleton(false)
    {
        ++g_raceConstructions;
        QThread::msleep(20); // widen the window in which other threads arrive
    }
};

class Peeked : public ns_utils::SafeSingleton<Peeked>
{
public:
    Peeked()
        : SafeSingleton(false)
    {}
};

// For the child process: Outer asks for Inner while being built.
class Inner : public ns_utils::SafeSingleton<Inner>
{
public:
    Inner()
        : SafeSingleton(true)
    {}
    ~Inner() { std::fputs("inner-deleted\n", stdout); }
};

class Outer : public ns_utils::SafeSingleton<Outer>
{
public:
    Outer()
        : SafeSingleton(true)
    {
        Inner::instance();
    }
    ~Outer() { std::fputs("outer-deleted\n", stdout); }
};

int g_explicitDeletes = 0;

class Explicit : public ns_utils::SafeSingletonEx<Explicit>
{
public:
    ~Explicit() override { ++g_explicitDeletes; }
};

const char kExitOrderSwitch[] = "--exit-order-child";
const char kKeptSwitch[] = "--kept-child";

} // namespace

class tst_SafeSingleton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void racingThreadsShareOneInstance();
    void existingNeverMakesOne();
    void releaseFollowsReverseCreationOrder();
    void channelManagerIsKeptAtExit();
    void explicitLifecycle();
};

void tst_SafeSingleton::racingThreadsShareOneInstance()
{
    // Plain threads, joined: their start and end are edges ThreadSanitizer
    // sees, where a thread pool's hand-offs happen inside Qt.
    std::array<Raced *, 16> pointers{};
    std::vector<std::thread> threads;
    for (Raced *&pointer : pointers)
        threads.emplace_back([&pointer] { pointer = Raced::instance(); });
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(QSet<Raced *>(pointers.cbegin(), pointers.cend()).size(), 1);
    QCOMPARE(g_raceConstructions.load(), 1);
}

void tst_SafeSingleton::existingNeverMakesOne()
{
    QVERIFY(!Peeked::existing());
    QVERIFY(!Peeked::existing());
    Peeked *made = Peeked::instance();
    QVERIFY(made);
    QCOMPARE(Peeked::existing(), made);
}

void tst_SafeSingleton::releaseFollowsReverseCreationOrder()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {kExitOrderSwitch});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()),
             QString("inner-deleted\nouter-deleted\n"));
}

// The message channel's manager is not released at exit, beside one that is.
void tst_SafeSingleton::channelManagerIsKeptAtExit()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {kKeptSwitch});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QString("inner-deleted\n"));
}

void tst_SafeSingleton::explicitLifecycle()
{
    QVERIFY(!Explicit::instance());
    Explicit::createInstance();
    Explicit *first = Explicit::instance();
    Explicit::createInstance();
    QCOMPARE(Explicit::instance(), first);
    Explicit::destroyInstance();
    Explicit::destroyInstance();
    QCOMPARE(g_explicitDeletes, 1);
    QVERIFY(!Explicit::instance());
}

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], kExitOrderSwitch) == 0) {
        Outer::instance();
        return 0; // the exit-time release runs after this
    }
    if (argc > 1 && qstrcmp(argv[1], kKeptSwitch) == 0) {
        QObject::connect(MsgChannelManager::instance(), &QObject::destroyed, [] {
            std::fputs("channel-deleted\n", stdout);
        });
        Inner::instance();
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_SafeSingleton test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_safesingleton.moc"
