#include "testenvironment.h"

#include "adapter/channelmanager/urlgenerator.h"
#include "adapter/hosturlcenter.h"
#include "clientcontext.h"

#include <QFileInfo>
#include <QtTest>

class tst_UrlGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void serverAddresses_data();
    void serverAddresses();
    void startPages_data();
    void startPages();
    void followsTheLineSwitch();
    void localFolder();

private:
    ClientContext m_context;
};

void tst_UrlGenerator::init()
{
    ClientContext::clientContext = &m_context;
    HostUrlCenter::instance()->changeLineManually("imserverUrl", false);
    HostUrlCenter::instance()->changeLineManually("imPageUrl", false);
}

void tst_UrlGenerator::cleanup()
{
    ClientContext::clientContext = nullptr;
}

void tst_UrlGenerator::serverAddresses_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("http");
    QTest::addColumn<QString>("https");

    QTest::newRow("com-with-port") << "http://im.a.com:8080/"
                                   << "http://im.a.com:8080/"
                                   << "https://im.a.com/";
    QTest::newRow("com-port-and-path") << "http://im.a.com:8080/ws"
                                       << "http://im.a.com:8080/ws/"
                                       << "https://im.a.com/";
    QTest::newRow("other-ending-keeps-port") << "http://im.a.cn:8080"
                                             << "http://im.a.cn:8080/"
                                             << "https://im.a.cn:8080/";
    QTest::newRow("no-port") << "http://im.a.com"
                             << "http://im.a.com/"
                             << "https://im.a.com/";
    QTest::newRow("already-https") << "https://im.a.cn/"
                                   << "https://im.a.cn/"
                                   << "https://im.a.cn/";
    QTest::newRow("no-host") << ""
                             << ""
                             << "";
}

void tst_UrlGenerator::serverAddresses()
{
    QFETCH(QString, host);
    m_context.setParameter("imserverUrl", host);
    QTEST(UrlGenerator::getRemoteHttpServerAdress(), "http");
    QTEST(UrlGenerator::getRemoteHttpsServerAdress(), "https");
}

void tst_UrlGenerator::startPages_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("http");
    QTest::addColumn<QString>("https");

    QTest::newRow("https-everywhere") << "https://chat.a.com/im?next=https"
                                      << "http://chat.a.com/im?next=http?pcnewarch=1"
                                      << "https://chat.a.com/im?next=https?pcnewarch=1";
    QTest::newRow("http") << "http://chat.a.com/"
                          << "http://chat.a.com/?pcnewarch=1"
                          << "http://chat.a.com/?pcnewarch=1";
    QTest::newRow("no-host") << ""
                             << "?pcnewarch=1"
                             << "?pcnewarch=1";
}

void tst_UrlGenerator::startPages()
{
    QFETCH(QString, host);
    m_context.setParameter("imPageUrl", host);
    QTEST(UrlGenerator::getHttpStartPageAdress(), "http");
    QTEST(UrlGenerator::getHttpsStartPageAdress(), "https");
}

void tst_UrlGenerator::followsTheLineSwitch()
{
    m_context.setParameter("imserverUrl", "http://main.a.com:80");
    m_context.setParameter("imserverUrlbackup", "http://backup.a.cn:81");
    QCOMPARE(UrlGenerator::getRemoteHttpsServerAdress(), QString("https://main.a.com/"));
    HostUrlCenter::instance()->changeLine("imserverUrl");
    QCOMPARE(UrlGenerator::getRemoteHttpServerAdress(), QString("http://backup.a.cn:81/"));
    QCOMPARE(UrlGenerator::getRemoteHttpsServerAdress(), QString("https://backup.a.cn:81/"));
}

void tst_UrlGenerator::localFolder()
{
    const QString home = TestEnvironment::freshDir("home");
    qputenv("XDG_DATA_HOME", home.toUtf8());
    const QString folder = UrlGenerator::getLocalDirPath();
    QVERIFY(folder.startsWith(home));
    QVERIFY(folder.endsWith("/assets"));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(UrlGenerator::getLocalStartPageAdress(), folder + "/control.html");

    // A data folder that cannot be made: a file stands where its parent should.
    const QString blocked = TestEnvironment::writeFile(home + "/blocked", "not a folder");
    qputenv("XDG_DATA_HOME", blocked.toUtf8());
    QCOMPARE(UrlGenerator::getLocalDirPath(), QString());
    QCOMPARE(UrlGenerator::getLocalStartPageAdress(), QString());
}

QTEST_MAIN(tst_UrlGenerator)
#include "tst_urlgenerator.moc"
