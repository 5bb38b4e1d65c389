#pragma once

#include "model/user.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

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

    // The signed-in user; the object belongs to the user registry.
    QPointer<User> currentUser;

private:
    QHash<QString, QString> m_parameters;
};
