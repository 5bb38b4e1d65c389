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
    setKeyLocked(key.size() == KeySizeBytes ? key : QByteArray());
}

bool Encryptor::init()
{
    QMutexLocker locker(&m_lock);
    if (m_key.isEmpty())
        setKeyLocked(readKeyFile(defaultKeyFilePath()));
    m_initialised = !m_key.isEmpty();
    if (!m_initialised)
        qCWarning(lcEncryptor) << "cipher key missing or malformed in" << defaultKeyFilePath();
    return m_initialised;
}

void Encryptor::uninit()
{
    m_initialised = false;
}

bool Encryptor::isInitialised() const
{
    return m_initialised;
}

QByteArray Encryptor::aesEncryptQString(const QString &text) const
{
    QByteArray bytes = text.toUtf8();
    const int size = bytes.size();
    bytes.resize(size + PaddingRoomBytes);
    const int encrypted = encryptInPlace(bytes.data(), size);
    bytes.resize(qMax(encrypted, 0));
    return bytes;
}

int Encryptor::encryptInPlace(char *data, int size) const
{
    if (!m_initialised)
        return size;
    // The whole blocks, the last one padded with zero bytes. Without padding
    // a context holds nothing back between calls.
    const int padded = (size + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
    std::memset(data + size, 0, size_t(padded - size));
    auto *blocks = reinterpret_cast<uchar *>(data);
    if (EVP_CIPHER_CTX *context = threadContext()) {
        int produced = 0;
        return EVP_CipherUpdate(context, blocks, &produced, blocks, padded) == 1
                               && produced == padded
                       ? padded
                       : -1;
    }
    QMutexLocker locker(&m_lock);
    return encryptLocked(blocks, padded) ? padded : -1;
}

void Encryptor::setKeyLocked(const QByteArray &key)
{
    static std::atomic<quint64> nextGeneration{1};
    m_key = key;
    m_sharedContext.reset();
    m_keyGeneration = nextGeneration.fetch_add(1);
}

namespace {

// A thread's context and the key generation it was set up for. Trivially
// destroyed, so that a line logged as the thread ends still reads it.
struct ThreadCipher
{
    quint64 generation = 0;
    EVP_CIPHER_CTX *context = nullptr;
    bool gone = false;
};
thread_local ThreadCipher t_cipher;

// Frees the thread's context when the thread ends.
struct ThreadCipherOwner
{
    ~ThreadCipherOwner()
    {
        EVP_CIPHER_CTX_free(t_cipher.context);
        t_cipher = {};
        t_cipher.gone = true;
    }
};

bool setUpEncryption(EVP_CIPHER_CTX *context, const uchar *key)
{
    return key && EVP_CipherInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr, 1) == 1
           && EVP_CIPHER_CTX_set_padding(context, 0) == 1;
}

} // namespace

EVP_CIPHER_CTX *Encryptor::threadContext() const
{
    if (t_cipher.gone)
        return nullptr;
    const quint64 generation = m_keyGeneration.load(std::memory_order_acquire);
    if (t_cipher.context && t_cipher.generation == generation)
        return t_cipher.context;
    thread_local ThreadCipherOwner owner;
    Q_UNUSED(owner)
    if (!t_cipher.context)
        t_cipher.context = EVP_CIPHER_CTX_new();
    QMutexLocker locker(&m_lock);
    if (!t_cipher.context || !setUpEncryption(t_cipher.context, keyBytes(m_key))) {
        t_cipher.generation = 0;
        return nullptr;
    }
    t_cipher.generation = m_keyGeneration;
    return t_cipher.context;
}

bool Encryptor::encryptLocked(uchar *blocks, int size) const
{
    if (!m_sharedContext) {
        m_sharedContext.reset(EVP_CIPHER_CTX_new());
        if (!m_sharedContext || !setUpEncryption(m_sharedContext.get(), keyBytes(m_key))) {
            m_sharedContext.reset();
            return false;
        }
    }
    int produced = 0;
    return EVP_CipherUpdate(m_sharedContext.get(), blocks, &produced, blocks, size) == 1
           && produced == size;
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
