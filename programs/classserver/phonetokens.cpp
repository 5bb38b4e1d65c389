#include "phonetokens.h"

#include "securerandom.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QStringList>

#include <openssl/crypto.h>

namespace {

const char kPrefix[] = "phone.";
const int kKeyBytes = 32;
const QByteArray::Base64Options kForm
        = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

PhoneTokens::PhoneTokens()
    : m_key(SecureRandom::bytes(kKeyBytes))
{}

PhoneTokens::PhoneTokens(const QByteArray &key)
    : m_key(key)
{}

QByteArray PhoneTokens::digest(const QString &classId, const QString &userId) const
{
    // Lengths first: no other class and user give the same text.
    const QByteArray classBytes = classId.toUtf8();
    const QByteArray userBytes = userId.toUtf8();
    const QByteArray message = QByteArray::number(classBytes.size()) + ':' + classBytes
                               + QByteArray::number(userBytes.size()) + ':' + userBytes;
    return QMessageAuthenticationCode::hash(message, m_key, QCryptographicHash::Sha256);
}

QString PhoneTokens::tokenFor(const QString &classId, const QString &userId) const
{
    return QLatin1String(kPrefix) + QString::fromLatin1(userId.toUtf8().toBase64(kForm)) + '.'
           + QString::fromLatin1(digest(classId, userId).toBase64(kForm));
}

// Only the very text tokenFor makes is taken, compared in constant time.
QString PhoneTokens::userOf(const QString &token, const QString &classId) const
{
    if (!token.startsWith(QLatin1String(kPrefix)))
        return {};
    const QStringList parts = token.mid(int(sizeof kPrefix) - 1).split('.');
    if (parts.size() != 2)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(
            parts.at(0).toLatin1(), kForm | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    const QString userId = QString::fromUtf8(*decoded);
    const QByteArray given = token.toUtf8();
    const QByteArray expected = tokenFor(classId, userId).toUtf8();
    if (given.size() != expected.size()
        || CRYPTO_memcmp(given.constData(), expected.constData(), size_t(expected.size())) != 0)
        return {};
    return userId;
}
