#include "encryptor.h"

#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMutexLocker>

#include <openssl/evp.h>

#include <cctype>
#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(lcEncryptor, "classdesk.cipher")

namespace {

constexpr int kBlockBytes = 16;

enum class Direction { Encrypt, Decrypt };

// ECB over whole blocks in one pass: the key is expanded once per call, not
// once per block, and nothing is shared between calls.
bool aes128Ecb(Direction direction, const uchar *key, const uchar *input, int length, uchar *output)
{
    Q_ASSERT(length % kBlockBytes == 0);
    if (!key)
        return false;
    if (length == 0)
        return true;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    if (!context)
        return false;
    const int encrypt = direction == Direction::Encrypt ? 1 : 0;
    int produced = 0;
    return EVP_CipherInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt) == 1
           && EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1
           && EVP_CipherUpdate(context.get(), output, &produced, input, length) == 1
           && produced == length;
}

// Zero bytes up to the next whole block.
void padToBlocks(QByteArray &bytes)
{
    bytes.append((kBlockBytes - bytes.size() % kBlockBytes) % kBlockBytes, '\0');
}

const uchar *keyBytes(const QByteArray &key)
{
    return key.size() == Encryptor::KeySizeBytes ? reinterpret_cast<const uchar *>(key.constData())
                                                 : nullptr;
}

bool isHexDigits(const QByteArray &text)
{
    for (const char c : text) {
        if (!std::isxdigit(uchar(c)))
            return false;
    }
    return true;
}

} // namespace

void AES128_ECB_encrypt(unsigned char *input, const unsigned char *key, unsigned char *output)
{
    aes128Ecb(Direction::Encrypt, key, input, kBlockBytes, output);
}

void AES128_ECB_decrypt(unsigned char *input, const unsigned char *key, unsigned char *output)
{
    aes128Ecb(Direction::Decrypt, key, input, kBlockBytes, output);
}

QString Encryptor::defaultKeyFilePath()
{
    return StandardPath::getResourcePath() + QStringLiteral("/cipher.key");
}

QByteArray Encryptor::readKeyFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray hex = file.read(4 * KeySizeBytes).trimmed();
    if (hex.size() != 2 * KeySizeBytes || !isHexDigits(hex))
        return QByteArray();
    return QByteArray::fromHex(hex);
}

void Encryptor::ContextDeleter::operator()(evp_cipher_ctx_st *context) const
{
    EVP_CIPHER_CTX_free(context);
}

void Encryptor::setKey(const QByteArray &key)
{
    QMutexLocker locker(&m_lock);
    m_key = key.size() == KeySizeBytes ? key : QByteArray();
    m_encryptContext.reset();
}

bool Encryptor::init()
{
    QMutexLocker locker(&m_lock);
    if (m_key.isEmpty()) {
        m_key = readKeyFile(defaultKeyFilePath());
        m_encryptContext.reset();
    }
    m_initialised = !m_key.isEmpty();
    if (!m_initialised)
        qCWarning(lcEncryptor) << "cipher key missing or malformed in" << defaultKeyFilePath();
    return m_initialised;
}

void Encryptor::uninit()
{
    QMutexLocker locker(&m_lock);
    m_initialised = false;
}

bool Encryptor::isInitialised() const
{
    QMutexLocker locker(&m_lock);
    return m_initialised;
}

QByteArray Encryptor::aesEncryptQString(const QString &text) const
{
    QByteArray output;
    aesEncryptUtf8(text.toUtf8(), &output);
    return output;
}

void Encryptor::aesEncryptUtf8(const QByteArray &utf8, QByteArray *output) const
{
    QMutexLocker locker(&m_lock);
    if (!m_initialised)
        *output = utf8;
    else if (!encryptLocked(utf8, output))
        output->clear();
}

bool Encryptor::encryptLocked(const QByteArray &utf8, QByteArray *output) const
{
    const uchar *key = keyBytes(m_key);
    if (!key)
        return false;
    if (!m_encryptContext) {
        m_encryptContext.reset(EVP_CIPHER_CTX_new());
        if (!m_encryptContext
            || EVP_CipherInit_ex(
                       m_encryptContext.get(), EVP_aes_128_ecb(), nullptr, key, nullptr, 1)
                       != 1
            || EVP_CIPHER_CTX_set_padding(m_encryptContext.get(), 0) != 1) {
            m_encryptContext.reset();
            return false;
        }
    }
    // The whole blocks straight from the text, the rest padded with zero
    // bytes in a block of its own. Without padding the context holds nothing
    // back between calls.
    const int wholeBytes = utf8.size() - utf8.size() % kBlockBytes;
    const int restBytes = utf8.size() - wholeBytes;
    output->resize(wholeBytes + (restBytes ? kBlockBytes : 0));
    auto *out = reinterpret_cast<uchar *>(output->data());
    uchar lastBlock[kBlockBytes] = {};
    std::memcpy(lastBlock, utf8.constData() + wholeBytes, size_t(restBytes));
    int produced = 0;
    int producedLast = 0;
    const bool encrypted = (!wholeBytes
                            || EVP_CipherUpdate(m_encryptContext.get(),
                                                out,
                                                &produced,
                                                reinterpret_cast<const uchar *>(utf8.constData()),
                                                wholeBytes)
                                       == 1)
                           && (!restBytes
                               || EVP_CipherUpdate(m_encryptContext.get(),
                                                   out + wholeBytes,
                                                   &producedLast,
                                                   lastBlock,
                                                   kBlockBytes)
                                          == 1)
                           && produced + producedLast == output->size();
    if (!encrypted)
        m_encryptContext.reset();
    return encrypted;
}

QString Encryptor::aesDecryptByteArray(const QByteArray &data) const
{
    QMutexLocker locker(&m_lock);
    return m_initialised ? aesDecryptByteArrayInner(data) : fromUtf8Str(data.constData());
}

QByteArray Encryptor::aesEncryptQStringInner(const QString &text) const
{
    QByteArray blocks = text.toUtf8();
    padToBlocks(blocks);
    QByteArray output(blocks.size(), Qt::Uninitialized);
    if (!aes128Ecb(Direction::Encrypt,
                   keyBytes(m_key),
                   reinterpret_cast<const uchar *>(blocks.constData()),
                   blocks.size(),
                   reinterpret_cast<uchar *>(output.data()))) {
        return QByteArray();
    }
    return output;
}

QString Encryptor::aesDecryptByteArrayInner(const QByteArray &data) const
{
    const int length = data.size() - data.size() % kBlockBytes;
    QByteArray plain(length, Qt::Uninitialized);
    if (!aes128Ecb(Direction::Decrypt,
                   keyBytes(m_key),
                   reinterpret_cast<const uchar *>(data.constData()),
                   length,
                   reinterpret_cast<uchar *>(plain.data()))) {
        return QString();
    }
    // Trailing zero bytes are the padding; the text ends at the first zero byte.
    return fromUtf8Str(plain.constData(), int(qstrnlen(plain.constData(), uint(plain.size()))));
}
