#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "utils/utility.h"
#include "view/chatviews/channelconfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

const QString kServer = QStringLiteral("http://127.0.0.1:9/");

// The value at a path of the text's JSON ("user.token"); undefined when absent.
QJsonValue valueAt(const QString &json, const QString &path)
{
    QJsonValue value = QJsonDocument::fromJson(json.toUtf8()).object();
    for (const QString &key : path.split(QLatin1Char('.')))
        value = value.toObject().value(key);
    return value;
}

} // namespace

/*
 * The texts the chat page logs in with, from the user, the class and the
 * context's settings.
 */
class tst_ChannelConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void configText_data();
    void configText();
    void roomText_data();
    void roomText();
    void noUserOrClassOrServer();

private:
    void enterClass(const QJsonObject &classJson);

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
};

void tst_ChannelConfig::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_user = std::make_unique<User>(QStringLiteral("u7"),
                                    QStringLiteral("Ada"),
                                    QString(),
                                    QStringLiteral("student"),
                                    QStringLiteral("tok-1"),
                                    QStringLiteral("https://pics.test/a.png"),
                                    QString());
    m_context->currentUser = m_user.get();
}

void tst_ChannelConfig::cleanup()
{
    m_context.reset();
    m_user.reset();
}

void tst_ChannelConfig::enterClass(const QJsonObject &classJson)
{
    m_context->currentClass = new ClassEntry(
            QString::fromUtf8(QJsonDocument(classJson).toJson(QJsonDocument::Compact)));
}

void tst_ChannelConfig::configText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("avatar");
    QTest::addColumn<QJsonObject>("classJson");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("expected"); // path -> value; null: absent

    const QString avatar = QStringLiteral("https://pics.test/a.png");
    const QJsonObject plainClass{{"id", "c1"}};
    const QVariant absent;
    QTest::newRow("plain name") << "Ada Lovelace" << avatar << plainClass << QVariantMap()
                                << QVariantMap{{"user.username", "Ada%20Lovelace"},
                                               {"user.avatar", encodeUrl(avatar)},
                                               {"user.token", "Bearer tok-1"},
                                               {"user.code", absent},
                                               {"user.userid", "u7"},
                                               {"user.role", "student"},
                                               {"encodetype", absent},
                                               {"language", 0},
                                               {"logmode", 0},
                                               {"channeltype", "2"},
                                               {"clientType", "win"},
                                               {"address", kServer},
                                               {"groupId", absent},
                                               {"groupName", absent}};
    QTest::newRow("comma in the name")
            << "Lovelace, Ada" << avatar << plainClass << QVariantMap()
            << QVariantMap{{"user.username",
                            QString::fromLatin1(QByteArray("Lovelace, Ada").toBase64())},
                           {"user.avatar", QString::fromLatin1(avatar.toUtf8().toBase64())},
                           {"encodetype", "base64"}};
    QTest::newRow("quote in the name") << "O'Neil" << avatar << plainClass << QVariantMap()
                                       << QVariantMap{{"encodetype", "base64"}};
    QTest::newRow("parenthesis in the avatar")
            << "Ada"
            << "https://pics.test/(1).png" << plainClass << QVariantMap()
            << QVariantMap{{"user.username", QString::fromLatin1(QByteArray("Ada").toBase64())},
                           {"encodetype", "base64"}};
    QTest::newRow("line feed, tab and backslash cleaned")
            << "a\nb\\c\td" << avatar << plainClass << QVariantMap()
            << QVariantMap{{"user.username", encodeUrl(QStringLiteral("a     b\\\\cd"))}};
    QTest::newRow("institution 5: bare token")
            << "Ada" << avatar << QJsonObject{{"id", "c1"}, {"institutionId", 5}} << QVariantMap()
            << QVariantMap{{"user.token", "tok-1"}};
    QTest::newRow("lesson type 4: the class's code, no token")
            << "Ada" << avatar << QJsonObject{{"id", "c1"}, {"lessonType", 4}, {"command", "cmd-9"}}
            << QVariantMap() << QVariantMap{{"user.code", "cmd-9"}, {"user.token", absent}};
    QTest::newRow("English, log mode 2, group")
            << "Ada" << avatar << plainClass
            << QVariantMap{{"language", "en"}, {"imtestmode", "2"}, {"group", "g1"}}
            << QVariantMap{
                       {"language", 1}, {"logmode", 2}, {"groupId", "g1"}, {"groupName", "G g1"}};
    QTest::newRow("log mode no number")
            << "Ada" << avatar << plainClass << QVariantMap{{"imtestmode", "two"}}
            << QVariantMap{{"logmode", 0}};
}

void tst_ChannelConfig::configText()
{
    QFETCH(QString, name);
    QFETCH(QString, avatar);
    QFETCH(QJsonObject, classJson);
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, expected);

    m_user->name = name;
    m_user->avatar = avatar;
    enterClass(classJson);
    if (parameters.contains("language"))
        m_context->setParameter("language", parameters.value("language").toString());
    if (parameters.contains("imtestmode"))
        m_context->setParameter("imtestmode", parameters.value("imtestmode").toString());
    if (parameters.contains("group")) {
        m_context->groupId = parameters.value("group").toString();
        m_context->groupName = "G " + m_context->groupId;
    }

    const QString text = ChannelConfig().getConfigStr(QStringLiteral("2"), kServer);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QJsonValue value = valueAt(text, it.key());
        if (it.value().isNull())
            QVERIFY2(value.isUndefined(), qPrintable(it.key()));
        else
            QCOMPARE(value.toVariant(), it.value());
    }
}

void tst_ChannelConfig::roomText_data()
{
    QTest::addColumn<QJsonObject>("classJson");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("ongoing, no group") << QJsonObject{{"id", "c1"}, {"status", 1}} << QString()
                                       << QVariantMap{{"roomid", "c1"},
                                                      {"groupId", ""},
                                                      {"groupName", ""},
                                                      {"playmode", 1},
                                                      {"classmode", 4},
                                                      {"institutionid", "0"}};
    QTest::newRow("finished, institution 5, group")
            << QJsonObject{{"id", "c1"}, {"status", 3}, {"institutionId", 5}} << "g2"
            << QVariantMap{{"roomid", "c1_5"},
                           {"groupId", "g2"},
                           {"playmode", 2},
                           {"institutionid", "5"}};
}

void tst_ChannelConfig::roomText()
{
    QFETCH(QJsonObject, classJson);
    QFETCH(QString, group);
    QFETCH(QVariantMap, expected);

    enterClass(classJson);
    m_context->appMode = 4;
    m_context->groupId = group;
    m_context->groupName = group;
    const QString text = ChannelConfig().getRoomInfoStr();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(valueAt(text, it.key()).toVariant(), it.value());
}

void tst_ChannelConfig::noUserOrClassOrServer()
{
    ChannelConfig config;
    QCOMPARE(config.getConfigStr("2", kServer), QStringLiteral("NULL"));
    QCOMPARE(config.getRoomInfoStr(), QString());
    enterClass({{"id", "c1"}});
    // No server given and none configured.
    QCOMPARE(config.getConfigStr("2", QString()), QString());
    m_context->setParameter("imserverUrl", "http://127.0.0.1:8");
    QCOMPARE(valueAt(config.getConfigStr("2", QString()), "address").toString(),
             QStringLiteral("http://127.0.0.1:8/"));
    m_context->currentUser = nullptr;
    QCOMPARE(config.getConfigStr("2", kServer), QStringLiteral("NULL"));
}

QTEST_GUILESS_MAIN(tst_ChannelConfig)
#include "tst_channelconfig.moc"
