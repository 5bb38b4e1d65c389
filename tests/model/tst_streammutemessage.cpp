#include "adapter/channelmanager/channelwithbypassagent.h"
#include "clientcontext.h"
#include "model/channelmsgdefine/streammutemessage.h"
#include "model/user.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class tst_StreamMuteMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void audioText();
    void videoText();
    void unsetRecordWritesEveryKey();
    void quotedAndNonAsciiIds();

private:
    ClientContext m_context;
    User m_user{QStringLiteral(R"({"id":"t1","type":"teacher"})")};
};

void tst_StreamMuteMessage::init()
{
    ClientContext::clientContext = &m_context;
    m_context.currentUser = &m_user;
    ChannelWithBypassAgent::instance()->resetState();
}

void tst_StreamMuteMessage::cleanup()
{
    m_context.currentUser = nullptr;
    ClientContext::clientContext = nullptr;
}

void tst_StreamMuteMessage::audioText()
{
    MuteAudioMsg message;
    message.muted = 1;
    message.forAll = 0;
    message.version = QStringLiteral("1.0");
    message.actorId = QStringLiteral("s1");
    message.api = QStringLiteral("muteAudio");
    ByPassMsgBase::fillByPassInfo(&message, message.api, QStringLiteral("s1"));

    const QString text = message.toJsonStr();
    QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object().keys(),
             (QStringList{"actorId",
                          "api",
                          "forAll",
                          "msg_group_key",
                          "msg_index",
                          "msg_receiver",
                          "msg_sender",
                          "msg_uuid",
                          "muted",
                          "version"}));
    const QString uuid = message.msgUuid;
    QVERIFY(uuid.startsWith(QLatin1String("t1_")));
    QCOMPARE(text,
             QStringLiteral(R"({"actorId":"s1","api":"muteAudio","forAll":0,)"
                            R"("msg_group_key":"muteAudio","msg_index":0,"msg_receiver":"s1",)"
                            R"("msg_sender":"t1","msg_uuid":"%1","muted":1,"version":"1.0"})")
                     .arg(uuid));
}

void tst_StreamMuteMessage::videoText()
{
    MuteVideoMsg first;
    ByPassMsgBase::fillByPassInfo(&first, QStringLiteral("muteVideo"), QStringLiteral("s1"));
    MuteVideoMsg message;
    message.api = QStringLiteral("muteVideo");
    message.actorId = QStringLiteral("s1");
    message.version = QStringLiteral("1.0");
    message.muted = 0;
    ByPassMsgBase::fillByPassInfo(&message, message.api, QStringLiteral("s1"));

    const QJsonObject object = QJsonDocument::fromJson(message.toJsonStr().toUtf8()).object();
    QCOMPARE(object.keys(),
             (QStringList{"actorId",
                          "api",
                          "msg_group_key",
                          "msg_index",
                          "msg_receiver",
                          "msg_sender",
                          "msg_uuid",
                          "muted",
                          "version"}));
    QCOMPARE(object.value("muted"), QJsonValue(0));     // an integer, not a boolean
    QCOMPARE(object.value("msg_index"), QJsonValue(1)); // the second of its key
}

void tst_StreamMuteMessage::unsetRecordWritesEveryKey()
{
    MuteVideoMsg message;
    message.api = QStringLiteral("muteVideo");
    QCOMPARE(message.toJsonStr(),
             QStringLiteral(R"({"actorId":"","api":"muteVideo","msg_group_key":"","msg_index":0,)"
                            R"("msg_receiver":"","msg_sender":"","msg_uuid":"","muted":0,)"
                            R"("version":""})"));
}

void tst_StreamMuteMessage::quotedAndNonAsciiIds()
{
    MuteAudioMsg message;
    message.actorId = QStringLiteral("a\"b\\c 学生");
    const QJsonObject object = QJsonDocument::fromJson(message.toJsonStr().toUtf8()).object();
    QCOMPARE(object.value("actorId").toString(), message.actorId);
}

QTEST_MAIN(tst_StreamMuteMessage)
#include "tst_streammutemessage.moc"
