#include "logcapture.h"
#include "testenvironment.h"

#include "qxrecordserver/recordlinknames.h"
#include "utils/filecollector/reportersettings.h"
#include "utils/localserver/localpeer.h"
#include "utils/localserver/socketfolder.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A private folder of exactly that many bytes under the test's root, as a
// runtime folder deep in a clone is.
QString privateFolderOfLength(int length)
{
    const QString base = TestEnvironment::root() + QStringLiteral("/deep-");
    const QString folder = base + QString(length - base.size(), QLatin1Char('d'));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    return folder;
}

// A client of this user reaches a server listening on the name.
bool linkWorks(const QString &name)
{
    QLocalServer server;
    if (!ns_localpeer::listenForCurrentUser(server, name))
        return false;
    QLocalSocket client;
    client.connectToServer(ns_localsocket::socketPath(name));
    return client.waitForConnected(5000) && server.waitForNewConnection(5000);
}

} // namespace

/*
 * Every local socket of the program and its helpers fits the address a
 * socket may have, whatever folder the user runs from: here a runtime folder
 * as deep as a clone's run folder, on real sockets.
 */
class tst_SocketFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyNameFitsFromADeepRuntimeFolder_data();
    void everyNameFitsFromADeepRuntimeFolder();
    void folderTooDeepForAnyNameGivesWayToTheNext();
    void socketThatCannotListenIsLoggedWithItsPath();

private:
    QString m_runtime;
};

void tst_SocketFolder::initTestCase()
{
    // Set before the first path is asked for: the folder is kept for the run.
    m_runtime = privateFolderOfLength(80);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
}

void tst_SocketFolder::everyNameFitsFromADeepRuntimeFolder_data()
{
    QTest::addColumn<QString>("name");
    for (const char *engine : {"qx", "trtc", "zego"}) {
        QTest::addRow("%s recorder's end", engine)
                << ns_recordlink::recorderServerName(QLatin1String(engine));
        QTest::addRow("%s program's end", engine)
                << ns_recordlink::programServerName(QLatin1String(engine));
    }
    QTest::newRow("reporter") << ns_reporter::linkGuid();
    QTest::newRow("single instance") << QStringLiteral("classdesk");
}

void tst_SocketFolder::everyNameFitsFromADeepRuntimeFolder()
{
    QFETCH(QString, name);
    const QString path = ns_localsocket::socketPath(name);
    QVERIFY2(QFile::encodeName(path).size() <= 107, qPrintable(path));
    // Still in the user's own runtime folder, and the same for every asker.
    QCOMPARE(QFileInfo(path).path(), m_runtime);
    QCOMPARE(ns_localsocket::socketPath(name), path);
    QVERIFY(linkWorks(name));
}

void tst_SocketFolder::folderTooDeepForAnyNameGivesWayToTheNext()
{
    const QString tooDeep = privateFolderOfLength(100);
    const QString next = ns_localsocket::ownFolderUnder(QDir::tempPath());
    QVERIFY(!next.isEmpty());
    const QString name = ns_recordlink::programServerName(QStringLiteral("zego"));
    const QString path = ns_localsocket::fittingSocketPath({tooDeep, next}, name);
    QVERIFY2(QFile::encodeName(path).size() <= 107, qPrintable(path));
    QCOMPARE(QFileInfo(path).path(), next);
    QLocalServer server;
    QLocalServer::removeServer(path);
    QVERIFY2(server.listen(path), qPrintable(server.errorString()));
}

void tst_SocketFolder::socketThatCannotListenIsLoggedWithItsPath()
{
    // A path handed over whole is taken as it is, and this one is too long.
    const QString path = privateFolderOfLength(100) + QStringLiteral("/a-socket-of-its-own");
    LogCapture log;
    QLocalServer server;
    QVERIFY(!ns_localpeer::listenForCurrentUser(server, path));
    QVERIFY2(log.contains(QStringLiteral("cannot listen on the local socket ") + path),
             qPrintable(log.messages().join('\n')));
}

QTEST_MAIN(tst_SocketFolder)
#include "tst_socketfolder.moc"
