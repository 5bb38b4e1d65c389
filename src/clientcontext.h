#pragma once

#include "model/user.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class ClassEntry;
class RunTimeState;

/*
 * The application-wide context. Reached through the static clientContext,
 * set by initialize() and valid until uninitialize().
 */
class ClientContext : public QObject
{
    Q_OBJECT

public:
    explicit ClientContext(QObject *parent = nullptr);
    ~ClientContext() override;

    static ClientContext *clientContext;

    QString getParameter(const QString &key) const;
    void setParameter(const QString &key, const QString &value);

    // The interface language: local data, then the parameter table, else "ch".
    QString getLanguage() const;
    // The client role ("teacher", "student", "assistant"); empty when unset.
    QString getClientType() const;

    // The signed-in user (the user registry owns it) and the current class
    // (owned here); null while none is set.
    QPointer<User> currentUser;
    ClassEntry *currentClass = nullptr;

    // Read and written directly by other subsystems.
    RunTimeState *runTimeState; // owned, made by the constructor
    QString clientVersion = QStringLiteral("1.6.4");
    int institutionId = 0;
    QString productTn;   // set by the log upload
    QString productName; // set by the log upload

Q_SIGNALS:
    void signal_currentClassSet();

private:
    QHash<QString, QString> m_parameters;
};
