#pragma once

#include <QString>

/*
 * Builds the enter text that logs the current user in to the current class's
 * channel room: a compact JSON object with keys in ascending order. It carries
 * the user's token or the class's code, so only getEnterStrForLog() may reach
 * a log line.
 */
class ChannelEnterpara
{
public:
    // Empty without a current user, a current class or an address.
    QString getEnterStr(const QString &address) const;
    // The same text with the values of "token" and "code" masked.
    QString getEnterStrForLog(const QString &address) const;

    // "student" gives "2", "assistant" "3", anything else "1".
    static QString translateRoleType(const QString &role);
    // The room's "classmode" for the context's app mode.
    static int translateClassType(int appMode);

private:
    enum class Credential { Included, Masked };
    QString build(const QString &address, Credential credential) const;
};
