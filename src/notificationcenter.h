#pragma once

#include <QObject>
#include <QString>

/*
 * The application-wide signal hub: signals only. Created on first use on the
 * GUI thread.
 */
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    static NotificationCenter *instance();

signals:
    void signal_userLogin(const QString &userId);
    void signal_userLogOut();

private:
    NotificationCenter() = default;

    static NotificationCenter *center;
};
