#include "adapter/hosturlcenter.h"
#include "clientcontext.h"

#include <QAtomicInt>
#include <QLoggingCategory>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <memory>
#include <utility>
#include <vector>

/*
 * The parameter table and the host selection under concurrent use: reader
 * threads (as the report sender is) ask for hosts and parameters while the GUI
 * thread rewrites the table and switches lines. A bounded run; it is meant
 * for the ThreadSanitizer and AddressSanitizer builds, where a race shows.
 */
class tst_ContextStress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readersAndWriterRunTogether();
    void readersOutliveEachContext();
};

namespace {

const QString kBusiness = QStringLiteral("businessServerUrl");
const QString kReport = QStringLiteral("reportServerUrl");
const QStringList kMainHosts = {"http://a", "http://b"};
const QStringList kAllHosts = {"http://a", "http://b", "http://a2", "http://b2"};
const int kWriterRounds = 20000;
const int kReaders = 4;

QString tableJson(const QString &main, const QString &backup)
{
    return QStringLiteral(R"({"businessServerUrl":"%1","businessServerUrlbackup":"%2",)"
                          R"("reportServerUrl":"%1","reportServerUrlbackup":"%2"})")
            .arg(main, backup);
}

} // namespace

void tst_ContextStress::readersAndWriterRunTogether()
{
    QLoggingCategory::setFilterRules(QStringLiteral("classdesk.hosturl.debug=false"));
    ClientContext context;
    ClientContext::clientContext = &context;
    context.setInitParameters(tableJson("http://a", "http://a2"));
    HostUrlCenter *center = HostUrlCenter::instance();

    QAtomicInt stop(0);
    QSemaphore running;
    QAtomicInt badReads(0);
    std::vector<std::unique_ptr<QThread>> readers;
    std::vector<std::unique_ptr<QAtomicInt>> reads;
    for (int n = 0; n < kReaders; ++n) {
        reads.push_back(std::make_unique<QAtomicInt>(0));
        QAtomicInt *count = reads.back().get();
        readers.emplace_back(QThread::create([&, n, count] {
            while (!stop.loadAcquire()) {
                const QString key = n % 2 ? kReport : kBusiness;
                if (!kAllHosts.contains(center->getCurSelectHostUrl(key))
                    || !kAllHosts.contains(center->getOppositeHostUrl(key))
                    || !kMainHosts.contains(center->getMainHostUrl(key))
                    || !kMainHosts.contains(context.getParameter(key)))
                    badReads.ref();
                center->isSelectBackUpUrl(key);
                // Any thread may switch lines too.
                if (n == 0)
                    center->changeLinesByApiLineSelect();
                if (count->fetchAndAddOrdered(1) == 0)
                    running.release();
            }
        }));
        readers.back()->start();
    }
    // Every reader is under way before the table starts to change.
    QVERIFY(running.tryAcquire(kReaders, 60000));

    for (int round = 0; round < kWriterRounds; ++round) {
        const QString main = kMainHosts.at(round % 2);
        switch (round % 4) {
        case 0:
            context.setInitParameters(tableJson(main, main + "2"));
            break;
        case 1:
            context.setParameter(kBusiness, main);
            context.setParameter(kReport, main);
            break;
        case 2:
            center->changeLineManually(kBusiness, round % 8 == 2);
            center->setAutoChange(QStringLiteral("imserverUrl"), round % 8 == 2);
            break;
        default:
            context.setParameter(kBusiness + "backup", main + "2");
            center->changeLineManually(kReport, round % 8 == 3);
            break;
        }
    }
    stop.storeRelease(1);
    for (const auto &reader : readers)
        QVERIFY(reader->wait(60000));

    QCOMPARE(badReads.loadAcquire(), 0);
    for (const auto &count : reads)
        QVERIFY(count->loadAcquire() > 0);
    ClientContext::clientContext = nullptr;
}

// The report sender's thread reads its hosts through the application's
// context while the GUI thread replaces it (as each test's set-up does) or
// ends it (as the exit does): a read never reaches a context that went.
void tst_ContextStress::readersOutliveEachContext()
{
    QLoggingCategory::setFilterRules(QStringLiteral("classdesk.hosturl.debug=false"));
    HostUrlCenter *center = HostUrlCenter::instance();
    const auto makeContext = [](const QString &main) {
        auto *context = new ClientContext;
        context->setInitParameters(tableJson(main, main + "2"));
        return context;
    };
    ClientContext::setCurrent(makeContext(kMainHosts.at(0)));

    QAtomicInt stop(0);
    QAtomicInt badReads(0);
    QSemaphore running;
    std::vector<std::unique_ptr<QThread>> readers;
    for (int n = 0; n < kReaders; ++n) {
        readers.emplace_back(QThread::create([&] {
            bool first = true;
            while (!stop.loadAcquire()) {
                // Empty between two contexts.
                const QString host = center->getCurSelectHostUrl(kReport);
                if (!host.isEmpty() && !kAllHosts.contains(host))
                    badReads.ref();
                if (std::exchange(first, false))
                    running.release();
            }
        }));
        readers.back()->start();
    }
    QVERIFY(running.tryAcquire(kReaders, 60000));

    for (int round = 0; round < kWriterRounds / 4; ++round) {
        ClientContext *old = ClientContext::clientContext;
        if (round % 2)
            ClientContext::setCurrent(makeContext(kMainHosts.at(round % 4 / 2)));
        delete old;
        if (!ClientContext::clientContext)
            ClientContext::setCurrent(makeContext(kMainHosts.at(round % 4 / 2)));
    }
    stop.storeRelease(1);
    for (const auto &reader : readers)
        QVERIFY(reader->wait(60000));
    delete ClientContext::clientContext;

    QCOMPARE(badReads.loadAcquire(), 0);
    QCOMPARE(ClientContext::clientContext, nullptr);
}

QTEST_GUILESS_MAIN(tst_ContextStress)
#include "tst_contextstress.moc"
