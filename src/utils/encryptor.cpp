#include "encryptor.h"

#include "utils/standardpath/standardpath.h"

#include <QFile>
#include <QLoggingCategory>

#include <openssl/evp.h>

#include <memory>

Q_LOGGING_CATEGORY(lcEncryptor, "classdesk.encryptor")

namespace {

constexpr int kBlockSize = 16;

QByteArray readInstallationKey()
{
    QFile file(StandardPath::getResourcePath() + QLatin1String("/cipher.key"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray hex = file.readAll().trimmed();
    const QByteArray key = QByteArray::fromHex(hex);
    return hex.size() == 2 * kBlockSize && key.size() == kBlockSize ? key : QByteArray();
}

// Runs whole blocks through AES-128-ECB; the caller pads.
QByteArray runCipher(const QByteArray &key, const QByteArray &blocks, bool encrypt)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    QByteArray output(blocks.size(), Qt::Uninitialized);
    int written = 0;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    if (!context
        || EVP_CipherInit_ex(
                   context.get(), EVP_aes_128_ecb(), nullptr, keyBytes, nullptr, encrypt ? 1 : 0)
                   != 1
        || EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1
        || EVP_CipherUpdate(context.get(),
                            reinterpret_cast<unsigned char *>(output.data()),
                            &written,
                            reinterpret_cast<const unsigned char *>(blocks.constData()),
                            blocks.size())
                   != 1
        || written != blocks.size()) {
        qCCritical(lcEncryptor) << "Encryptor: cipher failed";
        return {};
    }
    return output;
}

QString utf8UpToFirstZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

} // namespace

void Encryptor::init()
{
    QMutexLocker locker(&m_lock);
    m_key = readInstallationKey();
    m_initialized = !m_key.isEmpty();
    if (!m_initialized)
        qCWarning(lcEncryptor) << "Encryptor::init: no usable cipher key, encryption stays off";
}

void Encryptor::uninit()
{
    QMutexLocker locker(&m_lock);
    m_initialized = false;
    m_key.fill('\0');
    m_key.clear();
}

bool Encryptor::isInitialized() const
{
    QMutexLocker locker(&m_lock);
    return m_initialized;
}

QByteArray Encryptor::aesEncryptQString(const QString &text)
{
    QMutexLocker locker(&m_lock);
    return m_initialized ? aesEncryptQStringInner(text) : text.toUtf8();
}

QString Encryptor::aesDecryptByteArray(const QByteArray &data)
{
    QMutexLocker locker(&m_lock);
    return m_initialized ? aesDecryptByteArrayInner(data) : utf8UpToFirstZero(data);
}

QByteArray Encryptor::aesEncryptQStringInner(const QString &text) const
{
    QByteArray plain = text.toUtf8();
    if (plain.isEmpty())
        return {};
    const int padded = (plain.size() + kBlockSize - 1) / kBlockSize * kBlockSize;
    plain.append(QByteArray(padded - plain.size(), '\0'));
    return runCipher(m_key, plain, true);
}

QString Encryptor::aesDecryptByteArrayInner(const QByteArray &data) const
{
    const QByteArray wholeBlocks = data.left(data.size() / kBlockSize * kBlockSize);
    if (wholeBlocks.isEmpty())
        return {};
    QByteArray plain = runCipher(m_key, wholeBlocks, false);
    while (plain.endsWith('\0'))
        plain.chop(1);
    return utf8UpToFirstZero(plain);
}
