#include "clientcontext.h"
#include "controller/hosturlcenter.h"

#include <QtTest>

class tst_HostUrlCenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectedHost_data();
    void selectedHost();
    void changeLineSwitchesBackAndForth();
    void noContextNoHost();
};

void tst_HostUrlCenter::selectedHost_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("main-host") << "businessServerUrl"
                               << "http://main";
    QTest::newRow("backup-not-selected") << "reportServerUrl"
                                         << "http://report";
    QTest::newRow("absent") << "imserverUrl"
                            << "";
    QTest::newRow("empty-key") << ""
                               << "";
}

void tst_HostUrlCenter::selectedHost()
{
    ClientContext context;
    ClientContext::clientContext = &context;
    context.setParameter(QStringLiteral("businessServerUrl"), QStringLiteral("http://main"));
    context.setParameter(QStringLiteral("reportServerUrl"), QStringLiteral("http://report"));
    context.setParameter(QStringLiteral("reportServerUrlbackup"),
                         QStringLiteral("http://report-backup"));

    QFETCH(QString, key);
    QTEST(HostUrlCenter::instance()->getCurSelectHostUrl(key), "expected");
    QCOMPARE(HostUrlCenter::formatBackUpKey(QStringLiteral("reportServerUrl")),
             QStringLiteral("reportServerUrlbackup"));
}

void tst_HostUrlCenter::changeLineSwitchesBackAndForth()
{
    ClientContext context;
    ClientContext::clientContext = &context;
    context.setParameter(QStringLiteral("imserverUrl"), QStringLiteral("http://im"));
    context.setParameter(QStringLiteral("imserverUrlbackup"), QStringLiteral("http://im-backup"));
    context.setParameter(QStringLiteral("cloudboxUrl"), QStringLiteral("http://box"));
    HostUrlCenter *center = HostUrlCenter::instance();

    center->changeLine(QStringLiteral("imserverUrl"));
    QCOMPARE(center->getCurSelectHostUrl(QStringLiteral("imserverUrl")),
             QStringLiteral("http://im-backup"));
    center->changeLine(QStringLiteral("imserverUrl"));
    QCOMPARE(center->getCurSelectHostUrl(QStringLiteral("imserverUrl")),
             QStringLiteral("http://im"));
    // Without a backup host the switch still happens, and the main host answers.
    center->changeLine(QStringLiteral("cloudboxUrl"));
    QCOMPARE(center->getCurSelectHostUrl(QStringLiteral("cloudboxUrl")),
             QStringLiteral("http://box"));
}

void tst_HostUrlCenter::noContextNoHost()
{
    ClientContext::clientContext = nullptr;
    QCOMPARE(HostUrlCenter::instance()->getCurSelectHostUrl(QStringLiteral("businessServerUrl")),
             QString());
}

QTEST_GUILESS_MAIN(tst_HostUrlCenter)
#include "tst_hosturlcenter.moc"
