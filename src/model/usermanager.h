#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <map>
#include <memory>
#include <vector>

class BusinessService;
class ImSession;
class User;
class UserState;

/*
 * The people of the current class: the users in the room (the logged-in one
 * among them), one UserState per user id heard of, and the class roster in
 * display order with its test copies. Receives the user-state commands of the
 * in-class session and hands each to the state it concerns. One registry,
 * UserManager::soleInstance, lives for the whole run; GUI thread only.
 */
class UserManager : public QObject
{
    Q_OBJECT

public:
    enum OrderType {
        OrderAsGiven = 0,
        OrderByOrderId = 1,
    };

    static UserManager *soleInstance;

    explicit UserManager(QObject *parent = nullptr);
    ~UserManager() override;

    // Connects the in-class session and the business service, once.
    void intialize();
    void intialize(ImSession *session, BusinessService *service);
    // The session the states send through.
    ImSession *session() const;

    // Forgets every user and state; the roster stays.
    void reset();
    // Forgets everyone but the own user and its state.
    void leftRoom();
    void removeUser(const QString &id);

    User *addUser(const QString &id,
                  const QString &name,
                  const QString &type,
                  const QString &mobile,
                  const QString &avatar);
    User *addSelf(const QString &userJson);
    User *addSelf(const QString &id,
                  const QString &name,
                  const QString &type,
                  const QString &mobile,
                  const QString &avatar,
                  const QString &password,
                  const QString &token,
                  const QString &unused);

    // Creates the state when the id has none.
    UserState *getUserState(const QString &id);
    // Null when the id has none.
    UserState *findUserState(const QString &id) const;
    UserState *getSelfState() const;
    void resetUserState(const QString &id);

    void setStudents(const QList<QVariantMap> &students, OrderType order);
    void addTestStudent();
    void addStudent(const QString &id,
                    const QString &name,
                    const QString &avatar,
                    const QString &mobile);
    User *getStudent(const QString &id) const;
    QList<QString> getAllStudentId() const;
    QList<User *> getStudents() const;

    User *getUser(const QString &id) const;
    User *getSelf() const { return m_self; }
    QList<QString> getUserIds() const;
    QList<QString> getAssistants() const { return m_assistants; }
    bool isSomeOneHandup() const;
    QList<QString> getOnlineStudents() const;
    QList<QString> getJoinedStudents() const;
    int getAuthorizedStudentNum() const;

    void setMember(const QString &member) { m_member = member; }
    QString getMember() const { return m_member; }

public Q_SLOTS:
    User *addUser(const QString &userJson);
    void onUserStatesUpdated(const QString &userId, const QString &states);
    void slot_userPodiumUpdated(QList<QString> targetIds, QList<int> numbers);
    void slot_userMikeUpdated(QList<QString> targetIds, QList<int> numbers);

Q_SIGNALS:
    void signal_userStateUpdated(const UserState *state);
    // Any state's signal_authorizeRequested.
    void signal_authorizeRequested(QString userId, bool authorize);

private:
    UserState *createState(const QString &id);
    void addAssistant(const User *user);
    // The ids of the room's students whose state passes the test.
    template<typename Test>
    QList<QString> roomStudents(Test test) const;

    std::map<QString, std::unique_ptr<User>> m_users;
    std::map<QString, std::unique_ptr<UserState>> m_states;
    User *m_self = nullptr;
    std::vector<std::unique_ptr<User>> m_students;
    QList<QString> m_assistants;
    bool m_initialized = false;
    QString m_member;
    QPointer<ImSession> m_session;
};
