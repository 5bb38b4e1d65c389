#include "user.h"

#include "utils/json.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUser, "classdesk.model")

User::User(const QString &json)
{
    Json reader(json);
    type = reader.getString(QStringLiteral("type"));
    id = reader.getString(QStringLiteral("id"));
    name = reader.getString(QStringLiteral("name"));
    password = reader.getString(QStringLiteral("password"));
    token = reader.getString(QStringLiteral("token"));
    avatar = reader.getString(QStringLiteral("avatar"));
    mobile = reader.getString(QStringLiteral("mobile"));
    clientType = reader.getString(QStringLiteral("clientType"));
    l_email = reader.getString(QStringLiteral("l_email"));
    version = reader.getInt(QStringLiteral("version"), 0);

    qCDebug(lcUser) << "id:" << id;
    qCDebug(lcUser) << "type:" << type;
    qCDebug(lcUser) << "name:" << name;
    qCDebug(lcUser) << "avatar:" << avatar;
    qCDebug(lcUser) << "mobile:" << mobile;
    qCDebug(lcUser) << "clientType:" << clientType;
}

User::User(const QString &id,
           const QString &name,
           const QString &password,
           const QString &type,
           const QString &token,
           const QString &avatar,
           const QString &mobile)
    : id(id)
    , name(name)
    , password(password)
    , type(type)
    , token(token)
    , avatar(avatar)
    , mobile(mobile)
{}

User::User(const QString &id, const QString &name, const QString &avatar, const QString &mobile)
    : id(id)
    , name(name)
    , type(QStringLiteral("student"))
    , avatar(avatar)
    , mobile(mobile)
{}

QString User::toJsonStr() const
{
    JsonStrBuilder builder;
    builder.addStrNode(QStringLiteral("type"), type);
    builder.addStrNode(QStringLiteral("id"), id);
    builder.addStrNode(QStringLiteral("name"), name);
    builder.addStrNode(QStringLiteral("password"), password);
    builder.addStrNode(QStringLiteral("token"), token);
    builder.addStrNode(QStringLiteral("avatar"), avatar);
    builder.addStrNode(QStringLiteral("mobile"), mobile);
    builder.addStrNode(QStringLiteral("clientType"), clientType);
    builder.addIntNode(QStringLiteral("version"), version);
    return builder.toString();
}

bool User::isValid() const
{
    static const QStringList roles = {"parent", "student", "teacher", "assistant"};
    return !id.isEmpty() && roles.contains(type);
}

bool User::isTeacher() const
{
    return type == QLatin1String("teacher");
}

bool User::isStudent() const
{
    return type == QLatin1String("student");
}

bool User::isAssistant() const
{
    return type == QLatin1String("assistant");
}
