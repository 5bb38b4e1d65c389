// Every test's QTest::qExec(QObject *, int, char **): the test programs link
// with --wrap on its name (classdesk_add_test), so QTEST_MAIN's call lands here.
//
// QtTest ends its log inside qExec, before the application object goes, and
// the application's end is where the client stops the threads that log on
// their own (the report sender answers its beacons from its thread). A line
// logged from such a thread while QtTest deletes its loggers lands in a
// deleted logger: so they are stopped here, after the last test and before
// the log ends, as the program stops them when it quits. qInit, qRun and
// qCleanup are qExec's own parts, in its order.
//
// QtTest's loggers are not safe from other threads while the tests run
// either: each line is named by the test function and data row in hand,
// read while the GUI thread moves to the next row and frees the last one's
// name (a report sender's line crashed a view test that way). Lines from
// other threads are written straight to the standard error, unnamed.

#include "report/reportmanager/reportmanager.h"

#include <QThread>
#include <QtTest>

#include <cstdio>

namespace {

void stopThreadsThatLog()
{
    if (ReportManager *sender = ReportManager::existing())
        sender->destroy();
}

QtMessageHandler testLogHandler = nullptr;

void logOffTheTestThread(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QCoreApplication *application = QCoreApplication::instance();
    const bool testThread = !application || QThread::currentThread() == application->thread();
    if (testThread || type == QtFatalMsg) {
        testLogHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

} // namespace

extern "C" int __wrap__ZN5QTest5qExecEP7QObjectiPPc(QObject *testObject, int argc, char **argv)
{
    QTest::qInit(testObject, argc, argv);
    // qInit has put QtTest's handler in.
    testLogHandler = qInstallMessageHandler(&logOffTheTestThread);
    const int result = QTest::qRun();
    stopThreadsThatLog();
    qInstallMessageHandler(testLogHandler);
    QTest::qCleanup();
    return result;
}
