#include "usermanager.h"

#include "adapter/imsession/imsession.h"
#include "clientcontextaccess.h"
#include "model/businessservice.h"
#include "model/user.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "profile.h"
#include "utils/json.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcUserManager, "classdesk.model")

UserManager *UserManager::soleInstance = new UserManager;

namespace {

// A roster id as decimal text. Ids of 2^31 and more keep their digits; a
// value that is no number gives "0".
QString rosterId(const QVariant &value)
{
    bool ok = false;
    if (value.type() == QVariant::String) {
        const qlonglong id = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return QString::number(id);
    }
    const double number = value.toDouble(&ok);
    return ok ? QString::number(ns_json::truncateToInt64(number)) : QStringLiteral("0");
}

// Takes the entry of the key out of the map, so that destroying it cannot
// meet the map half-changed.
template<typename T>
std::unique_ptr<T> userManagerTakeOut(std::map<QString, std::unique_ptr<T>> &map,
                                      const QString &key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return nullptr;
    std::unique_ptr<T> taken = std::move(it->second);
    map.erase(it);
    return taken;
}

} // namespace

UserManager::UserManager(QObject *parent)
    : QObject(parent)
{}

UserManager::~UserManager() = default;

void UserManager::intialize()
{
    intialize(ImSession::imSession, appcontext::businessService());
}

void UserManager::intialize(ImSession *session, BusinessService *service)
{
    if (m_initialized)
        return;
    m_session = session;
    if (session)
        connect(session,
                &ImSession::signal_onReceivedUserState,
                this,
                &UserManager::onUserStatesUpdated);
    if (service) {
        connect(service,
                &BusinessService::signal_requestPodiumSuccess,
                this,
                &UserManager::slot_userPodiumUpdated);
        connect(service,
                &BusinessService::signal_requestMikeSuccess,
                this,
                &UserManager::slot_userMikeUpdated);
    }
    m_initialized = true;
}

ImSession *UserManager::session() const
{
    return m_initialized ? m_session.data() : ImSession::imSession;
}

void UserManager::reset()
{
    m_self = nullptr;
    m_assistants.clear();
    const auto users = std::move(m_users);
    m_users.clear();
    const auto states = std::move(m_states);
    m_states.clear();
}

void UserManager::leftRoom()
{
    const QString selfId = m_self ? m_self->id : QString();
    QList<QString> others;
    for (const auto &entry : m_users) {
        if (entry.second.get() != m_self)
            others.append(entry.first);
    }
    for (const QString &id : others)
        removeUser(id);
    std::unique_ptr<UserState> selfState = m_self ? userManagerTakeOut(m_states, selfId) : nullptr;
    const auto states = std::move(m_states);
    m_states.clear();
    if (selfState)
        m_states.emplace(selfId, std::move(selfState));
    m_assistants.clear();
}

void UserManager::removeUser(const QString &id)
{
    if (m_self && m_self->id == id)
        return;
    m_assistants.removeAll(id);
    const std::unique_ptr<User> user = userManagerTakeOut(m_users, id);
    const std::unique_ptr<UserState> state = userManagerTakeOut(m_states, id);
}

UserState *UserManager::createState(const QString &id)
{
    auto state = std::make_unique<UserState>(id, 0, false, false, false, this);
    UserState *created = state.get();
    connect(created,
            &UserState::signal_authorizeRequested,
            this,
            &UserManager::signal_authorizeRequested);
    m_states[id] = std::move(state);
    return created;
}

void UserManager::addAssistant(const User *user)
{
    if (user->isAssistant() && !m_assistants.contains(user->id))
        m_assistants.append(user->id);
}

User *UserManager::addUser(const QString &id,
                           const QString &name,
                           const QString &type,
                           const QString &mobile,
                           const QString &avatar)
{
    User *user = getUser(id);
    if (user) {
        user->type = type;
        user->name = name;
        user->avatar = avatar;
    } else {
        auto created = std::make_unique<User>(id, name, QString(), type, QString(), avatar, mobile);
        user = created.get();
        m_users.emplace(id, std::move(created));
        if (!m_states.count(id))
            createState(id);
    }
    addAssistant(user);
    return user;
}

User *UserManager::addUser(const QString &userJson)
{
    auto parsed = std::make_unique<User>(userJson);
    User *user = getUser(parsed->id);
    if (user) {
        user->type = parsed->type;
        user->name = parsed->name;
        user->avatar = parsed->avatar;
        user->token = parsed->token;
        user->password = parsed->password;
        user->clientType = parsed->clientType;
    } else {
        user = parsed.get();
        const QString id = user->id;
        m_users.emplace(id, std::move(parsed));
        if (!m_states.count(id))
            createState(id);
    }
    addAssistant(user);
    return user;
}

User *UserManager::addSelf(const QString &userJson)
{
    m_self = addUser(userJson);
    return m_self;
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
    User *user = addUser(id, name, type, mobile, avatar);
    user->password = password;
    user->token = token;
    user->clientType = QStringLiteral("mac");
    m_self = user;
    return user;
}

User *UserManager::getUser(const QString &id) const
{
    const auto it = m_users.find(id);
    return it == m_users.end() ? nullptr : it->second.get();
}

UserState *UserManager::getUserState(const QString &id)
{
    const auto it = m_states.find(id);
    return it == m_states.end() ? createState(id) : it->second.get();
}

UserState *UserManager::findUserState(const QString &id) const
{
    const auto it = m_states.find(id);
    return it == m_states.end() ? nullptr : it->second.get();
}

UserState *UserManager::getSelfState() const
{
    return m_self ? findUserState(m_self->id) : nullptr;
}

void UserManager::resetUserState(const QString &id)
{
    getUserState(id)->reset();
}

void UserManager::onUserStatesUpdated(const QString &userId, const QString &states)
{
    qCDebug(lcUserManager).noquote()
            << "UserManager::onUserStatesUpdated:userId=" << userId << ", states=" << states;
    // A state for no one would only collect commands nobody reads.
    if (userId.isEmpty())
        return;
    UserState *state = getUserState(userId);
    state->updateStates(states);
    Q_EMIT signal_userStateUpdated(state);
}

void UserManager::slot_userPodiumUpdated(QList<QString> targetIds, QList<int> numbers)
{
    for (int i = 0; i < qMin(targetIds.size(), numbers.size()); ++i)
        getUserState(targetIds.at(i))->setPodiumNum(numbers.at(i));
    Q_EMIT NotificationCenter::instance()->signal_updateStudentsInfo(targetIds);
}

void UserManager::slot_userMikeUpdated(QList<QString> targetIds, QList<int> numbers)
{
    for (int i = 0; i < qMin(targetIds.size(), numbers.size()); ++i)
        getUserState(targetIds.at(i))->setMikeNum(numbers.at(i));
    Q_EMIT NotificationCenter::instance()->signal_updateStudentsInfo(targetIds);
}

void UserManager::setStudents(const QList<QVariantMap> &students, OrderType order)
{
    m_students.clear();
    for (const QVariantMap &entry : students) {
        if (!entry.contains(QStringLiteral("id")))
            continue;
        const QString id = rosterId(entry.value(QStringLiteral("id")));
        auto student
                = std::make_unique<User>(id,
                                         ns_json::textOf(entry.value(QStringLiteral("name"))),
                                         ns_json::textOf(entry.value(QStringLiteral("avatar"))),
                                         ns_json::textOf(entry.value(QStringLiteral("mobile"))));
        student->orderId = entry.value(QStringLiteral("order_id")).toInt();
        auto position = m_students.end();
        if (order == OrderByOrderId) {
            const int orderId = student->orderId;
            position = std::find_if(m_students.begin(),
                                    m_students.end(),
                                    [orderId](const std::unique_ptr<User> &other) {
                                        return other->orderId > orderId;
                                    });
        }
        m_students.insert(position, std::move(student));

        if (entry.contains(QStringLiteral("count"))) {
            const int count = entry.value(QStringLiteral("count")).toInt();
            const auto state = m_states.find(id);
            if (state != m_states.end())
                state->second->setStarNum(count);
            else
                m_states.emplace(id,
                                 std::make_unique<UserState>(id, count, false, false, false, this));
        }
    }
    addTestStudent();
}

void UserManager::addTestStudent()
{
    Profile *profile = Profile::instance();
    const QStringList copied = profile->getStringArray(QStringLiteral("test.copystream"));
    if (copied.isEmpty())
        return;
    const int copies
            = profile->getString(QStringLiteral("test.copystreamnumber"), QStringLiteral("0"))
                      .toInt();
    if (copies <= 0)
        return;
    for (size_t i = 0; i < m_students.size(); ++i) {
        const User &original = *m_students[i];
        if (!copied.contains(original.id))
            continue;
        std::vector<std::unique_ptr<User>> made;
        for (int number = 1; number <= copies; ++number) {
            const QString prefix = QString::number(number);
            made.push_back(std::make_unique<User>(prefix + original.id,
                                                  prefix + original.name + QStringLiteral("_test"),
                                                  original.avatar,
                                                  original.mobile));
        }
        m_students.insert(m_students.begin() + i,
                          std::make_move_iterator(made.begin()),
                          std::make_move_iterator(made.end()));
        i += copies;
    }
    int orderId = 0;
    for (const auto &student : m_students)
        student->orderId = ++orderId;
}

void UserManager::addStudent(const QString &id,
                             const QString &name,
                             const QString &avatar,
                             const QString &mobile)
{
    const auto existing = std::find_if(
            m_students.begin(), m_students.end(), [&id](const std::unique_ptr<User> &student) {
                return student->id == id;
            });
    if (existing != m_students.end()) {
        if (name.isEmpty())
            return;
        m_students.erase(existing);
    }
    m_students.push_back(std::make_unique<User>(id, name, avatar, mobile));
}

User *UserManager::getStudent(const QString &id) const
{
    for (const auto &student : m_students) {
        if (student->id == id)
            return student.get();
    }
    return nullptr;
}

QList<QString> UserManager::getAllStudentId() const
{
    QList<QString> ids;
    for (const auto &student : m_students)
        ids.append(student->id);
    return ids;
}

QList<User *> UserManager::getStudents() const
{
    QList<User *> students;
    for (const auto &student : m_students)
        students.append(student.get());
    return students;
}

QList<QString> UserManager::getUserIds() const
{
    QList<QString> ids;
    for (const auto &entry : m_users)
        ids.append(entry.first);
    return ids;
}

bool UserManager::isSomeOneHandup() const
{
    return std::any_of(m_states.begin(), m_states.end(), [](const auto &entry) {
        return entry.second->isHandup();
    });
}

template<typename Test>
QList<QString> UserManager::roomStudents(Test test) const
{
    QList<QString> ids;
    for (const auto &entry : m_states) {
        const User *user = getUser(entry.first);
        if (user && user->isStudent() && test(*entry.second))
            ids.append(entry.first);
    }
    return ids;
}

QList<QString> UserManager::getOnlineStudents() const
{
    return roomStudents([](const UserState &state) { return state.isOnline(); });
}

QList<QString> UserManager::getJoinedStudents() const
{
    return roomStudents([](const UserState &state) { return state.isJoined(); });
}

int UserManager::getAuthorizedStudentNum() const
{
    return roomStudents(
                   [](const UserState &state) { return state.isJoined() && state.isAuthorized(); })
            .size();
}
