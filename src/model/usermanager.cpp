#include "usermanager.h"

#include "model/user.h"

namespace {
UserManager registry;
}

UserManager *UserManager::soleInstance = &registry;

void UserManager::intialize() {}

void UserManager::reset()
{
    qDeleteAll(m_users);
    m_users.clear();
    self = nullptr;
}

User *UserManager::addSelf(const QString &userJson)
{
    self = keep(new User(userJson));
    return self;
}

User *UserManager::addSelf(const QString &id,
                           const QString &name,
                           const QString &type,
                           const QString &mobile,
                           const QString &avatar,
                           const QString &password,
                           const QString &token,
                           const QString &)
{
    self = keep(new User(id, name, password, type, token, avatar, mobile));
    self->clientType = QStringLiteral("mac");
    return self;
}

void UserManager::setStudents(const QList<QVariantMap> &, OrderType) {}

User *UserManager::keep(User *user)
{
    user->setParent(this);
    delete m_users.take(user->id);
    m_users.insert(user->id, user);
    return user;
}
