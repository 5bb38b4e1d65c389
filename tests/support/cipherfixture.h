#pragma once

#include <QByteArray>

/*
 * The test's own cipher key: written to the test's Resources as "cipher.key"
 * and loaded into the process's Encryptor (created when missing).
 */
namespace CipherFixture {

QByteArray keyHex();
void install();

} // namespace CipherFixture
