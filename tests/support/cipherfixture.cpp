#include "cipherfixture.h"

#include "testenvironment.h"
#include "utils/clientlog/encryptor.h"

namespace CipherFixture {

QByteArray keyHex()
{
    return QByteArrayLiteral("00112233445566778899aabbccddeeff");
}

void install()
{
    TestEnvironment::writeResource(QStringLiteral("cipher.key"), keyHex() + '\n');
    Encryptor::createInstance();
    Encryptor::instance()->init();
}

} // namespace CipherFixture
