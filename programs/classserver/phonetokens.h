#pragma once

#include <QByteArray>
#include <QString>

/*
 * The tokens a phone uploads a picture with: one per member and class,
 * good for that class's phone upload alone, so that the link a QR code
 * carries to a phone (over the local network, in a picture anyone near may
 * read) never holds the member's own log-in. A token names its user and
 * carries a keyed digest of the user and the class; the key is made when
 * the server starts, so links end with the server. Any thread.
 */
class PhoneTokens
{
public:
    // A fresh random key.
    PhoneTokens();
    explicit PhoneTokens(const QByteArray &key);

    QString tokenFor(const QString &classId, const QString &userId) const;
    // The user the token was made for, when it was made for that class;
    // empty for any other text.
    QString userOf(const QString &token, const QString &classId) const;

private:
    QByteArray digest(const QString &classId, const QString &userId) const;

    const QByteArray m_key;
};
