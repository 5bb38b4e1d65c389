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

#include "report/reportmanager/reportmanager.h"

#include <QtTest>

namespace {

void stopThreadsThatLog()
{
    if (ReportManager *sender = ReportManager::existing())
        sender->destroy();
}

} // namespace

extern "C" int __wrap__ZN5QTest5qExecEP7QObjectiPPc(QObject *testObject, int argc, char **argv)
{
    QTest::qInit(testObject, argc, argv);
    const int result = QTest::qRun();
    stopThreadsThatLog();
    QTest::qCleanup();
    return result;
}
