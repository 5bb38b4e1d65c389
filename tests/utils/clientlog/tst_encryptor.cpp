#include "testenvironment.h"
#include "utils/clientlog/encryptor.h"

#include <QtTest>

#include <thread>
#include <vector>

namespace {

const QByteArray kTestKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

QByteArray encryptBlock(const QByteArray &block, const QByteArray &key)
{
    QByteArray input = block;
    QByteArray output(16, '\0');
    AES128_ECB_encrypt(reinterpret_cast<uchar *>(input.data()),
                       reinterpret_cast<const uchar *>(key.constData()),
                       reinterpret_cast<uchar *>(output.data()));
    return output;
}

QByteArray decryptBlock(const QByteArray &block, const QByteArray &key)
{
    QByteArray input = block;
    QByteArray output(16, '\0');
    AES128_ECB_decrypt(reinterpret_cast<uchar *>(input.data()),
                       reinterpret_cast<const uchar *>(key.constData()),
                       reinterpret_cast<uchar *>(output.data()));
    return output;
}

} // namespace

class tst_Encryptor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blockCipherMatchesPublishedVectors_data();
    void blockCipherMatchesPublishedVectors();
    void cipherTextIsZeroPaddedBlocks_data();
    void cipherTextIsZeroPaddedBlocks();
    void decryptStopsAtZeroBytes_data();
    void decryptStopsAtZeroBytes();
    void passesThroughWhileNotInitialised();
    void keyComesFromTheKeyFile_data();
    void keyComesFromTheKeyFile();
    void concurrentUseMatchesSequential();
    void everyThreadFollowsANewKey();
};

void tst_Encryptor::blockCipherMatchesPublishedVectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("fips-197-c1") << kTestKey
                                 << QByteArray::fromHex("00112233445566778899aabbccddeeff")
                                 << QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
    QTest::newRow("sp800-38a-ecb") << QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c")
                                   << QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a")
                                   << QByteArray::fromHex("3ad77bb40d7a3660a89ecaf32466ef97");
}

void tst_Encryptor::blockCipherMatchesPublishedVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    QCOMPARE(encryptBlock(plain, key), cipher);
    QCOMPARE(decryptBlock(cipher, key), plain);
}

void tst_Encryptor::cipherTextIsZeroPaddedBlocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cipherBytes");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("15-bytes") << QString(15, 'a') << 16;
    QTest::newRow("16-bytes") << QString(16, 'a') << 16;
    QTest::newRow("17-bytes") << QString(17, 'a') << 32;
    QTest::newRow("utf8-15-bytes") << QString::fromUtf8("课堂日志文") << 16;
    QTest::newRow("utf8-18-bytes") << QString::fromUtf8("课堂日志文件") << 32;
}

void tst_Encryptor::cipherTextIsZeroPaddedBlocks()
{
    QFETCH(QString, text);
    QFETCH(int, cipherBytes);
    Encryptor encryptor;
    encryptor.setKey(kTestKey);
    QVERIFY(encryptor.init());

    const QByteArray cipher = encryptor.aesEncryptQString(text);
    QCOMPARE(cipher.size(), cipherBytes);
    QByteArray padded = text.toUtf8();
    padded.append(cipherBytes - padded.size(), '\0');
    for (int block = 0; block < cipherBytes; block += 16)
        QCOMPARE(cipher.mid(block, 16), encryptBlock(padded.mid(block, 16), kTestKey));
    QCOMPARE(encryptor.aesDecryptByteArray(cipher), text);
}

void tst_Encryptor::decryptStopsAtZeroBytes_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<int>("extraBytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trailing-zeros-lost") << QByteArray("ab\0\0", 4) << 0 << "ab";
    QTest::newRow("inner-zero-cuts") << QByteArray("ab\0cd", 5) << 0 << "ab";
    QTest::newRow("20-bytes-one-block")
            << QByteArray("0123456789abcdef") << 4 << "0123456789abcdef";
}

void tst_Encryptor::decryptStopsAtZeroBytes()
{
    QFETCH(QByteArray, plain);
    QFETCH(int, extraBytes);
    QFETCH(QString, expected);
    Encryptor encryptor;
    encryptor.setKey(kTestKey);
    QVERIFY(encryptor.init());

    const QByteArray cipher
            = encryptor.aesEncryptQString(QString::fromUtf8(plain)) + QByteArray(extraBytes, 'x');
    QCOMPARE(encryptor.aesDecryptByteArray(cipher), expected);
}

void tst_Encryptor::passesThroughWhileNotInitialised()
{
    Encryptor encryptor;
    encryptor.setKey(kTestKey);
    QCOMPARE(encryptor.aesEncryptQString("abc"), QByteArray("abc"));
    QCOMPARE(encryptor.aesDecryptByteArray("abc"), QString("abc"));

    QVERIFY(encryptor.init());
    QCOMPARE(encryptor.aesEncryptQString("abc").size(), 16);
    encryptor.uninit();
    QVERIFY(!encryptor.isInitialised());
    QCOMPARE(encryptor.aesEncryptQString("abc"), QByteArray("abc"));
    QCOMPARE(encryptor.aesDecryptByteArray(QByteArray("abc\0def", 7)), QString("abc"));
}

void tst_Encryptor::keyComesFromTheKeyFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("valid");
    QTest::newRow("hex-line") << QByteArray("000102030405060708090a0b0c0d0e0f\n") << true;
    QTest::newRow("upper-case") << QByteArray("000102030405060708090A0B0C0D0E0F") << true;
    QTest::newRow("31-digits") << QByteArray("000102030405060708090a0b0c0d0e0") << false;
    QTest::newRow("33-digits") << QByteArray("000102030405060708090a0b0c0d0e0f0") << false;
    QTest::newRow("not-hex") << QByteArray("000102030405060708090a0b0c0d0e0g") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_Encryptor::keyComesFromTheKeyFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, valid);
    TestEnvironment::writeResource("cipher.key", content);
    QCOMPARE(Encryptor::defaultKeyFilePath(), TestEnvironment::resourcesDir() + "/cipher.key");

    Encryptor encryptor;
    QCOMPARE(encryptor.init(), valid);
    QCOMPARE(encryptor.isInitialised(), valid);
    if (valid) {
        Encryptor reference;
        reference.setKey(kTestKey);
        reference.init();
        QCOMPARE(encryptor.aesEncryptQString("line"), reference.aesEncryptQString("line"));
    } else {
        QCOMPARE(encryptor.aesEncryptQString("line"), QByteArray("line"));
    }
}

void tst_Encryptor::concurrentUseMatchesSequential()
{
    Encryptor encryptor;
    encryptor.setKey(kTestKey);
    QVERIFY(encryptor.init());
    QStringList texts;
    for (int i = 0; i < 4000; ++i)
        texts << QString("line %1 ").arg(i).repeated(1 + i % 7);
    QVector<QByteArray> sequential;
    for (const QString &text : qAsConst(texts))
        sequential << encryptor.aesEncryptQString(text);

    // Eight threads take every eighth text each, encrypting and decrypting.
    const int threadCount = 8;
    QVector<QByteArray> parallel(texts.size());
    std::vector<std::thread> threads;
    for (int first = 0; first < threadCount; ++first) {
        threads.emplace_back([&, first] {
            for (int i = first; i < texts.size(); i += threadCount) {
                const QByteArray cipher = encryptor.aesEncryptQString(texts.at(i));
                if (encryptor.aesDecryptByteArray(cipher) == texts.at(i))
                    parallel[i] = cipher;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(parallel, sequential);
}

// Each thread keeps a cipher set up for the key it last saw: a new key, or
// another instance's, must reach threads that encrypted before.
void tst_Encryptor::everyThreadFollowsANewKey()
{
    const QByteArray otherKey = QByteArray::fromHex("8d2c4f0e9a6b13577c1e2d3f4a5b6c7d");
    const QByteArray block("sixteen bytes ok");
    Encryptor first;
    first.setKey(kTestKey);
    QVERIFY(first.init());
    Encryptor second;
    second.setKey(otherKey);
    QVERIFY(second.init());

    QVector<QByteArray> seen;
    std::thread([&] {
        seen << first.aesEncryptQString(block) << second.aesEncryptQString(block);
        first.setKey(otherKey);
        seen << first.aesEncryptQString(block);
    }).join();
    QCOMPARE(seen.value(0), encryptBlock(block, kTestKey));
    QCOMPARE(seen.value(1), encryptBlock(block, otherKey));
    QCOMPARE(seen.value(2), encryptBlock(block, otherKey));
    // The test thread had no cipher of its own yet.
    QCOMPARE(first.aesEncryptQString(block), encryptBlock(block, otherKey));
}

QTEST_GUILESS_MAIN(tst_Encryptor)
#include "tst_encryptor.moc"
