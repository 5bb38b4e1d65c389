#include "utils/credentialmask.h"

#include <QtTest>

class tst_CredentialMask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mask_data();
    void mask();
};

void tst_CredentialMask::mask_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sign-key") << R"({"a":"1","streamSdkSignKey":"S"})"
                              << R"({"a":"1","streamSdkSignKey":"***"})";
    QTest::newRow("lower-case-sig") << R"({"zegorecordsignkey":"k","appSignature":"s"})"
                                    << R"({"zegorecordsignkey":"***","appSignature":"***"})";
    QTest::newRow("layout-kept") << "{\n  \"o\": {\"token\" : 123},\n  \"x\": true\n}"
                                 << "{\n  \"o\": {\"token\" : \"***\"},\n  \"x\": true\n}";
    QTest::newRow("escaped-quote") << R"({"password":"p\"q","next":"v"})"
                                   << R"({"password":"***","next":"v"})";
    QTest::newRow("secret-and-usersig") << R"({"accessKeySecret":"s","trtcUserSig":"u"})"
                                        << R"({"accessKeySecret":"***","trtcUserSig":"***"})";
    QTest::newRow("command") << R"({"command":"c","commandUrl":"u"})"
                             << R"({"command":"***","commandUrl":"u"})";
    QTest::newRow("value-looks-like-key") << R"({"a":"token","b":"x"})"
                                          << R"({"a":"token","b":"x"})";
    QTest::newRow("not-json") << "token=abc"
                              << "token=abc";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_CredentialMask::mask()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(maskCredentialValues(text), expected);
}

QTEST_MAIN(tst_CredentialMask)
#include "tst_credentialmask.moc"
