#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "logcapture.h"
#include "reportrecorder.h"

#include <QtTest>

class tst_HostUrlCenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectedHost_data();
    void selectedHost();
    void changeLineSwitchesBackAndForth();
    void changeLineWithoutBackupStillFlips();
    void changeLineOfUrlMovesOnlyTheLeadingHost_data();
    void changeLineOfUrlMovesOnlyTheLeadingHost();
    void changeLineReportsExceptForReportServer_data();
    void changeLineReportsExceptForReportServer();
    void apiLineSelectMovesDependentServices();
    void emptyKeyChangesNothing();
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

void tst_HostUrlCenter::changeLineOfUrlMovesOnlyTheLeadingHost_data()
{
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("backup");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("moved");

    const QString main = QStringLiteral("https://group.example.com");
    const QString backup = QStringLiteral("https://group2.example.com");
    QTest::newRow("path and query kept") << main << backup << main + "/page?a=1&back=" + main + "/x"
                                         << backup + "/page?a=1&back=" + main + "/x";
    QTest::newRow("host alone") << main << backup << main << backup;
    QTest::newRow("query right after the host")
            << main << backup << main + "?a=1" << backup + "?a=1";
    QTest::newRow("closing slashes written differently")
            << main + "/" << backup << main + "/page" << backup + "/page";
    QTest::newRow("hosts with a path")
            << main + "/box/" << backup + "/b" << main + "/box/p?x=1" << backup + "/b/p?x=1";
    QTest::newRow("longer host name kept")
            << main << backup << main + ".evil.test/page" << main + ".evil.test/page";
    QTest::newRow("old host only in the query")
            << main << backup << "https://other.test/?u=" + main << "https://other.test/?u=" + main;
    QTest::newRow("case differs") << main << backup << main.toUpper() + "/page"
                                  << main.toUpper() + "/page";
    QTest::newRow("no backup host") << main << QString() << main + "/page" << main + "/page";
    QTest::newRow("no hosts at all") << QString() << QString() << main + "/page" << main + "/page";
}

void tst_HostUrlCenter::changeLineOfUrlMovesOnlyTheLeadingHost()
{
    QFETCH(QString, main);
    QFETCH(QString, backup);
    QFETCH(QString, url);
    QFETCH(QString, moved);
    ClientContext context;
    ClientContext::clientContext = &context;
    const QString key = QStringLiteral("groupUrl");
    context.setParameter(key, main);
    context.setParameter(key + "backup", backup);
    HostUrlCenter *center = HostUrlCenter::instance();
    center->changeLineManually(key, false);

    QCOMPARE(center->changeLineOfUrl(key, url), moved);
    QCOMPARE(center->isSelectBackUpUrl(key), !backup.isEmpty());
    // The way back: the moved address returns to the main line.
    if (moved != url)
        QCOMPARE(center->changeLineOfUrl(key, moved), url);
    QCOMPARE(center->changeLineOfUrl(QString(), url), url);
    center->changeLineManually(key, false);
    ClientContext::clientContext = nullptr;
}

void tst_HostUrlCenter::changeLineWithoutBackupStillFlips()
{
    ClientContext context;
    ClientContext::clientContext = &context;
    context.setParameter(QStringLiteral("helpPageUrl"), QStringLiteral("http://help"));
    HostUrlCenter *center = HostUrlCenter::instance();
    const QString key = QStringLiteral("helpPageUrl");

    center->changeLine(key);
    QCOMPARE(center->getCurSelectHostUrl(key), QStringLiteral("http://help"));
    QCOMPARE(center->getMainHostUrl(key), QStringLiteral("http://help"));
    QCOMPARE(center->getOppositeHostUrl(key), QStringLiteral("http://help"));
    QVERIFY(!center->isSelectBackUpUrl(key));
    // The selection did flip: a backup that appears later is used at once.
    context.setParameter(QStringLiteral("helpPageUrlbackup"), QStringLiteral("http://help2"));
    QVERIFY(center->isSelectBackUpUrl(key));
    QCOMPARE(center->getCurSelectHostUrl(key), QStringLiteral("http://help2"));
    QCOMPARE(center->getOppositeHostUrl(key), QStringLiteral("http://help"));
    QCOMPARE(center->getMainHostUrl(key), QStringLiteral("http://help"));
    center->changeLine(key);
    QCOMPARE(center->getCurSelectHostUrl(key), QStringLiteral("http://help"));
    QCOMPARE(center->getOppositeHostUrl(key), QStringLiteral("http://help2"));
}

void tst_HostUrlCenter::changeLineReportsExceptForReportServer_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("reported");

    QTest::newRow("business-server") << "startPageUrl" << true;
    QTest::newRow("report-server") << "reportServerUrl" << false;
}

void tst_HostUrlCenter::changeLineReportsExceptForReportServer()
{
    QFETCH(QString, key);
    QFETCH(bool, reported);
    ClientContext context;
    ClientContext::clientContext = &context;
    context.setParameter(key, QStringLiteral("http://main"));
    context.setParameter(key + "backup", QStringLiteral("http://backup"));
    HostUrlCenter *center = HostUrlCenter::instance();
    center->changeLineManually(key, false);
    LogCapture log;
    ReportRecorder reports;

    center->changeLine(key);

    QVERIFY(log.contains("HostUrlCenter::changeLine:" + key + ":change to:http://backup"));
    QList<QVariantList> expected;
    if (reported)
        expected.append({"common", "42", key + "-is-change-to:http://backup"});
    QCOMPARE(reports.arguments("ReportCommonLog::keyInfo"), expected);
}

void tst_HostUrlCenter::apiLineSelectMovesDependentServices()
{
    ClientContext context;
    ClientContext::clientContext = &context;
    const QStringList keys = {"businessServerUrl",
                              "imserverUrl",
                              "scribbleServerUrl",
                              "imPageUrl",
                              "cloudboxUrl",
                              "helpPageUrl",
                              "rtcReportServerUrl",
                              "reportServerUrl",
                              "startPageUrl"};
    HostUrlCenter *center = HostUrlCenter::instance();
    for (const QString &key : keys) {
        context.setParameter(key, "http://main-" + key);
        context.setParameter(key + "backup", "http://backup-" + key);
        center->changeLineManually(key, false);
    }
    center->setAutoChange(QStringLiteral("imserverUrl"), true);
    QVERIFY(center->isAutoChange(QStringLiteral("imserverUrl")));
    QVERIFY(!center->isAutoChange(QStringLiteral("cloudboxUrl")));

    center->changeLine(QStringLiteral("businessServerUrl"));
    center->changeLinesByApiLineSelect();

    const QStringList moved = {
            "scribbleServerUrl", "imPageUrl", "cloudboxUrl", "helpPageUrl", "rtcReportServerUrl"};
    for (const QString &key : keys) {
        const bool backup = key == QLatin1String("businessServerUrl") || moved.contains(key);
        QCOMPARE(center->isSelectBackUpUrl(key), backup);
    }

    // Back on the main business line, the dependent services follow it back.
    center->changeLine(QStringLiteral("businessServerUrl"));
    center->changeLinesByApiLineSelect();
    for (const QString &key : keys)
        QVERIFY2(!center->isSelectBackUpUrl(key), qPrintable(key));
    center->setAutoChange(QStringLiteral("imserverUrl"), false);
}

void tst_HostUrlCenter::emptyKeyChangesNothing()
{
    ClientContext context;
    ClientContext::clientContext = &context;
    context.setParameter(QString(), QStringLiteral("http://nameless"));
    HostUrlCenter *center = HostUrlCenter::instance();
    LogCapture log;

    center->changeLine(QString());
    center->changeLineManually(QString(), true);
    center->setAutoChange(QString(), true);

    QCOMPARE(center->getCurSelectHostUrl(QString()), QString());
    QCOMPARE(center->getMainHostUrl(QString()), QString());
    QCOMPARE(center->getOppositeHostUrl(QString()), QString());
    QVERIFY(!center->isSelectBackUpUrl(QString()));
    QVERIFY(!center->isAutoChange(QString()));
    QVERIFY(log.messages().isEmpty());
}

void tst_HostUrlCenter::noContextNoHost()
{
    ClientContext::clientContext = nullptr;
    QCOMPARE(HostUrlCenter::instance()->getCurSelectHostUrl(QStringLiteral("businessServerUrl")),
             QString());
}

QTEST_GUILESS_MAIN(tst_HostUrlCenter)
#include "tst_hosturlcenter.moc"
