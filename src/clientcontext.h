#pragma once

#include "model/user.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class ClassEntry;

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

    // The signed-in user (owned by the user registry) and the current class.
    QPointer<User> currentUser;
    ClassEntry *currentClass = nullptr;
    int institutionId = 0;
    QString clientVersion;

private:
    QHash<QString, QString> m_parameters;
};
