#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>

/*
 * Raw look-ups of the machine and the network, without state.
 */
class CBusinessDataHelper : public QObject
{
    Q_OBJECT

public:
    explicit CBusinessDataHelper(QObject *parent = nullptr);

    // Seconds since 1970-01-01 UTC.
    uint now() const;
    // The machine id; empty text when it cannot be read.
    QString guid() const;
    QString productVersion() const;
    // The first IPv4 address of the local host name; empty when there is none.
    QString localIP() const;
    // 2 while a wireless interface runs, else 1.
    int pcNetworkType() const;

    static QString firstIPv4Address(const QList<QHostAddress> &addresses);
    // Whether an interface, by its human-readable name, is wireless.
    static bool isWirelessInterface(const QString &name);
};
