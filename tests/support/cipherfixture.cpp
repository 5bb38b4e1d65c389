#include "cipherfixture.h"

#include "testenvironment.h"
#include "utils/clientlog/encryptor.h"

namespace CipherFixture {

QByteArray keyHex()
{
    return QByteArrayLiteral("00112233445566778899aabbccddeeff");
}

void writeKey(const QString &resourcesFolder)
{
    TestEnvironment::writeFile(resourcesFolder + QStringLiteral("/cipher.key"), keyHex() + '\n');
}

void install()
{
    writeKey(TestEnvironment::resourcesDir());
    Encryptor::createInstance();
    Encryptor::instance()->init();
}

} // namespace CipherFixture
