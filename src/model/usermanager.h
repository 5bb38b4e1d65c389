#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

class User;

/*
 * The one registry of the people of the current class, among them the
 * logged-in user (self). It owns every User it hands out.
 */
class UserManager : public QObject
{
public:
    enum OrderType { OrderAsGiven = 0, OrderByOrderId = 1 };

    static UserManager *soleInstance;

    void intialize();
    void reset();
    User *addSelf(const QString &userJson);
    User *addSelf(const QString &id,
                  const QString &name,
                  const QString &type,
                  const QString &mobile,
                  const QString &avatar,
                  const QString &password,
                  const QString &token,
                  const QString &unused);
    void setStudents(const QList<QVariantMap> &students, OrderType order);

    User *self = nullptr;

private:
    User *keep(User *user);

    QHash<QString, User *> m_users;
};
