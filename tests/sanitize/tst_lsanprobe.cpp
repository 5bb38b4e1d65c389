#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <atomic>

namespace {

// Where the planted leak's only pointer is dropped.
std::atomic<char *> g_planted{nullptr};

} // namespace

/*
 * Proof for the leak suppressions of scripts/sanitize.sh: under the
 * offscreen platform the event loop runs inside the platform plugin, so a
 * leak made while an event is handled has the plugin in its stack. The
 * suppressions hide only the plugin's own start-up allocations: the planted
 * leak (switched on by CLASSDESK_PLANTED_LEAK=1) must be reported. In other
 * builds it simply runs.
 */
class tst_LsanProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plantedLeakInAnEventHandler();
};

void tst_LsanProbe::plantedLeakInAnEventHandler()
{
    if (!qEnvironmentVariableIsSet("CLASSDESK_PLANTED_LEAK"))
        QSKIP("the planted leak runs only when CLASSDESK_PLANTED_LEAK is set");
    QWidget window;
    window.show();
    bool handled = false;
    QTimer::singleShot(0, &window, [&handled] {
        g_planted = new char[4242];
        g_planted = nullptr;
        handled = true;
    });
    QTRY_VERIFY(handled);
}

QTEST_MAIN(tst_LsanProbe)
#include "tst_lsanprobe.moc"
