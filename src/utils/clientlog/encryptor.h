#pragma once

#include "utils/safesingleton.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <memory>

struct evp_cipher_ctx_st;

// One 16-byte block with AES-128 (FIPS-197); the key is expanded on each call.
void AES128_ECB_encrypt(unsigned char *input, const unsigned char *key, unsigned char *output);
void AES128_ECB_decrypt(unsigned char *input, const unsigned char *key, unsigned char *output);

/*
 * The process's cipher for the client log and "local.dat": AES-128 in ECB mode,
 * the last block padded with zero bytes, no header. Created and initialised at
 * start-up before the client log starts, uninitialised at the very end.
 *
 * The key is a setting of the installation: "cipher.key" in the resource
 * folder, 32 hexadecimal digits. It never appears in a log.
 *
 * While not initialised both directions pass the text through as UTF-8.
 * All public operations may be called from any thread.
 */
class Encryptor : public ns_utils::SafeSingletonEx<Encryptor>
{
public:
    static constexpr int KeySizeBytes = 16;

    Encryptor() = default;

    static QString defaultKeyFilePath();
    // The 16 key bytes, or empty when the file is missing or not 32 hex digits.
    static QByteArray readKeyFile(const QString &path);

    // Replaces the key; an explicitly set key wins over the key file.
    void setKey(const QByteArray &key);

    // Reads the key file when no key was set. Without a valid key the cipher
    // stays uninitialised and false is returned.
    bool init();
    void uninit();
    bool isInitialised() const;

    QByteArray aesEncryptQString(const QString &text) const;
    // The same for text that is UTF-8 already, into output, whose memory is
    // reused.
    void aesEncryptUtf8(const QByteArray &utf8, QByteArray *output) const;
    QString aesDecryptByteArray(const QByteArray &data) const;

    // Without locking and whatever the initialised state; need a key.
    QByteArray aesEncryptQStringInner(const QString &text) const;
    QString aesDecryptByteArrayInner(const QByteArray &data) const;

private:
    struct ContextDeleter
    {
        void operator()(evp_cipher_ctx_st *context) const;
    };

    // Under the lock, with a key.
    bool encryptLocked(const QByteArray &utf8, QByteArray *output) const;

    mutable QMutex m_lock;
    bool m_initialised = false;
    QByteArray m_key;
    // The encrypting context for m_key, set up on first use: ECB carries
    // nothing from one block to the next, so one context serves every call.
    mutable std::unique_ptr<evp_cipher_ctx_st, ContextDeleter> m_encryptContext;
};
