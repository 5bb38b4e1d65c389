#pragma once

#include <QString>

/*
 * Who a session command speaks for: the context's current user and class.
 * Each text is escaped for a quoted place of a command template, and empty
 * when there is no such user or class.
 */
struct CommandIdentity
{
    QString userId;
    QString userName;
    QString userType;
    QString classId;

    static CommandIdentity current();
};
