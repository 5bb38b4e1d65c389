#include "utils/credentialmask.h"

#include <QtTest>

class tst_CredentialMask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mask_data();
    void mask();
    void brokenTexts_data();
    void brokenTexts();
    void queryValues();
    void textValues_data();
    void textValues();
    void textValuesAtEveryPlace();
    void foreignLogMessages_data();
    void foreignLogMessages();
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
    // Bytes glued to the front of the key by a broken record.
    QTest::newRow("command-behind-other-bytes")
            << QString::fromUtf8("{\"\xef\xbf\xbd-command\":\"c\"}")
            << QString::fromUtf8("{\"\xef\xbf\xbd-command\":\"***\"}");
    QTest::newRow("value-looks-like-key") << R"({"a":"token","b":"x"})"
                                          << R"({"a":"token","b":"x"})";
    QTest::newRow("object-value-whole") << R"({"command":{"room":"r","n":[1]},"x":1})"
                                        << R"({"command":"***","x":1})";
    QTest::newRow("array-value-whole") << R"({"tokens":["a","b"],"n":2})"
                                       << R"({"tokens":"***","n":2})";
    QTest::newRow("array-of-objects") << R"([{"password":"p"},{"a":null}])"
                                      << R"([{"password":"***"},{"a":null}])";
    QTest::newRow("escaped-key") << R"({"\u0074oken":"t","\"":"q"})"
                                 << R"({"\u0074oken":"***","\"":"q"})";
    QTest::newRow("number-value") << R"({"token":-1.5e3})"
                                  << R"({"token":"***"})";
    QTest::newRow("scalar") << "12"
                            << "12";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_CredentialMask::mask()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(maskCredentialValues(text), expected);
}

// Texts that are not JSON: only a text cut short is masked, every other shape
// is shown by its length, since a lost quote would let a value pass as a key.
void tst_CredentialMask::brokenTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cut-in-value") << R"({"id":"42","token":"tok-s)"
                                  << R"({"id":"42","token":"***")";
    QTest::newRow("cut-after-escape") << R"({"password":"p\)"
                                      << R"({"password":"***")";
    QTest::newRow("cut-in-object-value") << R"({"command":{"room":"r1","k":"v)"
                                         << R"({"command":"***")";
    QTest::newRow("cut-after-colon") << R"({"id":"42","token":)"
                                     << R"({"id":"42","token":)";
    // A key or plain value cut short may hold glued "name=value" pairs.
    QTest::newRow("cut-in-key") << R"({"id":"42","tok)"
                                << "(15 characters, not shown)";
    QTest::newRow("cut-in-glued-key") << R"({"id":"c-7","comsign=sig-0c55aa)"
                                      << "(31 characters, not shown)";
    QTest::newRow("cut-in-plain-value") << R"({"id":"c-7","scenario":"s&sign=sig-0c55aa)"
                                        << "(41 characters, not shown)";
    QTest::newRow("missing-quote") << R"({"id":"c1","category":"1vs1,"command":"cmd-secret"})"
                                   << "(51 characters, not shown)";
    QTest::newRow("missing-colon") << R"({"token" "t"})"
                                   << "(13 characters, not shown)";
    QTest::newRow("trailing-comma") << R"({"a":1,"token":"t",})"
                                    << "(20 characters, not shown)";
    QTest::newRow("trailing-text") << R"({"token":"t"} x)"
                                   << "(15 characters, not shown)";
    QTest::newRow("single-quoted") << "{'id':'1','token':'t'}"
                                   << "(22 characters, not shown)";
    QTest::newRow("percent-encoded") << "%7B%22token%22%3A%22t%22%7D"
                                     << "(27 characters, not shown)";
    QTest::newRow("binary") << QString::fromLatin1("\x01\xfftoken\x02t")
                            << "(9 characters, not shown)";
    QTest::newRow("not-json") << "token=abc"
                              << "(9 characters, not shown)";
    // Whole JSON whose key or plain value holds a record glued into it.
    QTest::newRow("pair-in-key") << R"({"a,'token':'tok-secret'":"x"})"
                                 << "(30 characters, not shown)";
    QTest::newRow("pair-in-value") << R"({"note":"x&sign=sig-0c55aa"})"
                                   << "(28 characters, not shown)";
    QTest::newRow("percent-pair-in-value") << R"({"user":"%22token%22%3A%22tok-1%22"})"
                                           << "(36 characters, not shown)";
    QTest::newRow("unbalanced") << R"({"a":[1}, "token":"t"})"
                                << "(22 characters, not shown)";
}

void tst_CredentialMask::brokenTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(maskCredentialValues(text), expected);
}

void tst_CredentialMask::queryValues()
{
    QCOMPARE(maskCredentialQueryValues("a=1&token=x&usign=y%20z&b"), "a=1&token=***&usign=***&b");
    QCOMPARE(maskCredentialQueryValues("%74oken=x&a=="), "%74oken=***&a==");
    QCOMPARE(maskCredentialQueryValues(""), "");
}

void tst_CredentialMask::textValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::newRow("address") << "https://start.test/?token=abc&uid=1"
                             << "https://start.test/?token=***&uid=1";
    QTest::newRow("address, token last") << "https://h.test/p?uid=1&userToken=a/b+c="
                                         << "https://h.test/p?uid=1&userToken=***";
    QTest::newRow("json in a script") << R"(cb({"token":"t-1","name":"Ann"}))"
                                      << R"(cb({"token":"***","name":"Ann"}))";
    QTest::newRow("script object") << "f({password: 'p w', n: 1})"
                                   << "f({password: '***', n: 1})";
    QTest::newRow("a \"sig\" name counts") << "https://h.test/?a=1&signal=2"
                                           << "https://h.test/?a=1&signal=***";
    QTest::newRow("plain") << "window.stuList.setWebConfirm(3,7,0)"
                           << "window.stuList.setWebConfirm(3,7,0)";
    QTest::newRow("capitals") << "h?PassWord=p&SECRET=s"
                              << "h?PassWord=***&SECRET=***";
    QTest::newRow("name cut short at the end") << "a=1&toke"
                                               << "a=1&toke";
    // Names across the edges of eight characters, where the text is looked
    // at eight at a time.
    QTest::newRow("names at the edges") << "abcdefgtoken=x&abcdefgSig=y&secret=z"
                                        << "abcdefgtoken=***&abcdefgSig=***&secret=***";
    // The pattern folds the long s and the Kelvin sign onto "s" and "k".
    QTest::newRow("long s") << QString::fromUtf8("\u017Fig=1") << QString::fromUtf8("\u017Fig=***");
    QTest::newRow("kelvin sign") << QString::fromUtf8("to\u212Aen=1")
                                 << QString::fromUtf8("to\u212Aen=***");
}

void tst_CredentialMask::textValues()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(maskCredentialsInText(text), masked);
}

// The text is searched several characters at a time: a name is found
// wherever it starts, in any case, and nothing else is taken for one.
void tst_CredentialMask::textValuesAtEveryPlace()
{
    const QStringList names{"sig", "Token", "PASSWORD", "secret", "command"};
    for (const QString &name : names) {
        for (int offset = 0; offset <= 17; ++offset) {
            const QString before = QString(offset, QLatin1Char('.'));
            const QString text = before + name + "=v, st=co pa se";
            QCOMPARE(maskCredentialsInText(text), before + name + "=***, st=co pa se");
        }
    }
}

void tst_CredentialMask::foreignLogMessages_data()
{
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<QString>("logged");

    const QString played = "GStreamer; Unable to play - \"https://h/v.m3u8?token=s3cret\"";
    QTest::newRow("qt-multimedia") << QByteArray("default")
                                   << "GStreamer; Unable to play - \"https://h/v.m3u8?token=***\"";
    QTest::newRow("no-category") << QByteArray()
                                 << "GStreamer; Unable to play - \"https://h/v.m3u8?token=***\"";
    // Our own lines are masked where they are written.
    QTest::newRow("ours") << QByteArray("classdesk.replayer") << played;
}

// A library's message naming an address reaches the log without its token.
void tst_CredentialMask::foreignLogMessages()
{
    QFETCH(QByteArray, category);
    QFETCH(QString, logged);
    const QString played = "GStreamer; Unable to play - \"https://h/v.m3u8?token=s3cret\"";
    QCOMPARE(maskForeignLogMessage(category.isNull() ? nullptr : category.constData(), played),
             logged);
}

QTEST_MAIN(tst_CredentialMask)
#include "tst_credentialmask.moc"
