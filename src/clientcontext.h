#pragma once

#include <QHash>
#include <QObject>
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

private:
    QHash<QString, QString> m_parameters;
};
