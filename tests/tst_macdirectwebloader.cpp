#include "clientcontext.h"
#include "commandlineparser.h"
#include "logcapture.h"
#include "macdirectwebloader.h"
#include "uisupport.h"
#include "view/schedulepage.h"

#include <QFileOpenEvent>
#include <QtTest>

#include <memory>

namespace {

// Records the file-open events that reach the application past the loader.
class FileOpenSpy : public QObject
{
public:
    QStringList urls;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FileOpen)
            urls.append(static_cast<QFileOpenEvent *>(event)->url().toString());
        return QObject::eventFilter(watched, event);
    }
};

QString chargingUrl(const QString &host, const QString &command)
{
    return QStringLiteral("vezu://%1?starttype=1&command=%2").arg(host, command);
}

void postFileOpen(const QString &url)
{
    QCoreApplication::postEvent(qApp, new QFileOpenEvent(QUrl(url)));
}

void sendFileOpen(const QString &url)
{
    QFileOpenEvent event{QUrl(url)};
    QCoreApplication::sendEvent(qApp, &event);
}

} // namespace

// The loader installed on the application object as the start-up sequence
// installs it; launch URLs come as posted file-open events.
class tst_MacDirectFromWebLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void waitsForReadyAndReadsOnlyTheLatest();
    void readsAtOnceWhenReady();
    void filterLeavesOnTheNextTurn();
    void emptyUrlIsConsumed();
    void outcome_data();
    void outcome();
    void forwardedUrlAfterTheFilterLeft();
    void urlDuringAReadWaitsForIt();

private:
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<FileOpenSpy> m_spy;
    std::unique_ptr<MacDirectFromWebLoader> m_loader;
};

void tst_MacDirectFromWebLoader::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    g_ChargingClassroomInfo.clear();
    // Filters installed later run first: the spy sees what the loader lets by.
    m_spy = std::make_unique<FileOpenSpy>();
    qApp->installEventFilter(m_spy.get());
    m_loader = std::make_unique<MacDirectFromWebLoader>(qApp);
    qApp->installEventFilter(m_loader.get());
    m_loader->init();
}

void tst_MacDirectFromWebLoader::cleanup()
{
    m_loader->uninit();
    m_loader.reset();
    m_spy.reset();
    m_context.reset();
}

void tst_MacDirectFromWebLoader::waitsForReadyAndReadsOnlyTheLatest()
{
    LogCapture log;
    postFileOpen(chargingUrl("first", "c1"));
    postFileOpen(chargingUrl("second", "c2"));
    QCoreApplication::processEvents();
    QVERIFY(g_ChargingClassroomInfo.isEmpty());
    QVERIFY(m_spy->urls.isEmpty());

    m_loader->loadDirectFromWebIfNeeded();
    QCOMPARE(g_ChargingClassroomInfo, QStringLiteral("c2"));
    QCOMPARE(log.count("CommandLineFromWeb arg:"), 1);
    QVERIFY(log.contains("CommandLineFromWeb arg: vezu://second"));
    QVERIFY(log.contains("mac urlscheme url: vezu://first"));
}

void tst_MacDirectFromWebLoader::readsAtOnceWhenReady()
{
    m_loader->loadDirectFromWebIfNeeded();
    QCOMPARE(MacDirectFromWebLoader::instance(), m_loader.get());
    sendFileOpen(chargingUrl("open", "c3"));
    QCOMPARE(g_ChargingClassroomInfo, QStringLiteral("c3"));
}

void tst_MacDirectFromWebLoader::filterLeavesOnTheNextTurn()
{
    sendFileOpen(chargingUrl("open", "c1"));
    m_loader->loadDirectFromWebIfNeeded();
    // Until the queued slot runs, URLs are still caught and read.
    sendFileOpen(chargingUrl("open", "c2"));
    QCOMPARE(g_ChargingClassroomInfo, QStringLiteral("c2"));
    QVERIFY(m_spy->urls.isEmpty());

    QCoreApplication::processEvents();
    sendFileOpen(chargingUrl("open", "c3"));
    QCOMPARE(g_ChargingClassroomInfo, QStringLiteral("c2"));
    QCOMPARE(m_spy->urls, QStringList{chargingUrl("open", "c3")});
}

void tst_MacDirectFromWebLoader::emptyUrlIsConsumed()
{
    LogCapture log;
    m_loader->loadDirectFromWebIfNeeded();
    sendFileOpen(QString());
    QCoreApplication::processEvents();
    QVERIFY(m_spy->urls.isEmpty());
    QVERIFY(!log.contains("mac urlscheme url:"));
    QVERIFY(!log.contains("CommandLineFromWeb arg:"));
    // Nothing was read, so the filter stays.
    sendFileOpen(chargingUrl("open", "c1"));
    QCOMPARE(g_ChargingClassroomInfo, QStringLiteral("c1"));
}

void tst_MacDirectFromWebLoader::outcome_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("withPage");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("read-without-user") << chargingUrl("open", "c1") << true
                                       << "MacDirectFromWebLoader::parse success but user is null";
    QTest::newRow("read-without-page") << chargingUrl("open", "c1") << false
                                       << "MacDirectFromWebLoader::parseInfoFromUrl failed";
    QTest::newRow("refused") << "https://open" << true
                             << "MacDirectFromWebLoader::parseInfoFromUrl failed";
}

void tst_MacDirectFromWebLoader::outcome()
{
    QFETCH(QString, url);
    QFETCH(bool, withPage);
    QFETCH(QString, logLine);
    SchedulePage page;
    if (withPage)
        m_loader->setSchedulePage(&page);
    LogCapture log;
    sendFileOpen(url);
    m_loader->loadDirectFromWebIfNeeded();
    QVERIFY(log.contains(logLine));
    QVERIFY(!log.contains("macDirectCallFromWeb"));
    // Read or refused, the filter leaves.
    QCoreApplication::processEvents();
    QVERIFY(log.contains("MacDirectFromWebLoader::slot_schemeurl_available:removeEventFilter"));
    sendFileOpen(url);
    QCOMPARE(m_spy->urls.size(), 1);
}

void tst_MacDirectFromWebLoader::forwardedUrlAfterTheFilterLeft()
{
    sendFileOpen(chargingUrl("open", "c1"));
    m_loader->loadDirectFromWebIfNeeded();
    QCoreApplication::processEvents();
    MacDirectFromWebLoader::instance()->receiveSchemeUrl(chargingUrl("forwarded", "c2"));
    QCOMPARE(g_ChargingClassroomInfo, QStringLiteral("c2"));
}

void tst_MacDirectFromWebLoader::urlDuringAReadWaitsForIt()
{
    SchedulePage page;
    m_loader->setSchedulePage(&page);
    LogCapture log;
    // The refusal box runs an event loop of its own; a URL arrives meanwhile.
    DialogAnswerer answerer([](QDialog *dialog) {
        sendFileOpen(chargingUrl("later", "c2"));
        DialogAnswerer::pressButton(QStringLiteral("okButton"))(dialog);
    });
    m_loader->loadDirectFromWebIfNeeded();
    sendFileOpen(QStringLiteral("vezu://refused?version=2"));
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(g_ChargingClassroomInfo, QStringLiteral("c2"));

    const QStringList messages = log.messages();
    const auto indexOf = [&messages](const QString &fragment) {
        for (int i = 0; i < messages.size(); ++i) {
            if (messages.at(i).contains(fragment))
                return i;
        }
        return -1;
    };
    const int refusedDone = indexOf("MacDirectFromWebLoader::parseInfoFromUrl failed");
    const int laterRead = indexOf("CommandLineFromWeb arg: vezu://later");
    QVERIFY(refusedDone >= 0);
    QVERIFY(laterRead > refusedDone);
    QVERIFY(indexOf("MacDirectFromWebLoader::parse success but user is null") > laterRead);
}

QTEST_MAIN(tst_MacDirectFromWebLoader)
#include "tst_macdirectwebloader.moc"
