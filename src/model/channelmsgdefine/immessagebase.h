#pragma once

#include "model/registeredanswer.h"

#include <QString>

#include <functional>
#include <memory>

class JsonStrBuilder;
class QJsonObject;
class QJsonValue;

/*
 * Where an in-class message's ordering header (ByPassMsgBase) takes its
 * numbers from. The channel's bypass agent, which sits above the messages and
 * checks the numbers on receipt, gives them: its unit registers the answer.
 * GUI thread.
 */
class ByPassSendOrder : public RegisteredAnswer<ByPassSendOrder>
{
public:
    virtual ~ByPassSendOrder() = default;
    // The next send index of groupKey.
    virtual int getSendMsgIndex(const QString &groupKey) = 0;
    // A new unique message id; empty without a current user.
    virtual QString getUUId() = 0;
};

/*
 * The ordering header of an in-class message: it lets a receiver drop the
 * second copy of a message that came over both the message channel and the
 * stream engine, and drop stale ones (ChannelWithBypassAgent).
 */
class ByPassMsgBase
{
public:
    // Fills the header of an outgoing message with the next index of
    // groupKey and a new unique id; an empty receiver addresses everybody
    // ("all"). Leaves the message unchanged without a current user, without
    // a message, without a group key or without the agent's numbers.
    static void fillByPassInfo(ByPassMsgBase *message, const QString &groupKey, QString receiver);

    // Reads the five header keys from the top level of text.
    void fromJsonStr(const QString &text);
    // Adds the five header keys, whatever their values.
    void toJsonStr(JsonStrBuilder &builder) const;

    // True when every text of the header is set, so that it is written.
    bool isHeaderComplete() const;

    int msgIndex = 0;
    QString msgUuid;
    QString msgGroupKey;
    QString msgReceiver;
    QString msgSender;
};

/*
 * The command object of an envelope. Feature commands derive from it, call
 * the base first in both overrides and add their own keys.
 */
class ImMessageCmdBase
{
public:
    virtual ~ImMessageCmdBase() = default;
    virtual void addToJsonObj(QJsonObject *object) const;
    // Reads the command from its text (parsed once for the envelope's
    // reader and this one, see ns_json::objectOfText).
    void fromJsonStr(const QString &text);
    // Feature commands read their own keys here. The base keeps "cmd" and
    // "needAck" as they were when there is nothing to read (an empty text,
    // or one that is not an object).
    virtual void fromJsonObject(const QJsonObject &command);

    QString cmd;
    int needAck = 0;
};

/*
 * The envelope of a structured in-class message: "api", "actorId",
 * "version", the optional ordering header and at most one command, which the
 * envelope owns. Feature messages derive from it and set api and version in
 * their constructor. A plain value of one function on one thread.
 */
class ImMessageBase : public ByPassMsgBase
{
public:
    // The actor is the current user, when one is set.
    ImMessageBase();
    virtual ~ImMessageBase();
    ImMessageBase(const ImMessageBase &) = delete;
    ImMessageBase &operator=(const ImMessageBase &) = delete;

    // Compact JSON, keys sorted; the header only when complete, "command"
    // only when one is attached.
    QString toJsonStr() const;
    // Reads api, actorId and version (empty when absent). When text has a
    // "command", stores it as JSON text in commandText and its "cmd" in cmd;
    // otherwise leaves both as they were. The header is not read here.
    void parseBaseFromJsonStr(const QString &text, QString &cmd, QString &commandText);
    // As above, with the command's value itself; false when text is empty
    // or has no "command".
    bool parseBase(const QString &text, QString &cmd, QJsonValue *command);
    // Reads the envelope as above, then attaches the command commandFor makes
    // for its "cmd", read from the command's text; none when it makes none.
    void parseWithCommand(const QString &text,
                          const std::function<ImMessageCmdBase *(const QString &cmd)> &commandFor);

    QString getApiName() const { return api; }
    // Takes ownership; a command attached before is deleted.
    void addCommand(ImMessageCmdBase *command);
    ImMessageCmdBase *command() const { return m_command.get(); }

    QString api;
    QString actorId;
    QString version;

private:
    std::unique_ptr<ImMessageCmdBase> m_command;
};
