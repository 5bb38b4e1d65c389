#include "testenvironment.h"
#include "uisupport.h"
#include "view/common/uisettings.h"

#include <QtTest>

class tst_UISettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shippedTablesPairUp_data();
    void shippedTablesPairUp();
    void getString_data();
    void getString();
    void setLanguage_data();
    void setLanguage();
    void textOrKey();
    void laterLoadsOverlay();
    void badFilesKeepTheTable_data();
    void badFilesKeepTheTable();
    void dimensions_data();
    void dimensions();
    void backgrounds();
    void htmlPages();

private:
    static QJsonObject readObject(const QString &path);
};

QJsonObject tst_UISettings::readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

void tst_UISettings::initTestCase()
{
    loadShippedUiTables(QStringLiteral("ch"));
}

void tst_UISettings::shippedTablesPairUp_data()
{
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    QTest::newRow("common") << "string-ch.json"
                            << "string-en.json";
    QTest::newRow("product") << "mutable-string-ch.json"
                             << "mutable-string-en.json";
}

// A key in one language only would show an empty text to the other language's
// users.
void tst_UISettings::shippedTablesPairUp()
{
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    const QJsonObject ch = readObject(":/json/scripts/" + chinese);
    const QJsonObject en = readObject(":/json/scripts/" + english);
    QVERIFY(!ch.isEmpty());
    QCOMPARE(ch.keys(), en.keys());
    // The tail of a sentence that English words differently, empty there.
    const QStringList emptyInEnglish{QStringLiteral("setup_video_beauty_tips_part2")};
    for (const QString &key : ch.keys()) {
        QVERIFY2(!ch.value(key).toString().isEmpty(), qPrintable(key));
        QVERIFY2(!en.value(key).toString().isEmpty() || emptyInEnglish.contains(key),
                 qPrintable(key));
    }
}

void tst_UISettings::getString_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("current language") << "reconnecting"
                                      << ""
                                      << "网络异常，重连中...";
    QTest::newRow("chinese") << "waitingconnect"
                             << "ch"
                             << "正在为您准备教室，请稍候...";
    QTest::newRow("english") << "waitingconnect"
                             << "en"
                             << "Preparing classroom, please wait.";
    QTest::newRow("other language is english") << "ok"
                                               << "fr"
                                               << "Ok";
    QTest::newRow("product text") << "maintitle"
                                  << "en"
                                  << "Nimbo";
    QTest::newRow("placeholder kept") << "authMaxNumberTipSingle"
                                      << "ch"
                                      << "授权学生人数多于%1人时，不可继续授权。";
    QTest::newRow("full-width comma kept") << "docrecoverfailed"
                                           << "en"
                                           << "Courseware recovery failed，please reopen!";
    // The smart pen's toasts fill the pen's name into %1.
    QTest::newRow("pen connected en") << "smartpenConnected"
                                      << "en"
                                      << "Smart pen %1 connected";
    QTest::newRow("pen connected ch") << "smartpenConnected"
                                      << "ch"
                                      << "智能笔%1已连接";
    QTest::newRow("pen failed en") << "smartpenConnectFailed"
                                   << "en"
                                   << "The smart pen failed to connect, please try again";
    QTest::newRow("pen failed ch") << "smartpenConnectFailed"
                                   << "ch"
                                   << "智能笔连接失败，请重试";
    QTest::newRow("pen disconnected en") << "smartpenDisconnected"
                                         << "en"
                                         << "Smart pen %1 disconnected";
    QTest::newRow("pen disconnected ch") << "smartpenDisconnected"
                                         << "ch"
                                         << "智能笔%1已断开";
    QTest::newRow("missing key") << "noSuchKey"
                                 << ""
                                 << "";
    QTest::newRow("empty key") << ""
                               << "en"
                               << "";
    QTest::newRow("left out on purpose") << "streamServiceItem"
                                         << "en"
                                         << "";
}

void tst_UISettings::getString()
{
    QFETCH(QString, key);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    QCOMPARE(UISettings::soleInstance()->getString(key, language), expected);
}

void tst_UISettings::setLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("okText");
    QTest::newRow("en") << "en"
                        << "en"
                        << "Ok";
    QTest::newRow("ch") << "ch"
                        << "ch"
                        << "确定";
    QTest::newRow("anything else is chinese") << "de"
                                              << "ch"
                                              << "确定";
}

void tst_UISettings::setLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, current);
    QFETCH(QString, okText);
    UISettings *settings = UISettings::soleInstance();
    settings->setLanguage(language);
    QCOMPARE(settings->language(), current);
    QCOMPARE(settings->getString("ok"), okText);
    settings->setLanguage("ch");
}

void tst_UISettings::textOrKey()
{
    UISettings *settings = UISettings::soleInstance();
    QCOMPARE(settings->textOrKey("reconnecting"), QString("网络异常，重连中..."));
    QCOMPARE(settings->textOrKey("a ready text"), QString("a ready text"));
    QVERIFY(settings->hasString("reconnecting"));
    QVERIFY(!settings->hasString("a ready text"));
}

void tst_UISettings::laterLoadsOverlay()
{
    UISettings settings;
    const QString base = TestEnvironment::writeFile(TestEnvironment::root() + "/overlay/base.json",
                                                    R"({"a": "base a", "b": "base b"})");
    const QString product = TestEnvironment::writeFile(
            TestEnvironment::root() + "/overlay/product.json", R"({"b": "product b", "c": 7})");
    QVERIFY(settings.loadStrings(base, "en"));
    QVERIFY(settings.loadStrings(product, "en"));
    QCOMPARE(settings.getString("a", "en"), QString("base a"));
    QCOMPARE(settings.getString("b", "en"), QString("product b"));
    QCOMPARE(settings.getString("c", "en"), QString("7"));
    QCOMPARE(settings.getString("a", "ch"), QString());
}

void tst_UISettings::badFilesKeepTheTable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("not json") << QByteArray("{\"a\": ") << true;
    QTest::newRow("json array") << QByteArray("[\"a\"]") << true;
    QTest::newRow("empty file") << QByteArray() << true;
}

void tst_UISettings::badFilesKeepTheTable()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    UISettings settings;
    const QString good = TestEnvironment::writeFile(TestEnvironment::root() + "/bad/good.json",
                                                    R"({"kept": "yes"})");
    QString bad = TestEnvironment::root() + "/bad/" + QTest::currentDataTag() + ".json";
    if (exists)
        TestEnvironment::writeFile(bad, content);
    QVERIFY(settings.loadStrings(good, "ch"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("UISettings: .*"));
    QVERIFY(!settings.loadStrings(bad, "ch"));
    QCOMPARE(settings.getString("kept", "ch"), QString("yes"));
}

void tst_UISettings::dimensions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("number") << "number" << 320;
    QTest::newRow("number as text") << "text" << 12;
    QTest::newRow("not a number gives the default") << "word" << -1;
    QTest::newRow("absent gives the default") << "absent" << -1;
}

void tst_UISettings::dimensions()
{
    QFETCH(QString, key);
    QFETCH(int, expected);
    UISettings settings;
    const QString path
            = TestEnvironment::writeFile(TestEnvironment::root() + "/dimen.json",
                                         R"({"number": 320, "text": "12", "word": "wide"})");
    QVERIFY(settings.loadDimensionSettings(path));
    QCOMPARE(settings.getDimension(key, -1), expected);
}

void tst_UISettings::backgrounds()
{
    UISettings *settings = UISettings::soleInstance();
    QCOMPARE(settings->getBackground("imFrame"), QString("background-color: #3B3F52;"));
    QCOMPARE(settings->getBackground("noSuchBackground"), QString());
    QCOMPARE(settings->getDimension("fsExploreFrameWidth", 0), 320);
}

void tst_UISettings::htmlPages()
{
    QCOMPARE(UISettings::getHtmlPage("sample"), QString("<p>sample page {$TEXT$}</p>\n"));
    QTest::ignoreMessage(QtWarningMsg, "UISettings: no built-in page \"noSuchPage\"");
    QCOMPARE(UISettings::getHtmlPage("noSuchPage"), QString());
}

QTEST_MAIN(tst_UISettings)
#include "tst_uisettings.moc"
