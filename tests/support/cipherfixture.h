#pragma once

#include <QByteArray>
#include <QString>

/*
 * The test's own cipher key: written to the test's Resources as "cipher.key"
 * and loaded into the process's Encryptor (created when missing).
 */
namespace CipherFixture {

QByteArray keyHex();
// The key as "cipher.key" in a Resources folder (an installed program's).
void writeKey(const QString &resourcesFolder);
void install();

} // namespace CipherFixture
