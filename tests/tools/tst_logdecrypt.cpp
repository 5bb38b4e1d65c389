#include "testenvironment.h"
#include "utils/clientlog/FileWriter.h"
#include "utils/clientlog/encryptor.h"

#include <QtTest>

namespace {

const QByteArray kKeyHex = "0f0e0d0c0b0a09080706050403020100";

} // namespace

class tst_LogDecrypt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void printsTheLogAsText_data();
    void printsTheLogAsText();

private:
    QString m_log;
};

void tst_LogDecrypt::initTestCase()
{
    Encryptor::createInstance();
    Encryptor::instance()->setKey(QByteArray::fromHex(kKeyHex));
    QVERIFY(Encryptor::instance()->init());
    m_log = TestEnvironment::freshDir("logs") + "/ovc_1.txt";
    FileWriter writer;
    QVERIFY(writer.init(m_log, true));
    writer.writeToFile("[DEBUG][2026-12-15T17:20:05][main.cpp 10][1]first");
    writer.writeToFile(QString::fromUtf8("[WARNING][2026-12-15T17:20:06][main.cpp 11][1]第二行"));
    writer.uninit();
}

void tst_LogDecrypt::printsTheLogAsText_data()
{
    const QString whole
            = QString::fromUtf8("[DEBUG][2026-12-15T17:20:05][main.cpp 10][1]first\n"
                                "[WARNING][2026-12-15T17:20:06][main.cpp 11][1]第二行\n");
    QTest::addColumn<QByteArray>("keyFile");
    QTest::addColumn<int>("cutBytes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::newRow("whole-file") << kKeyHex + '\n' << 0 << 0 << whole;
    QTest::newRow("cut-inside-a-record") << kKeyHex << 3 << 1 << whole.section('\n', 0, 0) + '\n';
    QTest::newRow("bad-key-file") << QByteArray("0f0e") << 0 << 2 << QString();
}

void tst_LogDecrypt::printsTheLogAsText()
{
    QFETCH(QByteArray, keyFile);
    QFETCH(int, cutBytes);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const QString keyPath
            = TestEnvironment::writeFile(TestEnvironment::root() + "/tool.key", keyFile);
    QFile log(m_log);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray content = log.readAll();
    const QString input = TestEnvironment::writeFile(TestEnvironment::root() + "/input.txt",
                                                     content.left(content.size() - cutBytes));

    QProcess tool;
    tool.start(LOGDECRYPT_PATH, {"--key-file", keyPath, input});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), exitCode);
    QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), output);
    QCOMPARE(tool.readAllStandardError().isEmpty(), exitCode == 0);
}

QTEST_GUILESS_MAIN(tst_LogDecrypt)
#include "tst_logdecrypt.moc"
