#include "mutemessages.h"

#include "utils/json.h"

namespace {

void addIdentity(JsonStrBuilder &builder,
                 const QString &api,
                 const QString &actorId,
                 const QString &version,
                 int muted)
{
    builder.addStrNode(QStringLiteral("api"), api);
    builder.addStrNode(QStringLiteral("actorId"), actorId);
    builder.addStrNode(QStringLiteral("version"), version);
    builder.addIntNode(QStringLiteral("muted"), muted);
}

} // namespace

QString MuteAudioMsg::toJsonStr() const
{
    JsonStrBuilder builder;
    addIdentity(builder, api, actorId, version, muted);
    builder.addIntNode(QStringLiteral("forAll"), forAll);
    ByPassMsgBase::toJsonStr(builder);
    return builder.toString();
}

QString MuteVideoMsg::toJsonStr() const
{
    JsonStrBuilder builder;
    addIdentity(builder, api, actorId, version, muted);
    ByPassMsgBase::toJsonStr(builder);
    return builder.toString();
}
