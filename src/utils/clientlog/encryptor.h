#pragma once

#include "utils/safesingleton.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>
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
 * All public operations may be called from any thread; each thread encrypts
 * with a cipher context of its own, so threads that log never wait on one
 * another.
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

    // Room encryptInPlace() needs after the text: the last block's padding.
    static constexpr int PaddingRoomBytes = 15;

    QByteArray aesEncryptQString(const QString &text) const;
    // Encrypts size bytes of UTF-8 at data where they are, padding the last
    // block with zero bytes; data has PaddingRoomBytes of room after them.
    // Returns the cipher text's size (size itself while not initialised, the
    // text then staying as it is), or -1 when the cipher fails.
    int encryptInPlace(char *data, int size) const;
    QString aesDecryptByteArray(const QByteArray &data) const;

    // Without locking and whatever the initialised state; need a key.
    QByteArray aesEncryptQStringInner(const QString &text) const;
    QString aesDecryptByteArrayInner(const QByteArray &data) const;

private:
    struct ContextDeleter
    {
        void operator()(evp_cipher_ctx_st *context) const;
    };

    // The calling thread's context for the current key, set up on first use;
    // null once the thread's own storage is gone (a line logged as it ends).
    evp_cipher_ctx_st *threadContext() const;
    // Whole blocks, under the lock, with the context shared by all threads.
    bool encryptLocked(uchar *blocks, int size) const;
    void setKeyLocked(const QByteArray &key);

    mutable QMutex m_lock;
    std::atomic<bool> m_initialised{false};
    QByteArray m_key;
    // Renewed with every key, unique across all instances: a thread's context
    // is set up again when its generation is not the current one.
    std::atomic<quint64> m_keyGeneration{0};
    // The context for threads without one of their own. ECB carries nothing
    // from one block to the next, so a context serves every call.
    mutable std::unique_ptr<evp_cipher_ctx_st, ContextDeleter> m_sharedContext;
};
