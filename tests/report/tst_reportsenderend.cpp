#include "adapter/hosturlcenter.h"
#include "clientcontext.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reportmanager/reportmsgbase.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

namespace {

const QString kServerKey = QStringLiteral("reportServerUrl");
// Enough refused beacons that their answers, each logged on the sender's
// thread, still arrive while the test ends.
const int kBeacons = 300;
const int kAnswerWaitMs = 10000;

class EndBeacon : public ReportMsgBase
{
public:
    explicit EndBeacon(int number)
        : m_number(number)
    {
        setGifChannel(QStringLiteral("critical.gif"));
    }
    QString formatReqPara() override { return QStringLiteral("n=%1").arg(m_number); }

private:
    int m_number;
};

// An address on 127.0.0.1 where nobody listens: every beacon is refused at once.
QString refusingHost()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
}

} // namespace

/*
 * A test that ends while the report server's answers still come in, as any
 * test of a part that reports may: QtTest ends its log before the
 * application object goes, so the sender is stopped before that (the tests'
 * qExec, tests/support/testexec.cpp), or an answer logged from its thread
 * meanwhile lands in a deleted logger.
 */
class tst_ReportSenderEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void answersStillArriveAtTheEnd();

private:
    ClientContext m_context;
};

void tst_ReportSenderEnd::initTestCase()
{
    ClientContext::clientContext = &m_context;
    m_context.setParameter(kServerKey, refusingHost());
    m_context.setParameter(kServerKey + QLatin1String("backup"), refusingHost());
}

void tst_ReportSenderEnd::answersStillArriveAtTheEnd()
{
    HostUrlCenter *lines = HostUrlCenter::instance();
    const QString first = lines->getCurSelectHostUrl(kServerKey);
    for (int i = 0; i < kBeacons; ++i)
        ReportManager::instance()->reportMessage(new EndBeacon(i), false);
    // The first beacon refused for good switches the line: the test ends
    // right then, with most answers still to come. Watched closely rather
    // than between event turns, which the sender's thread does not need.
    const QDeadlineTimer deadline(kAnswerWaitMs);
    while (lines->getCurSelectHostUrl(kServerKey) == first && !deadline.hasExpired())
        QThread::usleep(100);
    QVERIFY(lines->getCurSelectHostUrl(kServerKey) != first);
}

// Every answer's line reaches QtTest's log, past its usual 2000 messages.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    tst_ReportSenderEnd test;
    QStringList arguments = app.arguments();
    arguments << QStringLiteral("-maxwarnings") << QStringLiteral("0");
    QVector<QByteArray> bytes;
    for (const QString &argument : qAsConst(arguments))
        bytes.append(argument.toLocal8Bit());
    QVector<char *> pointers;
    for (QByteArray &argument : bytes)
        pointers.append(argument.data());
    return QTest::qExec(&test, pointers.size(), pointers.data());
}
#include "tst_reportsenderend.moc"
