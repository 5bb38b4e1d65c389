#include "lsanloadprobe.h"

#include <QtTest>

/*
 * Proof that the leak suppressions of scripts/sanitize.sh do not hide what a
 * shared library of ours allocates in a static initializer: such code runs
 * inside the dynamic loader (_dl_init), as the system libraries' own
 * start-up allocations do. The planted leak (CLASSDESK_PLANTED_LEAK=1) must
 * be reported. In other builds it simply runs.
 */
class tst_LsanLoadProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plantedLeakAtLoad();
};

void tst_LsanLoadProbe::plantedLeakAtLoad()
{
    if (!qEnvironmentVariableIsSet("CLASSDESK_PLANTED_LEAK"))
        QSKIP("the planted leak runs only when CLASSDESK_PLANTED_LEAK is set");
    QVERIFY(lsanLoadProbePlanted());
}

QTEST_MAIN(tst_LsanLoadProbe)
#include "tst_lsanloadprobe.moc"
