/*
 * A second member for two-process tests of the channel library: it takes
 * one JSON command a line on standard input and writes every notification
 * as one JSON line {"cb": <name>, "args": [<texts>]} on standard output.
 *
 * Commands: {"op": "enter", "text"}, {"op": "reconnect", "address"},
 * {"op": "leave"}, {"op": "send", "type", "content", "target", "key",
 * "drop"}, {"op": "low", "type", "content", "target"}, {"op": "reward",
 * "type", "content", "target"}, {"op": "members", "start", "end"},
 * {"op": "search", "keyword"}, {"op": "status"} (answered as "status"),
 * {"op": "release"} (answered as "released"). The end of the input releases
 * the channel and ends the program.
 */
#include "messagelink.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <iostream>
#include <mutex>
#include <string>

namespace {

std::mutex outputMutex;

void emitLine(const char *name, const QStringList &args = {})
{
    const QJsonObject line{{"cb", name}, {"args", QJsonArray::fromStringList(args)}};
    std::lock_guard<std::mutex> lock(outputMutex);
    std::cout << QJsonDocument(line).toJson(QJsonDocument::Compact).constData() << std::endl;
}

QString text(const char *value)
{
    return QString::fromUtf8(value);
}

class Printer : public MsgChannelNotify, public OnlineMembersNotify
{
public:
    void onStartConnect() override { emitLine("onStartConnect"); }
    void onConnectSucess() override { emitLine("onConnectSucess"); }
    void loginResponse() override { emitLine("loginResponse"); }
    void disconnect() override { emitLine("disconnect"); }
    void sessionLost() override { emitLine("sessionLost"); }
    void loginFailed(int code) override { emitLine("loginFailed", {QString::number(code)}); }
    void onReciveStream(const char *type, const char *content) override
    {
        emitLine("onReciveStream", {text(type), text(content)});
    }
    void onReciveLowQualityMsg(const char *type, const char *message) override
    {
        emitLine("onReciveLowQualityMsg", {text(type), text(message)});
    }
    void onServerPushMessage(const char *type, const char *message) override
    {
        emitLine("onServerPushMessage", {text(type), text(message)});
    }
    void onPong(int latencyMs) override { emitLine("onPong", {QString::number(latencyMs)}); }
    void onRecvUnusualNOtify(const char *notice) override
    {
        emitLine("onRecvUnusualNOtify", {text(notice)});
    }
    void onKeyMessageSent(const char *name, const char *result) override
    {
        emitLine("onKeyMessageSent", {text(name), text(result)});
    }
    void onDisplayClassOperate(const char *operation, const char *unixTime) override
    {
        emitLine("onDisplayClassOperate", {text(operation), text(unixTime)});
    }
    void onScanQRCodeUpload(const char *notice) override
    {
        emitLine("onScanQRCodeUpload", {text(notice)});
    }
    void onRecordLog(const char *tag, const char *message) override
    {
        emitLine("onRecordLog", {text(tag), text(message)});
    }
    void onMemberChanged(int count) override
    {
        emitLine("onMemberChanged", {QString::number(count)});
    }
    void onRecvOnlineMemberData(const char *data) override
    {
        emitLine("onRecvOnlineMemberData", {text(data)});
    }
    void onRecvMemberStateChange(const char *data) override
    {
        emitLine("onRecvMemberStateChange", {text(data)});
    }
    void onRecvSearchResult(const char *data) override
    {
        emitLine("onRecvSearchResult", {text(data)});
    }
};

QByteArray utf8(const QJsonObject &command, const char *key)
{
    return command.value(key).toString().toUtf8();
}

void run(ChannelInterface *channel, const QJsonObject &command)
{
    const QString op = command.value("op").toString();
    if (op == "enter")
        channel->enterRoom(utf8(command, "text").constData());
    else if (op == "reconnect")
        channel->reconnectWithAddress(utf8(command, "address").constData());
    else if (op == "leave")
        channel->leaveRoom();
    else if (op == "send")
        channel->sendStream(utf8(command, "type").constData(),
                            utf8(command, "content").constData(),
                            utf8(command, "target").constData(),
                            command.value("key").toBool(),
                            command.value("drop").toBool());
    else if (op == "low")
        channel->sendLowQualityMessage(utf8(command, "type").constData(),
                                       utf8(command, "content").constData(),
                                       utf8(command, "target").constData());
    else if (op == "reward")
        channel->sendReward(utf8(command, "type").constData(),
                            utf8(command, "content").constData(),
                            utf8(command, "target").constData());
    else if (op == "members")
        channel->requestOnlineMemberList(command.value("start").toInt(),
                                         command.value("end").toInt());
    else if (op == "search")
        channel->searchMembers(utf8(command, "keyword").constData());
    else if (op == "status")
        emitLine("status", {QString::number(channel->checkSendStatus())});
    else
        emitLine("unknownCommand", {op});
}

} // namespace

int main()
{
    Printer printer;
    ChannelInterface *channel = createChannelInterface();
    if (!channel)
        return 1;
    channel->setNotify(&printer);
    channel->setMembersNotify(&printer);
    emitLine("ready");
    std::string line;
    while (channel && std::getline(std::cin, line)) {
        const QJsonObject command
                = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (command.value("op").toString() == "release") {
            releaseChannelInterface(channel);
            channel = nullptr;
            emitLine("released");
        } else {
            run(channel, command);
        }
    }
    releaseChannelInterface(channel);
    return 0;
}
