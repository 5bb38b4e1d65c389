#pragma once

#include "model/channelmsgdefine/immessagebase.h"

#include <QList>
#include <QString>

// The envelope of api "authorizeCoursware", version "1.0", with at most one
// of the commands below. It carries no ordering header.
class AuthorizeMessage : public ImMessageBase
{
public:
    AuthorizeMessage();
    // Attaches the command "cmd" names (case-sensitive); any other name is
    // logged and leaves the message without one.
    void fromJsonStr(const QString &text);
};

// "change": the first id of the list holds the courseware right from now on;
// an empty id, or an empty list, leaves it to nobody.
class AuthorizeCourswareChangeCmd : public ImMessageCmdBase
{
public:
    AuthorizeCourswareChangeCmd();
    void addToJsonObj(QJsonObject *object) const override;
    // Every element of "studentidlist" as text, in order.
    void fromJsonObject(const QJsonObject &command) override;

    QList<QString> studentIdList;

protected:
    explicit AuthorizeCourswareChangeCmd(const QString &name, int ack);
};

// "changeack": a student's answer to a change, with its own id, or with an
// empty list when the change's list was empty.
class AuthorizeCourswareChangeAckCmd : public AuthorizeCourswareChangeCmd
{
public:
    AuthorizeCourswareChangeAckCmd();
};
