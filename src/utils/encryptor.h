#pragma once

#include "utils/safesingleton.h"

#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>

/*
 * The process's one cipher: AES-128 in ECB mode with zero padding, under the
 * installation's key (Resources "cipher.key", 32 hexadecimal digits, never
 * logged). Created by start-up with createInstance(); init() reads the key.
 * Every call is serialised under one lock, so any thread may use it.
 */
class Encryptor : public ns_utils::SafeSingletonEx<Encryptor>
{
public:
    Encryptor() = default;

    void init();
    void uninit();
    bool isInitialized() const;

    // Not initialised: the text's UTF-8 bytes unchanged.
    QByteArray aesEncryptQString(const QString &text);
    // Not initialised: the bytes as UTF-8 up to the first zero byte.
    QString aesDecryptByteArray(const QByteArray &data);

    QByteArray aesEncryptQStringInner(const QString &text) const;
    QString aesDecryptByteArrayInner(const QByteArray &data) const;

private:
    mutable QRecursiveMutex m_lock;
    QByteArray m_key;
    bool m_initialized = false;
};
