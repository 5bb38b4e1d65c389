#pragma once

#include "adapter/imsession/imsessiontoolbase.h"

#include <QString>

// The courseware-operation grants of api "authorizeCoursware": which student
// may operate the courseware. The board registers it with the in-class
// session; sending and applying the grants come with the class tools.
class AuthorizeImSession : public ImSessionToolBase
{
    Q_OBJECT

public:
    // userId is the current user's; the session does not use it.
    explicit AuthorizeImSession(const QString &userId, QObject *parent = nullptr)
        : ImSessionToolBase(parent)
    {
        Q_UNUSED(userId)
    }

    QString getApiName() const override { return QStringLiteral("authorizeCoursware"); }

    // Gives the courseware right to userId alone; an empty id takes it from
    // everybody. Sending comes with the class tools: nothing is sent yet.
    void authorizeCourswareChange(const QString &userId) { Q_UNUSED(userId) }
};
